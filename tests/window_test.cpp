// End to end: the real program on the real SDL, shown by an X server of the test's own (Xvfb, no
// window manager), looked at and driven through Xlib and XTest as a user's desktop would.

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/child.h"
#include "tests/real_program.h"
#include "tests/sdl_in_use.h"
#include "tests/xsession.h"

namespace {

constexpr double kStartTimeout = 30;   // seconds until the window shows the frame
constexpr double kCloseTimeout = 1;    // seconds from a close request to the process's end

// The real program on the test's X server, with the environment it would have on a desktop.
class RealWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(server.x, nullptr) << "Xvfb did not start"; }

    // glFree: the program is kept away from GL, so that LeakSanitizer can check its end.
    std::unique_ptr<Process> Launch(std::vector<std::string> env,
                                    const std::vector<std::string>& args = {},
                                    const std::vector<std::string>& wrapper = {},
                                    bool glFree = false) {
        std::vector<std::string> argv = wrapper;
        argv.push_back(BRESENHAM_LINE);
        argv.insert(argv.end(), args.begin(), args.end());
        return Start(argv, std::move(env), glFree);
    }

    // Starts a program on the test's X server, these entries added to the environment.
    std::unique_ptr<Process> Start(const std::vector<std::string>& argv, std::vector<std::string> env,
                                   bool glFree = false) {
        env.insert(env.begin(), {"DISPLAY=" + server.display, "WAYLAND_DISPLAY",
                                 "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"});
        const auto sanitizers = SanitizerEnv(glFree);
        env.insert(env.end(), sanitizers.begin(), sanitizers.end());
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
// The loss records of a memcheck log whose block the program allocated itself: the allocator's
// caller is a frame of the program. Reachable ones count too: the program's globals still point at
// what it forgot to release.
std::vector<std::string> ProgramsOwnBlocks(const std::string& log) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string record;
    bool callerNext = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" in loss record ") != std::string::npos) {
            record = line.substr(line.find(' ') + 1);
            callerNext = false;
        } else if (!record.empty() && line.find(" at 0x") != std::string::npos) {
            callerNext = true;
        } else if (callerNext) {
            if (line.find("(in " BRESENHAM_LINE ")") != std::string::npos ||
                line.find("(" SOURCE_DIR "/") != std::string::npos) {
                found.push_back(record + " <-" + line.substr(line.find(':', line.find("by 0x")) + 1));
            }
            record.clear();
            callerNext = false;
        }
    }
    return found;
}

// What a failure message needs of a memcheck log: its errors, its definite and indirect losses and
// its summaries, without the thousands of blocks still reachable in the libraries below.
std::string Problems(const std::string& log) {
    std::string kept;
    std::string block;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" Warning: ") != std::string::npos) continue;
        block += line + "\n";
        if (line.find_first_not_of("=0123456789 ") != std::string::npos) continue;
        const bool quiet = block.find("still reachable in loss record") != std::string::npos ||
                           block.find("possibly lost in loss record") != std::string::npos;
        if (!quiet) kept += block;
        block.clear();
    }
    return kept + block;
}

class UnderValgrind : public RealWindow, public testing::WithParamInterface<Driver> {};

// The whole life of the program, open, show and close, under memcheck: no error, no byte definitely
// or indirectly lost but what the suppressions name as the libraries' own, and nothing that the
// program allocated itself left at the end, reachable or not.
TEST_P(UnderValgrind, LeaksNothingAndMakesNoMemoryError) {
    const Driver& driver = GetParam();
    const std::string log = "/tmp/memcheck." + std::to_string(getpid()) + "." + driver.name;
    std::vector<std::string> valgrind{"valgrind", "--error-exitcode=99", "--leak-check=full",
                                      "--show-leak-kinds=all", "--errors-for-leak-kinds=definite,indirect",
                                      "--keep-debuginfo=yes", "--fullpath-after=", "--log-file=" + log,
                                      "--suppressions=" SOURCE_DIR "/tests/valgrind.supp"};
#ifdef VALGRIND_REPORTS_REALLOC_ZERO
    valgrind.push_back("--suppressions=" SOURCE_DIR "/tests/valgrind-realloc-zero.supp");
#endif
    const auto program = Launch(driver.env, {}, valgrind);

    const Frame frame = WaitForFrame(*program, 120);
    ASSERT_EQ(frame.wrong, 0);
    RequestClose(server.x, frame.window);
    ASSERT_TRUE(program->WaitExit(60)) << "still running a minute after the close request";
    const std::string report = ReadFile(log);
    unlink(log.c_str());
    ASSERT_NE(report.find("HEAP SUMMARY"), std::string::npos) << "no heap summary in:\n" << report;
    EXPECT_EQ(program->status, 0) << Problems(report);
    EXPECT_EQ(program->Out(), "");
    EXPECT_EQ(ProgramsOwnBlocks(report), std::vector<std::string>{});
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

#ifndef BRESENHAM_SANITIZED  // times and sizes of the plain build, the one users run
// The program against the bare-SDL baseline, which makes the same SDL calls, started the same way
// on the same X server: what the program costs beyond SDL's own work must stay far below what a
// user notices. Runs alternate, and each side's best run counts, so that a busy machine slows
// both rather than one.
constexpr int kPairs = 3;
constexpr double kSlack = 0.3;  // seconds beyond the baseline; a pause of half a second fails
constexpr double kGrowthSlackKiB = 256;

struct Timing {
    double start = 0;  // launch to the first correct frame
    double close = 0;  // close request to the process's end
};

class AgainstTheBaseline : public RealWindow {
protected:
    Timing Time(const char* executable) {
        Timing timing;
        const auto program = Start({executable}, {});
        const Frame frame = WaitForFrame(*program);
        timing.start = SecondsSince(started);
        const auto requested = Clock::now();
        RequestClose(server.x, frame.window);
        EXPECT_TRUE(program->WaitExit(10)) << executable << " still running after the close request";
        timing.close = SecondsSince(requested);
        EXPECT_EQ(program->status, 0) << executable;
        return timing;
    }

    // How much the resident size grows while the program waits in its loop under a stream of
    // pointer motion over the window and key presses, from right after the first frame.
    double GrowthKiB(const char* executable) {
        const auto program = Start({executable}, {});
        const Frame frame = WaitForFrame(*program);
        if (frame.wrong != 0) return -1;
        const double before = StatusKiB(program->pid, "VmRSS");
        int rootX = 0;
        int rootY = 0;
        RootPosition(server.x, frame.window, rootX, rootY);
        const KeyCode key = XKeysymToKeycode(server.x, XK_a);
        // A steady stream, as a busy hand makes: a motion and a key every millisecond or so. Far
        // faster, and a slowed machine's SDL queues what it cannot take yet, which is not the
        // program keeping anything.
        const auto streaming = Clock::now();
        for (int i = 0; SecondsSince(streaming) < 4; ++i) {
            XTestFakeMotionEvent(server.x, -1, rootX + i % 640, rootY + (i * 7) % 480, CurrentTime);
            XTestFakeKeyEvent(server.x, key, i % 2 == 0, CurrentTime);
            XSync(server.x, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double after = StatusKiB(program->pid, "VmRSS");
        RequestClose(server.x, frame.window);
        EXPECT_TRUE(program->WaitExit(10));
        std::cout << "[ measured ] " << executable << ": " << before << " KiB after the frame, "
                  << after << " KiB after 4 s of input" << std::endl;
        return after - before;
    }
};

TEST_F(AgainstTheBaseline, StartsAndClosesWithinAFractionOfASecondOfBareSdl) {
    Timing demo{1e9, 1e9};
    Timing baseline{1e9, 1e9};
    for (int pair = 0; pair < kPairs; ++pair) {
        const Timing a = Time(BRESENHAM_LINE);
        const Timing b = Time(BASELINE);
        demo = {std::min(demo.start, a.start), std::min(demo.close, a.close)};
        baseline = {std::min(baseline.start, b.start), std::min(baseline.close, b.close)};
    }
    Report("program launch-to-frame", demo.start);
    Report("baseline launch-to-frame", baseline.start);
    Report("program close-to-exit", demo.close);
    Report("baseline close-to-exit", baseline.close);
    EXPECT_LE(demo.start, baseline.start + kSlack);
    EXPECT_LE(demo.close, baseline.close + kSlack);
}

TEST_F(AgainstTheBaseline, KeepsNothingWhileItWaitsUnderInput) {
    const double demo = GrowthKiB(BRESENHAM_LINE);
    const double baseline = GrowthKiB(BASELINE);
    ASSERT_GE(demo, 0);
    ASSERT_GE(baseline, 0);
    // Allocators and X buffers settle by a page or a few; a program keeping anything per poll
    // grows by megabytes a second.
    EXPECT_LE(demo, std::max(baseline, 0.0) + kGrowthSlackKiB);
}
#endif

#ifndef BRESENHAM_SANITIZED  // AddressSanitizer's runtime must come first, before any preload
// What a desktop does to a window, each done the way a window manager does it (openbox): after it
// the program still runs and has drawn nothing again, and where a compositor keeps the picture it
// is unchanged; then the window manager's own close ends the program cleanly.
struct DesktopAction {
    const char* name;
    bool compositor;  // the picture is kept, and checked, by a compositor
    bool (*act)(Display* x, Window program);  // tells whether the window manager did it
};

void PrintTo(const DesktopAction& action, std::ostream* out) { *out << action.name; }

// A plain window of the test's own, managed like any other, or covering the given area as a
// menu or tooltip does when overRedirect.
Window OtherWindow(Display* x, int rootX, int rootY, bool overRedirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = overRedirect ? True : False;
    attributes.background_pixel = 0x3366CC;
    const Window other = XCreateWindow(x, DefaultRootWindow(x), rootX, rootY, 640, 480, 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(x, other, "another window");
    XMapRaised(x, other);
    XSync(x, False);
    return other;
}

bool Viewable(Display* x, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool HasFocus(Display* x, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus == window;
}

bool FocusAwayAndBack(Display* x, Window program) {
    const Window other = OtherWindow(x, 0, 0, false);
    AskToActivate(x, other);
    const bool away = WaitFor(5, [&] { return HasFocus(x, other); });
    AskToActivate(x, program);
    const bool back = WaitFor(5, [&] { return HasFocus(x, program); });
    XDestroyWindow(x, other);
    XSync(x, False);
    return away && back;
}

bool MinimiseAndRestore(Display* x, Window program) {
    XIconifyWindow(x, program, DefaultScreen(x));
    XFlush(x);
    const bool minimised = WaitFor(5, [&] { return !Viewable(x, program); });
    AskToActivate(x, program);
    return minimised && WaitFor(5, [&] { return Viewable(x, program); });
}

bool CoverAndUncover(Display* x, Window program) {
    int rootX = 0;
    int rootY = 0;
    RootPosition(x, program, rootX, rootY);
    const Window other = OtherWindow(x, rootX, rootY, true);
    const bool covered = WaitFor(5, [&] { return Viewable(x, other); });
    XDestroyWindow(x, other);
    XSync(x, False);
    return covered;
}

bool Move(Display* x, Window program) {
    int fromX = 0;
    int fromY = 0;
    RootPosition(x, program, fromX, fromY);
    AskToMove(x, program, fromX + 120, fromY + 40);
    return WaitFor(5, [&] {
        int nowX = 0;
        int nowY = 0;
        RootPosition(x, program, nowX, nowY);
        return nowX != fromX || nowY != fromY;
    });
}

class UnderAWindowManager : public RealWindow, public testing::WithParamInterface<DesktopAction> {};

TEST_P(UnderAWindowManager, OnlyTheWindowManagersCloseEndsTheProgramAndNothingIsDrawnAgain) {
    const DesktopAction& action = GetParam();
    Desktop desktop(server, action.compositor);
    ASSERT_TRUE(desktop.ready) << "openbox" << (action.compositor ? " or xcompmgr" : "") << " did not start";
    const std::string drawLog = "/tmp/draw." + std::to_string(getpid());
    unlink(drawLog.c_str());
    const auto program = Launch({"LD_PRELOAD=" DRAW_LOG_LIBRARY, "DRAW_LOG=" + drawLog});
    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0) << desktop.State();

    ASSERT_TRUE(action.act(server.x, frame.window)) << "the window manager did not do it";

    EXPECT_FALSE(program->WaitExit(0.5)) << "ended with status " << program->status;
    const std::string drawn = ReadFile(drawLog);
    unlink(drawLog.c_str());
    EXPECT_EQ(drawn, "SDL_UpdateTexture\nSDL_RenderCopy\nSDL_RenderPresent\n");
    if (action.compositor) {
        const Frame after = ReadFrame(server.x);
        EXPECT_EQ(after.wrong, 0) << Describe(after);
    }
    AskToClose(server.x, frame.window);
    ASSERT_TRUE(program->WaitExit(kCloseTimeout)) << "still running after the window manager's close";
    EXPECT_EQ(program->status, 0);
    EXPECT_EQ(program->Out(), "");
}

// Minimising drops the window's picture even under a compositor, and the program never draws it
// again, so only the drawing calls tell there.
INSTANTIATE_TEST_SUITE_P(Actions, UnderAWindowManager,
                         testing::Values(DesktopAction{"FocusAwayAndBack", true, FocusAwayAndBack},
                                         DesktopAction{"MinimiseAndRestore", false, MinimiseAndRestore},
                                         DesktopAction{"CoverAndUncover", true, CoverAndUncover},
                                         DesktopAction{"Move", true, Move}),
                         [](const testing::TestParamInfo<DesktopAction>& param) {
                             return std::string(param.param.name);
                         });
#endif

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
std::vector<std::string> HeadlessEnv(const std::vector<std::string>& entries) {
    std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"};
    env.insert(env.end(), entries.begin(), entries.end());
    return env;
}

// What SDL itself does with the program's first steps in this environment, in a child process:
// the facade operation of the step that fails and SDL's text for it, or an empty step when video
// starts and the window gets an accelerated renderer.
struct Probe {
    std::string step;
    std::string text;
};

Probe ProbeSdl(const std::vector<std::string>& env) {
    const ChildResult child = RunChild([&](const std::string&) {
        ApplyEnvironment(env);
        const char* step = "";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            step = "CSDL::Init";
        } else if (SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED,
                                                         SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                                         SDL_WINDOW_SHOWN);
                   window == nullptr) {
            step = "CSDL::CreateWindow";
        } else if (SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) == nullptr) {
            step = "CSDL::CreateRenderer";
        }
        std::printf("%s\n%s", step, *step != '\0' ? SDL_GetError() : "");
    });
    const auto newline = child.out.find('\n');
    return {child.out.substr(0, newline), child.out.substr(newline + 1)};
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
    const Probe sdl = ProbeSdl(env);
    ASSERT_EQ(sdl.step, expected) << "this SDL does otherwise here; its text: " << sdl.text;

    auto programEnv = env;
    const auto sanitizers = SanitizerEnv(c.glFree);
    programEnv.insert(programEnv.end(), sanitizers.begin(), sanitizers.end());
    const auto program = std::make_unique<Process>(std::vector<std::string>{BRESENHAM_LINE}, programEnv);

    if (!expected.empty()) {
        ASSERT_NE(sdl.text, "");
        ASSERT_TRUE(program->WaitExit(10));
        EXPECT_EQ(program->status, 1);
        EXPECT_EQ(program->Out(), "Error in " + expected + " : " + sdl.text + "\n");
        return;
    }
    // Set-up takes a fraction of this; the rest is the event loop, which polls without pause.
    ASSERT_TRUE(WaitFor(20, [&] { return !program->Running() || CpuSeconds(program->pid) > 0.5; }));
    ASSERT_TRUE(program->Running()) << "ended with " << program->status << ": " << program->Out();
    program->Signal(SIGTERM);
    ASSERT_TRUE(program->WaitExit(kCloseTimeout));
    EXPECT_EQ(program->status, 0) << program->Err();
    EXPECT_EQ(program->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, Headless,
    testing::Values(
        HeadlessCase{"X11WithoutAnXServer", {"SDL_VIDEODRIVER=x11"}, "CSDL::Init", "CSDL::Init",
                     "the x11 driver needs an X server", true},
        HeadlessCase{"Dummy", {"SDL_VIDEODRIVER=dummy"}, "CSDL::CreateRenderer", nullptr,
                     "SDL 2's dummy driver has no accelerated renderer; SDL 3's has a software one",
                     true},
        HeadlessCase{"DummyWithTheSoftwareRenderer",
                     {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"}, nullptr, nullptr,
                     "the software renderer needs no display", true},
        HeadlessCase{"NoDriverNamed", {}, nullptr, "CSDL::Init",
                     "SDL 2 falls back to its offscreen driver; SDL 3 finds no video device", false}),
    [](const testing::TestParamInfo<HeadlessCase>& param) { return std::string(param.param.name); });

}  // namespace
