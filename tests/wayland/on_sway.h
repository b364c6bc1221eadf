// SPDX-License-Identifier: Zlib
#pragma once

// The fixture of the tests that run the real program on a compositor of the test's own (sway,
// headless): OnDesktop on a Sway, with sway's tree at hand; and sway's rows of the scenarios every
// desktop shares. Included by the Wayland tests' sources, whose target defines BRESENHAM_LINE,
// SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/wayland/compositor_rows.h"
#include "tests/desktops/sway/sway_session.h"

// At a fractional scale sway blends the window's last screen row or column with the desktop
// beneath, even where the window's size in screen pixels is whole (seen with SDL 2 at 1.25x: 800 x
// 600, its last row up to 47 of 255 in a channel).
const Allowance kSwayBlendsEdges{0, true};

// sway's output at a scale: 1024 x 768 of its units.
inline SwayOutput SwayOutputAt(double scale) {
    return {static_cast<int>(1024 * scale), static_cast<int>(768 * scale), scale, ""};
}

// sway's rows (CompositorRows): it draws no title bar; at 2x its own filter takes the nearest
// pixel, so the frame shows exactly whichever way SDL draws it. And a user's setting at 2x: SDL 3's
// own one to one turned off (SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY=0), the window at the desktop's
// size with every SDL.
inline std::vector<DesktopRow> SwayRows() {
    const MakeCompositor make = [](bool xwayland, double scale) {
        return std::make_unique<Sway>(xwayland, SwayOutputAt(scale), true);
    };
    std::vector<DesktopRow> rows =
        CompositorRows(make, false, {Shown::kExact, Shown::kExact, kSwayBlendsEdges});
    CompositorDriver off = CompositorDrivers().front();
    off.env.emplace_back("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY=0");
    DesktopRow row =
        ScaledTwiceRow(make, off, false, {Shown::kExact, std::nullopt, kSwayBlendsEdges});
    row.name += "_ScaleToDisplayOff";
    rows.push_back(row);
    return rows;
}

// The real program as a client of the test's own compositor.
class OnSway : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<Sway>(WithXwayland(), Output(), true);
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
