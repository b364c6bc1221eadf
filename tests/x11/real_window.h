// SPDX-License-Identifier: Zlib
#pragma once

// The fixture of the tests that run the real program on an X server of the test's own (Xvfb), with
// no window manager unless the test starts one: the program started with the environment a desktop
// gives it, its frame waited for, its window closed. Included by the window tests' sources, whose
// target defines BRESENHAM_LINE, SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/real_program.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/xsession.h"

constexpr double kStartTimeout = 30;  // seconds until the window shows the frame
constexpr double kCloseTimeout = 1;   // seconds from a close request to the process's end

// The real program on the test's X server, with the environment it would have on a desktop.
class RealWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(server.x, nullptr) << "Xvfb did not start"; }

    // glFree: the program is kept away from GL, so that LeakSanitizer can check its end. A
    // wrapper (valgrind) runs the program itself; without one it runs behind the launcher.
    std::unique_ptr<Process> Launch(std::vector<std::string> env,
                                    const std::vector<std::string>& args = {},
                                    const std::vector<std::string>& wrapper = {},
                                    bool glFree = false) {
        std::vector<std::string> argv{BRESENHAM_LINE};
        argv.insert(argv.end(), args.begin(), args.end());
        if (wrapper.empty()) {
            argv = Emulated(argv);
        } else {
            argv.insert(argv.begin(), wrapper.begin(), wrapper.end());
        }
        return Start(argv, std::move(env), glFree);
    }

    // Starts a program on the test's X server, these entries added to the environment.
    std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                   std::vector<std::string> env, bool glFree = false) {
        env.insert(env.begin(), {"DISPLAY=" + server.display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                 "SDL_RENDER_DRIVER"});
#ifdef BRESENHAM_SANITIZED
        // Under AddressSanitizer in an emulator, llvmpipe's JIT, behind every GL renderer, copies
        // its code where ASan keeps no shadow and the program dies at its start (SEGV in libLLVM's
        // RuntimeDyld::emitSection): there the program is kept off GL unless a test names a driver.
        if (!Launcher().empty()) {
            env.insert(env.begin() + 4,
                       {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
        }
#endif
        const auto sanitizers = SanitizerEnv(glFree);
        env.insert(env.end(), sanitizers.begin(), sanitizers.end());
        started = Clock::now();
        return std::make_unique<Process>(argv, env);
    }

    // Waits until the window shows exactly the demo's frame; fails the test if it never does, or
    // as soon as the window has shown the same wrong drawing for kSettledSeconds.
    Frame WaitForFrame(Process& program) {
        Deadline deadline = Deadline::After(kStartTimeout);
        return WaitForFrame(program, deadline);
    }
    Frame WaitForFrame(Process& program, Deadline& deadline) {
        Frame frame;
        const Waited waited = WaitForPicture(deadline, [&] {
            frame = ReadFrame(server.x);
            return Look{frame.wrong == 0 || !program.Running(), Drawn(frame), Describe(frame)};
        });
        EXPECT_EQ(frame.wrong, 0) << Describe(frame) << HowItEnded(waited, &deadline)
                                  << "; program output: " << program.Out();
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

inline std::string DriverName(const testing::TestParamInfo<Driver>& param) {
    return param.param.name;
}
