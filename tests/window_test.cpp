// End to end: the real program on the real SDL, shown by an X server of the test's own (Xvfb, no
// window manager), looked at and driven through Xlib and XTest as a user's desktop would.

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <SDL.h>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

#include "tests/child.h"
#include "tests/sdl_in_use.h"
#include "tests/xsession.h"

namespace {

constexpr double kStartTimeout = 30;   // seconds until the window shows the frame
constexpr double kCloseTimeout = 1;    // seconds from a close request to the process's end

// Prints a measured time where ctest's output and the test's XML record both keep it.
void Report(const std::string& what, double seconds) {
    std::cout << "[ measured ] " << what << " " << seconds << " s" << std::endl;
    testing::Test::RecordProperty(what, std::to_string(seconds));
}

// The real program on the test's X server, with the environment it would have on a desktop.
class RealWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(server.x, nullptr) << "Xvfb did not start"; }

    // glFree: the program is kept away from GL, so that LeakSanitizer can check its end.
    std::unique_ptr<Process> Launch(std::vector<std::string> env,
                                    const std::vector<std::string>& args = {},
                                    const std::vector<std::string>& wrapper = {},
                                    bool glFree = false) {
        env.insert(env.begin(), {"DISPLAY=" + server.display, "WAYLAND_DISPLAY",
                                 "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"});
#ifdef BRESENHAM_SANITIZED
        // Mesa's GL driver is unloaded before LeakSanitizer looks, so what it keeps is reported
        // from an unknown module that no suppression can name. Leaks are checked where GL stays
        // out, and by valgrind in the plain build.
        env.push_back("LSAN_OPTIONS=suppressions=" SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
        if (!glFree) env.push_back("ASAN_OPTIONS=detect_leaks=0");
#else
        (void)glFree;
#endif
        std::vector<std::string> argv = wrapper;
        argv.push_back(BRESENHAM_LINE);
        argv.insert(argv.end(), args.begin(), args.end());
        started = Clock::now();
        return std::make_unique<Process>(argv, env);
    }

    // Waits until the window shows exactly the demo's frame; fails the test if it never does.
    Frame WaitForFrame(Process& program, double timeout = kStartTimeout) {
        Frame frame;
        WaitFor(timeout, [&] {
            frame = ReadFrame(server.x);
            return frame.wrong == 0 || !program.Running();
        });
        EXPECT_EQ(frame.wrong, 0) << Describe(frame) << "; program output: " << program.Out();
        return frame;
    }

    // Ends the program through the close button and checks that it exits at once, cleanly.
    void CloseAndExpectCleanExit(Process& program, const Frame& frame, const std::string& label) {
        const auto requested = Clock::now();
        RequestClose(server.x, frame.window);
        ASSERT_TRUE(program.WaitExit(kCloseTimeout)) << "still running after the close request";
        Report(label + " close-to-exit", SecondsSince(requested));
        EXPECT_EQ(program.status, 0) << program.Err();
        EXPECT_EQ(program.Out(), "");
    }

    XServer server;
    Clock::time_point started;
};

class EveryRenderDriver : public RealWindow, public testing::WithParamInterface<Driver> {};

TEST_P(EveryRenderDriver, ShowsTheLinePixelExactAndClosesWithStatusZero) {
    const Driver& driver = GetParam();
    const auto program = Launch(driver.env, {}, {}, driver.glFree);

    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0);
    Report(driver.name + " launch-to-frame", SecondsSince(started));
    CloseAndExpectCleanExit(*program, frame, driver.name);
}

const auto kDrivers = testing::ValuesIn(RenderDrivers());

std::string DriverName(const testing::TestParamInfo<Driver>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Drivers, EveryRenderDriver, kDrivers, DriverName);

#ifndef BRESENHAM_SANITIZED  // valgrind cannot run a program built with AddressSanitizer
class UnderValgrind : public RealWindow, public testing::WithParamInterface<Driver> {};

// The whole life of the program, open, show and close, under memcheck: no error and no byte
// definitely or indirectly lost, but what the suppressions name as the libraries' own.
TEST_P(UnderValgrind, LeaksNothingAndMakesNoMemoryError) {
    const Driver& driver = GetParam();
    const auto program = Launch(driver.env, {},
                                {"valgrind", "--error-exitcode=99", "--leak-check=full",
                                 "--show-leak-kinds=definite,indirect",
                                 "--errors-for-leak-kinds=definite,indirect",
                                 "--keep-debuginfo=yes",
                                 "--suppressions=" SOURCE_DIR "/tests/valgrind.supp"});

    const Frame frame = WaitForFrame(*program, 120);
    ASSERT_EQ(frame.wrong, 0);
    RequestClose(server.x, frame.window);
    ASSERT_TRUE(program->WaitExit(60)) << "still running a minute after the close request";
    EXPECT_EQ(program->status, 0) << program->Err();
    EXPECT_EQ(program->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, UnderValgrind, kDrivers, DriverName);
#endif

TEST_F(RealWindow, PointerMotionAndKeyPressesLeaveItOpenWithTheFrameUnchanged) {
    const auto program = Launch({});
    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0);

    int windowX = 0;
    int windowY = 0;
    Window child = 0;
    XTranslateCoordinates(server.x, frame.window, DefaultRootWindow(server.x), 0, 0, &windowX,
                          &windowY, &child);
    for (int step = 0; step < 20; ++step) {
        XTestFakeMotionEvent(server.x, -1, windowX + 30 * step, windowY + 20 * step, CurrentTime);
    }
    for (const int key : {XK_a, XK_Escape, XK_Return, XK_space, XK_q, XK_F4}) {
        const KeyCode code = XKeysymToKeycode(server.x, static_cast<KeySym>(key));
        XTestFakeKeyEvent(server.x, code, True, CurrentTime);
        XTestFakeKeyEvent(server.x, code, False, CurrentTime);
    }
    XSync(server.x, False);

    EXPECT_FALSE(program->WaitExit(0.5)) << "ended with status " << program->status;
    const Frame after = ReadFrame(server.x);
    EXPECT_EQ(after.wrong, 0) << Describe(after);
    CloseAndExpectCleanExit(*program, after, "after-input");
}

class Signals : public RealWindow, public testing::WithParamInterface<int> {};

TEST_P(Signals, EndTheProgramCleanlyLikeTheCloseButton) {
    const auto program = Launch({});
    ASSERT_EQ(WaitForFrame(*program).wrong, 0);

    const auto sent = Clock::now();
    program->Signal(GetParam());
    ASSERT_TRUE(program->WaitExit(kCloseTimeout)) << "still running after the signal";
    Report(std::string(strsignal(GetParam())) + " signal-to-exit", SecondsSince(sent));
    EXPECT_EQ(program->status, 0);
    EXPECT_EQ(program->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, Signals, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

TEST_F(RealWindow, JunkArgumentsChangeNothing) {
    const auto program = Launch({}, {"--help", "-x", "", "a b", "--width=1", "\xC3\xA9"});
    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0);
    CloseAndExpectCleanExit(*program, frame, "junk-arguments");
}

TEST_F(RealWindow, EndsWhenTheXServerGoesAway) {
    const auto program = Launch({});
    ASSERT_EQ(WaitForFrame(*program).wrong, 0);

    server.Stop();

    ASSERT_TRUE(program->WaitExit(10)) << "still running 10 s after the X server went away";
    std::cout << "[ measured ] exit status after losing the X server: " << program->status
              << std::endl;
    RecordProperty("status after losing the X server", program->status);
    EXPECT_NE(program->status, 0);  // it did not close the window, so it must not claim it did
    EXPECT_EQ(program->Out(), "");
}

// No display and no drivers named, as on a machine without a desktop, then these entries.
std::vector<std::string> Headless(const std::vector<std::string>& entries) {
    std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"};
    env.insert(env.end(), entries.begin(), entries.end());
    return env;
}

// What SDL itself says when the program's steps fail in this environment: starting video, and
// with createsRenderer also making the window and the accelerated renderer.
std::string SdlErrorOf(const std::vector<std::string>& env, bool createsRenderer) {
    const ChildResult child = RunChild([&](const std::string&) {
        ApplyEnvironment(env);
        if (SDL_Init(SDL_INIT_VIDEO) == 0 && createsRenderer) {
            SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        }
        std::printf("%s", SDL_GetError());
    });
    return child.out;
}

struct RealFailure {
    const char* name;
    const char* videoDriver;
    bool createsRenderer;   // whether the failure comes after video has started
    const char* reported;   // the facade operation named in the error line
};

void PrintTo(const RealFailure& c, std::ostream* out) { *out << c.name; }

class RealSdlFailure : public testing::TestWithParam<RealFailure> {};

TEST_P(RealSdlFailure, PrintsTheFacadeLineWithSdlsOwnTextAndExitsOne) {
    const RealFailure& c = GetParam();
    const auto env = Headless({std::string("SDL_VIDEODRIVER=") + c.videoDriver});
    const std::string text = SdlErrorOf(env, c.createsRenderer);
    ASSERT_NE(text, "");

    const auto program = std::make_unique<Process>(std::vector<std::string>{BRESENHAM_LINE}, env);

    ASSERT_TRUE(program->WaitExit(10));
    EXPECT_EQ(program->status, 1);
    EXPECT_EQ(program->Out(), std::string("Error in ") + c.reported + " : " + text + "\n");
}

// The x11 driver with no X server cannot start; the dummy driver has no accelerated renderer.
INSTANTIATE_TEST_SUITE_P(Drivers, RealSdlFailure,
                         testing::Values(RealFailure{"X11WithoutAnXServer", "x11", false, "CSDL::Init"},
                                         RealFailure{"Dummy", "dummy", true, "CSDL::CreateRenderer"}),
                         [](const testing::TestParamInfo<RealFailure>& param) {
                             return std::string(param.param.name);
                         });

TEST(RealSdlHeadless, DummyDriverWithTheSoftwareRendererRunsUntilSigterm) {
    const auto program = std::make_unique<Process>(
        std::vector<std::string>{BRESENHAM_LINE},
        Headless({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"}));
    // Set-up takes a fraction of this; the rest is the event loop, which polls without pause.
    ASSERT_TRUE(WaitFor(20, [&] { return !program->Running() || CpuSeconds(program->pid) > 0.5; }));
    ASSERT_TRUE(program->Running()) << "ended with " << program->status << ": " << program->Out();

    program->Signal(SIGTERM);
    ASSERT_TRUE(program->WaitExit(kCloseTimeout));
    EXPECT_EQ(program->status, 0) << program->Err();
    EXPECT_EQ(program->Out(), "");
}

}  // namespace
