// SPDX-License-Identifier: Zlib
#pragma once

// GNOME's shell as rows of the scenarios every desktop shares (tests/support/each_desktop.h), which
// the GNOME room's own tests run over too. GNOME_NO_SCALING comes with the shell's library
// (tests/desktops/gnome/CMakeLists.txt), where the shell is found.

#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/gnome/gnome_session.h"
#include "tests/support/each_desktop.h"
#include "tests/support/sdl_in_use.h"

// The shell's linear filter at a whole scale leaves more than half of white in each line pixel's
// square (a bilinear filter at 2x leaves 9/16 of white in every screen pixel of it; the shell's
// dimmest was 159 of 255) and spreads the line by one screen pixel around the squares, no more:
// tighter than what a blurred frame may show, which leaves room for a filter at a fraction.
constexpr int kShellLineAtLeast = 128;  // of 255, in the line pixel's brightest screen pixel
constexpr int kShellReach = 1;          // screen pixels from the line's squares

// Blurred as the shell blurs the frame at a whole scale.
inline bool ResampledByTheShell(const FrameOnScreen& frame) {
    return frame.shown == Shown::kBlurred && frame.dimmestLine >= kShellLineAtLeast &&
           frame.reach <= kShellReach;
}

// The line pixels of the content's first screen row that the lower edge of libdecor's title bar,
// drawn at 2x by its gtk plugin, shades under SDL 3 at scale 2: the line's first three lie there
// (without the plugin they are white).
constexpr int kDimmedByTheBarAtTwice = 3;

// How each SDL's window shows on a monitor at scale 2 (a laptop at 200 %), the program asking for
// no high-density drawing. SDL 2 makes a 640 x 480 window of the desktop's units, drawn at 640 x
// 480 pixels, which the shell scales to 1280 x 960 screen pixels with a linear filter: the line is
// blurred, by the shell, where sway shows crisp 2 x 2 blocks. SDL 3 under sdl2-compat makes it
// 320 x 240 units, drawn at 640 x 480 screen pixels and shown one to one: crisp, but half as
// large, and shaded in its first screen row by the title bar (kDimmedByTheBarAtTwice).
inline FrameExpected FrameAtTwice(const SdlProbe&) {
    FrameExpected expected;
    expected.allowance.dimmedRows = 1;
    if (TheSdl().onSdl3) {
        expected.unitsWidth = kFrameWidth / 2;
        expected.unitsHeight = kFrameHeight / 2;
        expected.shows = [](const FrameOnScreen& frame) {
            return frame.shown == Shown::kExact && frame.dimmed == kDimmedByTheBarAtTwice;
        };
        expected.wanted = "shown one to one, every pixel exact but " +
                          std::to_string(kDimmedByTheBarAtTwice) +
                          " line pixels of its first screen row, dimmed by the title bar";
        return expected;
    }
    expected.shows = [](const FrameOnScreen& frame) {
        return ResampledByTheShell(frame) && frame.dimmed == 0;
    };
    expected.wanted = "blurred as the shell blurs it on 2 x 2 blocks (each line pixel at " +
                      std::to_string(kShellLineAtLeast) + " of 255 or more, nothing lit beyond " +
                      std::to_string(kShellReach) + " screen pixel of the line)";
    return expected;
}

// The shell with its Wayland display alone, or its Xwayland beside it, on a monitor of 1024 x 768
// screen pixels; scaled, on one of 2048 x 1536 set to scale 2 once the shell is up (a desktop of
// 1024 x 768 units).
inline std::unique_ptr<Desktop> MakeGnomeShell(bool withX11, int scale = 1) {
    auto shell = std::make_unique<GnomeShell>(scale == 2 ? "2048x1536" : "1024x768", withX11);
    if (scale != 1 && shell->error.empty() && !shell->SetScale(scale)) {
        shell->error = "the shell's monitor could not be set to scale " + std::to_string(scale);
    }
    return shell;
}

// The rows: the Wayland display alone, as on GNOME with no X client running, where SDL draws the
// title bar (libdecor's plugin); both displays, as on a GNOME session, where SDL 2 takes x11 (and
// the shell draws the bar) and SDL 3 takes wayland where the shell offers FIFO; x11 named, through
// the shell's Xwayland; and the Wayland display at 2x, where the monitor's scale can be set
// (GNOME_NO_SCALING says why not).
inline std::vector<DesktopRow> GnomeRows() {
    DesktopRow wayland;
    wayland.name = "Wayland";
    wayland.make = [] { return MakeGnomeShell(false); };
    wayland.driver = {"wayland", "wayland", "wayland"};
    wayland.closeButton = true;
    wayland.displayGone = true;

    DesktopRow both = wayland;
    both.name = "BothDisplays";
    both.make = [] { return MakeGnomeShell(true); };
    both.driver = {"x11", "x11", "wayland"};

    DesktopRow xwayland = both;
    xwayland.name = "Xwayland";
    xwayland.env = {"SDL_VIDEODRIVER=x11"};
    xwayland.driver = {"x11", "x11", "x11"};
    xwayland.input = false;
    xwayland.endings = false;

    DesktopRow scaled = wayland;
    scaled.name = "ScaledTwice";
    scaled.make = [] { return MakeGnomeShell(false, 2); };
    scaled.frame = FrameAtTwice;
    scaled.input = false;
    scaled.endings = false;
    scaled.displayGone = false;
    scaled.notRun = GNOME_NO_SCALING;
    return {wayland, both, xwayland, scaled};
}
