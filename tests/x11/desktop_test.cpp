// SPDX-License-Identifier: Zlib
// What a user notices of the real program over time, on an X server of the test's own: how fast
// its frame comes and its close goes, and its size while it waits, against the bare-SDL baseline;
// and what a desktop's window manager does to its window. Plain build only: sanitized times and
// sizes are not what users see, and AddressSanitizer's runtime must come before any preload.

#include "tests/x11/x11_desktops.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <iostream>
#include <thread>
#include <tuple>

#include "tests/support/child.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/text.h"

#ifndef BRESENHAM_SANITIZED
namespace {

// The program against the bare-SDL baseline, which makes the same SDL calls, started the same way
// on the same X server, under the same emulator where there is one: what the program costs beyond
// SDL's own work must stay far below what a user notices. Runs alternate, and each side's best run
// counts, so that a busy machine slows both rather than one. The program may take kBaselineSlack
// beyond the baseline and a share of the baseline's own time: on this machine's own CPU the
// baseline starts in a fraction of a second and the share adds hundredths, but under an emulator,
// or on a loaded machine, each run takes several times as long, and so does the noise between two
// runs of one program, which the share follows.
constexpr int kPairs = 5;
constexpr double kGrowthSlackKiB = 256;

struct Timing {
    double start = 0;  // launch to the first correct frame
    double close = 0;  // close request to the process's end
};

class AgainstTheBaseline : public RealWindow {
protected:
    Timing Time(const char* executable) {
        Timing timing;
        const auto program = Start(Emulated({executable}), {});
        const SeenFrame seen = WaitForFrame(*program);
        timing.start = SecondsSince(started);
        const auto requested = Clock::now();
        desktop->Close(*program, seen.window);
        EXPECT_TRUE(program->WaitExit(10))
            << executable << " still running after the close request";
        timing.close = SecondsSince(requested);
        EXPECT_EQ(program->status, 0) << executable;
        return timing;
    }

    // A steady stream of pointer motion over the window and key presses for seconds, as a busy
    // hand makes: a motion and a key every millisecond or so. Far faster, and a slowed machine's
    // SDL queues what it cannot take yet, which is not the program keeping anything.
    void StreamInput(const SeenFrame& seen, double seconds) {
        const KeyCode key = XKeysymToKeycode(X(), XK_a);
        const auto streaming = Clock::now();
        for (int i = 0; SecondsSince(streaming) < seconds; ++i) {
            XTestFakeMotionEvent(X(), -1, seen.window.content.x + i % 640,
                                 seen.window.content.y + (i * 7) % 480, CurrentTime);
            XTestFakeKeyEvent(X(), key, i % 2 == 0, CurrentTime);
            XSync(X(), False);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // How much the resident size grows while the program waits in its loop under a stream of
    // input, from once the first input has come and the size has settled: what SDL and the
    // libraries under it make after the frame (on a loaded or emulated machine, seconds after it,
    // tens of MiB: llvmpipe's threads and code) and for the first input is no growth. It may also
    // shrink, as pages go back to the system. NaN, with the test failed, where there was no
    // correct frame or no size to read.
    double GrowthKiB(const char* executable) {
        const auto program = Start(Emulated({executable}), {});
        const SeenFrame seen = WaitForFrame(*program);
        if (!seen.shown) {
            ADD_FAILURE() << executable << " showed no correct frame";
            return std::nan("");
        }
        const double atFrame = StatusKiB(program->pid, "VmRSS");
        StreamInput(seen, 1);
        const double before = SettledKiB(program->pid);
        StreamInput(seen, 4);
        const double after = StatusKiB(program->pid, "VmRSS");
        desktop->Close(*program, seen.window);
        EXPECT_TRUE(program->WaitExit(10));
        if (before < 0 || after < 0) {
            ADD_FAILURE() << "no VmRSS of " << executable << " in /proc";
            return std::nan("");
        }
        std::cout << "[ measured ] " << executable << ": " << atFrame << " KiB after the frame, "
                  << before << " KiB once settled after the first input, " << after
                  << " KiB after 4 s more of input" << std::endl;
        return after - before;
    }

    // The resident size once it has stayed within a quarter of the slack for a second, sampled
    // every 0.1 s; after 20 s, what it is then.
    static double SettledKiB(pid_t pid) {
        constexpr int kSecond = 11;  // samples 0.1 s apart
        std::vector<double> samples;
        const auto start = Clock::now();
        for (;;) {
            samples.push_back(StatusKiB(pid, "VmRSS"));
            if (samples.size() >= kSecond) {
                const auto [low, high] =
                    std::minmax_element(samples.end() - kSecond, samples.end());
                if (*high - *low <= kGrowthSlackKiB / 4) return samples.back();
            }
            if (SecondsSince(start) > 20) return samples.back();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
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
    EXPECT_LE(demo.start, baseline.start * (1 + kBaselineSlackShare) + kBaselineSlack);
    EXPECT_LE(demo.close, baseline.close * (1 + kBaselineSlackShare) + kBaselineSlack);
}

TEST_F(AgainstTheBaseline, KeepsNothingWhileItWaitsUnderInput) {
    const double demo = GrowthKiB(BRESENHAM_LINE);
    const double baseline = GrowthKiB(BASELINE);
    ASSERT_FALSE(std::isnan(demo) || std::isnan(baseline));
    // Allocators and X buffers settle by a page or a few; a program keeping anything per poll
    // grows by megabytes a second.
    EXPECT_LE(demo, std::max(baseline, 0.0) + kGrowthSlackKiB);
}

// What a desktop does to a window, each done the way a window manager does it, under each window
// manager: after it the program still runs and has drawn nothing again, and where a compositor
// keeps the picture it is unchanged; then the window manager's own close ends the program cleanly.
struct DesktopAction {
    const char* name;
    bool compositor;                          // the picture is kept, and checked, by a compositor
    bool (*act)(Display* x, Window program);  // tells whether the window manager did it
};

void PrintTo(const DesktopAction& action, std::ostream* out) { *out << action.name; }

// A plain window of the test's own, managed like any other, or covering the given area as a
// menu or tooltip does when overRedirect.
Window OtherWindow(Display* x, int rootX, int rootY, bool overRedirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = overRedirect ? True : False;
    attributes.background_pixel = 0x3366CC;
    const Window other =
        XCreateWindow(x, DefaultRootWindow(x), rootX, rootY, 640, 480, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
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

class UnderAWindowManager
    : public OnX11Desktop,
      public testing::WithParamInterface<std::tuple<X11Desktop, DesktopAction> > {
protected:
    const X11Desktop& Row() const override { return std::get<0>(GetParam()); }
    bool Keeping() const override { return std::get<1>(GetParam()).compositor; }
};

TEST_P(UnderAWindowManager, OnlyTheWindowManagersCloseEndsTheProgramAndNothingIsDrawnAgain) {
    const DesktopAction& action = std::get<1>(GetParam());
    const std::string drawLog = TempDir() + "/draw." + std::to_string(getpid());
    unlink(drawLog.c_str());
    const auto program = Launch({"LD_PRELOAD=" DRAW_LOG_LIBRARY, "DRAW_LOG=" + drawLog});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown) << xvfb->State();
    const auto window = static_cast<Window>(seen.window.id);

    ASSERT_TRUE(action.act(X(), window)) << "the window manager did not do it";

    EXPECT_FALSE(program->WaitExit(0.5)) << "ended with status " << program->status;
    if (action.compositor && Row().keepsPicture) {
        // A compositor may still be fading the other window out (KWin does), from the picture it
        // keeps of each window; the program draws nothing meanwhile, as its log then shows.
        Deadline fading = Deadline::After(kSettledSeconds);
        WaitForFrame(*program, fading);
    }
    const std::string drawn = ReadFile(drawLog);
    unlink(drawLog.c_str());
    EXPECT_EQ(drawn, "SDL_UpdateTexture\nSDL_RenderCopy\nSDL_RenderPresent\n");
    // The window manager's own close, as its title bar's button or a task bar asks for it.
    const auto requested = Clock::now();
    AskToClose(X(), window);
    ExpectCleanExit(*program, requested,
                    std::string(Row().name) + " " + action.name + " window manager's");
}

// Minimising drops the window's picture even under a compositor, and the program never draws it
// again, so only the drawing calls tell there. Each window manager's row (x11_desktops.h) does
// each.
INSTANTIATE_TEST_SUITE_P(
    Actions, UnderAWindowManager,
    testing::Combine(testing::ValuesIn(WindowManagers()),
                     testing::Values(DesktopAction{"FocusAwayAndBack", true, FocusAwayAndBack},
                                     DesktopAction{"MinimiseAndRestore", false, MinimiseAndRestore},
                                     DesktopAction{"CoverAndUncover", true, CoverAndUncover},
                                     DesktopAction{"Move", true, Move})),
    [](const testing::TestParamInfo<std::tuple<X11Desktop, DesktopAction> >& param) {
        return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

}  // namespace
#endif
