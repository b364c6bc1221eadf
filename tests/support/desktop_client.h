// SPDX-License-Identifier: Zlib
#pragma once

// The real program as a client of a desktop of the test's own (a compositor: sway, GNOME's shell):
// the environment it has there, its start and its clean end. Included by the window tests' sources,
// whose targets define BRESENHAM_LINE, SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/real_program.h"

constexpr double kStartTimeout = 30;  // seconds until the window shows the frame
constexpr double kCloseTimeout = 1;   // seconds from a close request to the process's end

// The program's environment as a client of a desktop: the desktop's own client environment, no
// SDL driver named, then env.
inline std::vector<std::string> ProgramEnv(std::vector<std::string> desktop,
                                           const std::vector<std::string>& env) {
    desktop.insert(desktop.end(), {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"});
    desktop.insert(desktop.end(), env.begin(), env.end());
    return desktop;
}

// Starts the real program with ProgramEnv(desktop, env). SDL's Wayland driver draws through Mesa's
// EGL even for the software renderer with the window framebuffer kept off GL (SDL 2.32's leak
// reports there come from libLLVM and from modules unloaded before the check), so LeakSanitizer is
// off for every client of a compositor, as for the X tests' GL rows; valgrind checks those paths
// in the X tests' plain build.
inline std::unique_ptr<Process> LaunchProgram(const std::vector<std::string>& desktop,
                                              const std::vector<std::string>& env) {
    std::vector<std::string> all = ProgramEnv(desktop, env);
    const std::vector<std::string> leakCheck = SanitizerEnv(false);
    all.insert(all.end(), leakCheck.begin(), leakCheck.end());
    return std::make_unique<Process>(std::vector<std::string>{BRESENHAM_LINE}, all);
}

// Checks that the program ends within kCloseTimeout of the close asked for at requested, with
// status 0 and nothing on standard output, and reports how long it took under label.
inline void ExpectCleanExit(Process& program, Clock::time_point requested,
                            const std::string& label) {
    ASSERT_TRUE(program.WaitExit(kCloseTimeout))
        << "still running " << kCloseTimeout << " s after the request";
    Report(label + " close-to-exit", SecondsSince(requested));
    EXPECT_EQ(program.status, 0) << program.Err();
    EXPECT_EQ(program.Out(), "");
}
