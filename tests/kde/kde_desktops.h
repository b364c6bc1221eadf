// SPDX-License-Identifier: Zlib
#pragma once

// KDE Plasma's compositor as rows of the scenarios every desktop shares
// (tests/support/each_desktop.h), which the KDE room's own tests run on too. Included by sources
// of the kde_tests target.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/kwin/kwin_session.h"
#include "tests/support/each_desktop.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/text.h"

// A KWin made as options say, saying how it had to be run here.
inline std::unique_ptr<Desktop> MakeKWin(const KWinOptions& options) {
    auto kwin = std::make_unique<KWin>(options);
    if (!kwin->note.empty()) std::cout << "[ note ] " << kwin->note << std::endl;
    return kwin;
}

// The frame shows exact in every row: at 2x KWin scales a window that SDL leaves to the desktop
// (SDL 2; any SDL on X11) to exact 2 x 2 squares, 640 x 480 units; one that SDL makes one to one
// with the screen's pixels (SDL 3 on Wayland with SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on, as
// sdl2-compat sets it) it shows as it is, 640 x 480 pixels in fewer units.
inline FrameExpected KWinFrame(const SdlProbe& probe, int scale) {
    FrameExpected expected;
    if (DrawsOneToOne(probe)) {
        expected.unitsWidth = kFrameWidth / scale;
        expected.unitsHeight = kFrameHeight / scale;
    }
    if (scale != 1) {
        std::cout << "[ note ] at scale " << scale << " the window is expected at "
                  << Size(expected.unitsWidth, expected.unitsHeight) << " units ("
                  << TheSdl().description << ", " << probe.videoDriver << " driver"
                  << (probe.scaleToDisplay ? ", scaled to the display" : "") << ")" << std::endl;
    }
    return expected;
}

// KWin on Wayland alone, with its Xwayland (both displays set, no driver named: SDL 2 takes x11
// whenever an X display is there, SDL 3 wayland where KWin offers the FIFO presentation protocol,
// else x11), at 2x, and its Xwayland's X display with the x11 driver named. Every row draws
// Breeze's title bar; its close button is clicked on the rows whose title bar the room reads. The
// display that goes away is KWin, under the wayland driver and under the x11 driver through its
// Xwayland, which ends with it.
inline std::vector<DesktopRow> KdeRows() {
    struct Kde {
        const char* name;
        KWinOptions options;
        std::vector<std::string> env;
        DriverTaken driver;
        bool titleBarRead;  // the close button clicked, the input played, the room's tests run
        bool endings;       // every ending, not only the close button's
        bool displayGone;
    };
    const Kde kdes[] = {
        {"Wayland", {1, false}, {}, {"wayland", "wayland", "wayland"}, true, true, true},
        {"BothDisplays", {1, true}, {}, {"x11", "x11", "wayland"}, true, false, false},
        {"Scaled2x", {2, false}, {}, {"wayland", "wayland", "wayland"}, true, false, false},
        {"X11ThroughXwayland",
         {1, true},
         {"SDL_VIDEODRIVER=x11"},
         {"x11", "x11", "x11"},
         false,
         false,
         true},
    };
    std::vector<DesktopRow> rows;
    for (const Kde& kde : kdes) {
        DesktopRow row;
        row.name = kde.name;
        const KWinOptions options = kde.options;
        row.make = [options] { return MakeKWin(options); };
        row.env = kde.env;
        row.driver = kde.driver;
        row.frame = [options](const SdlProbe& probe) { return KWinFrame(probe, options.scale); };
        row.closeButton = kde.titleBarRead;
        row.input = kde.titleBarRead;
        row.endings = kde.endings;
        row.displayGone = kde.displayGone;
        rows.push_back(row);
    }
    return rows;
}
