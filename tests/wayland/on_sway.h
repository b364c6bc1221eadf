// SPDX-License-Identifier: Zlib
#pragma once

// The fixture of the tests that run the real program on a compositor of the test's own (sway,
// headless): the program started as the compositor's client, its window and frame waited for, its
// end asked for and checked. Included by the Wayland tests' sources, whose target defines
// BRESENHAM_LINE, SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/desktop_client.h"
#include "tests/wayland/waysession.h"

// The real program as a client of the test's own compositor.
class OnSway : public testing::Test {
protected:
    void SetUp() override {
        sway = std::make_unique<Sway>(WithXwayland(), Output());
        ASSERT_TRUE(sway->Ready()) << sway->error;
    }

    virtual bool WithXwayland() const { return false; }
    virtual SwayOutput Output() const { return {}; }

    // The compositor's client environment with no SDL driver named, then env.
    std::vector<std::string> ClientEnv(const std::vector<std::string>& env) const {
        return ProgramEnv(sway->ClientEnv(), env);
    }

    // The real program as the compositor's client; no row here keeps GL out (LaunchProgram).
    std::unique_ptr<Process> Launch(const std::vector<std::string>& env) {
        started = Clock::now();
        return LaunchProgram(sway->ClientEnv(), env);
    }

    // Waits until the compositor shows the window at 0,0 (moved back there where sway shows it
    // elsewhere), 640 x 480, with exactly the demo's frame; fails the test if it never does, or
    // as soon as the window has shown the same wrong drawing for kSettledSeconds.
    Toplevel WaitForFrame(Process& program) {
        Toplevel window;
        FrameOnScreen frame;
        frame.error = "no 640 x 480 window to look at";
        const Waited waited = WaitForPicture(kStartTimeout, [&] {
            if (!program.Running()) return Look{true, false, {}};
            window = FindToplevelAtOrigin(*sway);
            if (!window.found || window.width != 640 || window.height != 480) return Look{};
            frame = CaptureFrame(*sway);
            return Look{frame.shown == Shown::kExact, Drawn(frame), Describe(frame)};
        });
        EXPECT_TRUE(window.found) << "no window titled \"Bresenham Line\" in sway's tree; program "
                                  << (program.Running() ? "running" : "ended")
                                  << ", output: " << program.Out() << program.Err();
        EXPECT_EQ(window.width, 640);
        EXPECT_EQ(window.height, 480);
        EXPECT_EQ(window.x, 0);
        EXPECT_EQ(window.y, 0);
        EXPECT_STREQ(Name(frame.shown), "exact")
            << Describe(frame) << HowItEnded(waited) << "; program output: " << program.Out();
        return window;
    }

    // Asks for the program's end the way sway does on a user's close (signal 0), or sends it a
    // signal, and checks that it exits within a second, cleanly and silently.
    void EndAndExpectCleanExit(Process& program, int signal, const std::string& label) {
        const auto requested = Clock::now();
        if (signal == 0) {
            int status = -1;
            sway->Run({"swaymsg", "[title=\"Bresenham Line\"] kill"}, &status);
            ASSERT_EQ(status, 0) << "swaymsg could not ask for the close";
        } else {
            program.Signal(signal);
        }
        ExpectCleanExit(program, requested, label);
    }

    std::unique_ptr<Sway> sway;
    Clock::time_point started;
};
