// SPDX-License-Identifier: Zlib
// End to end: the real program on the real SDL, shown by an X server of the test's own (Xvfb, no
// window manager), looked at and driven through Xlib as a user's desktop would: each render driver,
// its busy core, its class and its arguments; and what it does with no display at all. What every
// X11 desktop shares is in each_desktop_test.cpp.

#include "tests/x11/real_window.h"

#include <X11/Xutil.h>

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

#include "tests/support/arguments.h"
#include "tests/support/child.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/text.h"

namespace {

class EveryRenderDriver : public RealWindow, public testing::WithParamInterface<Driver> {};

TEST_P(EveryRenderDriver, ShowsTheLinePixelExactAndClosesWithStatusZero) {
    const Driver& driver = GetParam();
    const auto program = Launch(driver.env, {}, {}, driver.glFree);

    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    Report(driver.name + " launch-to-frame", SecondsSince(started));
    CloseAndExpectCleanExit(*program, seen.window, driver.name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EveryRenderDriver, testing::ValuesIn(RenderDrivers()),
                         DriverName);

TEST_F(RealWindow, KeepsACoreBusyFromItsFrameOn) {
    const auto program = Launch({});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    ExpectKeepsACoreBusy(program->pid, "in the second after its frame");
    CloseAndExpectCleanExit(*program, seen.window, "busy");
}

// A desktop matches an X11 window to the program's entry, and so shows the entry's name and icon
// for it, by the class part of its WM_CLASS against the entry's StartupWMClass. SDL names the class
// itself, from the executable's name, SDL 2 and SDL 3 alike; the test prints what it found.
TEST_F(RealWindow, ClassIsTheOneItsDesktopEntryMatches) {
    const auto program = Launch({});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(X(), static_cast<Window>(seen.window.id), &hint), 0)
        << "the window has no WM_CLASS";
    const std::string instance = hint.res_name != nullptr ? hint.res_name : "";
    const std::string windowClass = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    std::cout << "[ note ] WM_CLASS under " << TheSdl().description << ": \"" << instance
              << "\", \"" << windowClass << "\"" << std::endl;
    RecordProperty("WM_CLASS", instance + ", " + windowClass);
    const auto entry = ProjectDesktopEntry(SOURCE_DIR);
    ASSERT_EQ(entry.count("StartupWMClass"), 1u)
        << "no StartupWMClass in data/" << kDesktopEntryId << ".desktop";
    EXPECT_EQ(windowClass, entry.at("StartupWMClass"));
    CloseAndExpectCleanExit(*program, seen.window, "class");
}

class ArgumentsPeopleTry : public RealWindow, public testing::WithParamInterface<TriedArguments> {};

// Each row reaches the program byte for byte as given, and the program shows the same frame and
// closes the same way, printing nothing on standard output and on standard error what it prints
// there with no argument: nothing, but where SDL or what it loads says something of the
// environment (SDL 3 has libwayland say that XDG_RUNTIME_DIR is not set).
TEST_P(ArgumentsPeopleTry, ReachTheProgramAsGivenAndChangeNothing) {
    std::string plainErr;
    {
        const auto plain = Launch({});
        const SeenFrame seen = WaitForFrame(*plain);
        ASSERT_TRUE(seen.shown);
        CloseAndExpectCleanExit(*plain, seen.window, "no-argument");
        plainErr = plain->Err();
    }
    if (!plainErr.empty()) std::cout << "[ follows  ] with no argument it says: " << plainErr;

    const std::vector<std::string>& args = GetParam().args;
    const auto program = Launch({}, args);
    const SeenFrame seen = WaitForFrame(*program);
    std::string given = std::string(BRESENHAM_LINE) + '\0';
    for (const std::string& arg : args) given += arg + '\0';
    // Behind an emulator the command line starts with the emulator's own words.
    const std::string cmdline = ReadFile("/proc/" + std::to_string(program->pid) + "/cmdline");
    const std::string got = ProgramsOwnPart(cmdline);
    if (!Launcher().empty()) {
        std::cout << "[ follows  ] the command line behind the emulator's " << Launcher().size()
                  << " words, " << cmdline.size() - got.size() << " bytes" << std::endl;
    }
    const auto differ = std::mismatch(got.begin(), got.end(), given.begin(), given.end());
    EXPECT_TRUE(got == given) << "the program's command line of " << got.size()
                              << " bytes differs from the one given, of " << given.size()
                              << ", from byte " << differ.first - got.begin();
    ASSERT_TRUE(seen.shown);
    CloseAndExpectCleanExit(*program, seen.window, GetParam().name);
    EXPECT_EQ(program->Err(), plainErr);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArgumentsPeopleTry, testing::ValuesIn(::ArgumentsPeopleTry()),
                         RowName);

// No display and no drivers named, as on a machine without a desktop, then these entries. Nor the
// runtime folder of the session the tests may run from: where WAYLAND_DISPLAY is unset, libwayland
// connects to wayland-0 in XDG_RUNTIME_DIR, where GNOME's shell, Debian 13's default desktop, has
// its display, and SDL with no driver named tries Wayland (seen with sdl2-compat on SDL 3 from a
// terminal in such a session: SDL started on that desktop, where no display is to be found here).
std::vector<std::string> HeadlessEnv(const std::vector<std::string>& entries) {
    std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER",
                                 "SDL_RENDER_DRIVER"};
    env.insert(env.end(), entries.begin(), entries.end());
    return env;
}

// A machine without a display. Where SDL 2 and SDL 3 part ways, each column says what that SDL
// does: the facade operation that fails there, or null where the program runs headless.
struct HeadlessCase {
    const char* name;
    std::vector<std::string> env;
    const char* failsOnSdl2;
    const char* failsOnSdl3;
    const char* why;
    bool glFree;  // no SDL here renders through GL (SDL 2's offscreen driver does, through EGL)
};

void PrintTo(const HeadlessCase& c, std::ostream* out) { *out << c.name; }

class Headless : public testing::TestWithParam<HeadlessCase> {};

// Seconds after which a program that runs headless is in its event loop.
constexpr double kSetUpSeconds = 1;

// A failing step prints the facade's line with SDL's own text and exits 1; a program that runs
// polls on, a core busy, until SIGTERM ends it cleanly.
TEST_P(Headless, FailsWithTheFacadeLineOrRunsUntilSigtermAsThisSdlDoes) {
    const HeadlessCase& c = GetParam();
    const auto env = HeadlessEnv(c.env);
    const char* fails = TheSdl().onSdl3 ? c.failsOnSdl3 : c.failsOnSdl2;
    const std::string expected = fails != nullptr ? fails : "";
    std::cout << "[ follows  ] " << TheSdl().description << ": "
              << (expected.empty() ? "runs headless" : "fails in " + expected) << " (" << c.why
              << ")" << std::endl;
    const SdlProbe sdl = ProbeSdl(env);
    ASSERT_EQ(sdl.step, expected) << "this SDL does otherwise here; its text: " << sdl.text;

    auto programEnv = env;
    const auto sanitizers = SanitizerEnv(c.glFree);
    programEnv.insert(programEnv.end(), sanitizers.begin(), sanitizers.end());
    const auto program = std::make_unique<Process>(Emulated({BRESENHAM_LINE}), programEnv);

    if (!expected.empty()) {
        ASSERT_NE(sdl.text, "");
        ASSERT_TRUE(program->WaitExit(10));
        EXPECT_EQ(program->status, 1);
        EXPECT_EQ(program->Out(), "Error in " + expected + " : " + sdl.text + "\n");
        return;
    }
    // No frame shows here. Set-up and the frame take a fraction of the first second (under 0.2 s
    // measured, sanitized or not); the next second is the event loop's.
    ASSERT_FALSE(program->WaitExit(kSetUpSeconds))
        << "ended with " << program->status << ": " << program->Out();
    ExpectKeepsACoreBusy(program->pid, "in the second after its first");
    ASSERT_TRUE(program->Running()) << "ended with " << program->status << ": " << program->Out();
    program->Signal(SIGTERM);
    ASSERT_TRUE(program->WaitExit(HangBound(kCloseTimeout)));
    EXPECT_EQ(program->status, 0) << program->Err();
    EXPECT_EQ(program->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, Headless,
    testing::Values(
        HeadlessCase{"X11WithoutAnXServer",
                     {"SDL_VIDEODRIVER=x11"},
                     "CSDL::Init",
                     "CSDL::Init",
                     "the x11 driver needs an X server",
                     true},
        HeadlessCase{"Dummy",
                     {"SDL_VIDEODRIVER=dummy"},
                     "CSDL::CreateRenderer",
                     nullptr,
                     "SDL 2's dummy driver has no accelerated renderer; SDL 3's has a software one",
                     true},
        HeadlessCase{"DummyWithTheSoftwareRenderer",
                     {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"},
                     nullptr,
                     nullptr,
                     "the software renderer needs no display",
                     true},
        HeadlessCase{"NoDriverNamed",
                     {},
                     nullptr,
                     "CSDL::Init",
                     "SDL 2 falls back to its offscreen driver; SDL 3 finds no video device",
                     false}),
    [](const testing::TestParamInfo<HeadlessCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
