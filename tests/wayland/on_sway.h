// SPDX-License-Identifier: Zlib
#pragma once

// The fixture of the tests that run the real program on a compositor of the test's own (sway,
// headless): OnDesktop on a Sway, with sway's tree at hand. Included by the Wayland tests' sources,
// whose target defines BRESENHAM_LINE, SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/wayland/waysession.h"

// The real program as a client of the test's own compositor.
class OnSway : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<Sway>(WithXwayland(), Output());
        sway = made.get();
        return made;
    }

    virtual bool WithXwayland() const { return false; }
    virtual SwayOutput Output() const { return {}; }

    // Waits until the compositor shows the window at 0,0 (moved back there where sway shows it
    // elsewhere), 640 x 480, with exactly the demo's frame (OnDesktop::WaitForFrame), and gives it
    // as sway's tree has it.
    Toplevel WaitForWindow(Process& program) {
        const SeenFrame seen = WaitForFrame(program);
        EXPECT_EQ(seen.window.content.x, 0);
        EXPECT_EQ(seen.window.content.y, 0);
        return FindToplevel(*sway);
    }

    Sway* sway = nullptr;  // the desktop, as what it is
};
