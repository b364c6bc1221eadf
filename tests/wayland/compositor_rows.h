// SPDX-License-Identifier: Zlib
#pragma once

// The rows of the scenarios every desktop shares (tests/support/each_desktop.h) on a wlroots
// compositor of the tests' own (sway, labwc): each way a program is started there, at scale 1 and
// on an output scaled twice. Included by the sway and labwc rooms' sources.

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/each_desktop.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/text.h"

// How the program is started on a compositor and which video driver SDL takes for it. SDL 2 takes
// x11 wherever an X display is given; SDL 3, and the SDL2 API on it, takes wayland first, but only
// where the compositor offers the FIFO presentation protocol (wp_fifo_manager_v1), otherwise x11
// through Xwayland.
struct CompositorDriver {
    const char* name;  // a test name
    bool xwayland;     // DISPLAY (the compositor's Xwayland) given beside WAYLAND_DISPLAY
    std::vector<std::string> env;  // the driver named, or none
    DriverTaken driver;
    bool displayGone;  // the compositor ended under it: SDL's own drivers, not SDL's choice
};

inline const std::vector<CompositorDriver>& CompositorDrivers() {
    static const std::vector<CompositorDriver> rows{
        {"wayland", false, {"SDL_VIDEODRIVER=wayland"}, {"wayland", "wayland", "wayland"}, true},
        {"x11_through_Xwayland", true, {"SDL_VIDEODRIVER=x11"}, {"x11", "x11", "x11"}, true},
        {"BothDisplays", true, {}, {"x11", "x11", "wayland"}, false}};
    return rows;
}

// What the SDL in use does on a scaled output with a window that does not ask for high density:
// SDL 2, and any SDL on X11, leaves the scaling of its 640 x 480 pixels to the desktop; SDL 3 on
// Wayland with SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on (as sdl2-compat sets it) makes the window one
// to one with the screen's pixels. Either way SDL draws the frame's own 640 x 480 pixels. Tells
// whether the window is one to one for the driver SDL took (probe), saying which it follows, and
// checks what SDL draws.
inline bool OneToOne(const SdlProbe& probe) {
    EXPECT_EQ(Size(probe.drawWidth, probe.drawHeight), Size(kFrameWidth, kFrameHeight))
        << TheSdl().description << " draws the window at a size of its own";
    const bool oneToOne = DrawsOneToOne(probe);
    std::cout << "[ follows  ] " << TheSdl().description << " on " << probe.videoDriver << ": "
              << (oneToOne ? "the window one to one with the screen's pixels "
                             "(SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on)"
                           : "the desktop scales the window")
              << std::endl;
    return oneToOne;
}

// How the frame shows on an output scaled twice: at the desktop's size, or one to one, 320 x 240
// of the desktop's units.
struct ShownScaledTwice {
    Shown desktopScaled;
    // Where the row is there to rule out a window one to one (a user's setting that makes every
    // SDL leave the scaling to the desktop), none: it is expected at the desktop's size.
    std::optional<Shown> oneToOne;
    Allowance allowance;  // what the compositor may do to the window's pixels
};

// The frame expected on the output scaled twice for the driver SDL took (probe).
inline FrameExpected ScaledTwiceFrame(const SdlProbe& probe, const ShownScaledTwice& how) {
    const bool oneToOne = OneToOne(probe) && how.oneToOne;
    FrameExpected expected;
    expected.unitsWidth = oneToOne ? kFrameWidth / 2 : kFrameWidth;
    expected.unitsHeight = oneToOne ? kFrameHeight / 2 : kFrameHeight;
    expected.allowance = how.allowance;
    const Shown shown = oneToOne ? *how.oneToOne : how.desktopScaled;
    expected.shows = [shown](const FrameOnScreen& frame) { return frame.shown == shown; };
    expected.wanted = Name(shown);
    return expected;
}

// The compositor made anew for a row: with its Xwayland or without, its output at a scale.
using MakeCompositor = std::function<std::unique_ptr<Desktop>(bool xwayland, double scale)>;

// A row of the compositor at 2x for a driver, shown as how says; the close button's ending alone
// where it draws one, else closed the desktop's way.
inline DesktopRow ScaledTwiceRow(const MakeCompositor& make, const CompositorDriver& driver,
                                 bool closeButton, const ShownScaledTwice& how) {
    DesktopRow row;
    row.name = std::string("2x_") + driver.name;
    row.make = [make, xwayland = driver.xwayland] { return make(xwayland, 2); };
    row.env = driver.env;
    row.driver = driver.driver;
    row.frame = [how](const SdlProbe& probe) { return ScaledTwiceFrame(probe, how); };
    row.closeButton = closeButton;
    row.input = false;
    row.endings = false;
    return row;
}

// The compositor's rows: each driver at scale 1 with every scenario (the display gone where
// displayGone), then each at 2x.
inline std::vector<DesktopRow> CompositorRows(const MakeCompositor& make, bool closeButton,
                                              const ShownScaledTwice& twice) {
    std::vector<DesktopRow> rows;
    for (const CompositorDriver& driver : CompositorDrivers()) {
        DesktopRow row;
        row.name = driver.name;
        row.make = [make, xwayland = driver.xwayland] { return make(xwayland, 1); };
        row.env = driver.env;
        row.driver = driver.driver;
        row.closeButton = closeButton;
        row.displayGone = driver.displayGone;
        rows.push_back(row);
    }
    for (const CompositorDriver& driver : CompositorDrivers()) {
        rows.push_back(ScaledTwiceRow(make, driver, closeButton, twice));
    }
    return rows;
}
