// SPDX-License-Identifier: Zlib
#pragma once

// labwc, the Raspberry Pi's desktop, as a desktop of the test's own: on its headless backend, with
// a configuration of its own, looked at through grim and the foreign-toplevel protocol (wlrctl),
// and driven through the tests' virtual pointer and keyboard (wayland_input).

#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/process.h"
#include "tests/support/scaled_frame.h"
#include "tests/desktops/wlroots/headless_compositor.h"

// labwc, headless as HeadlessCompositor starts it, whose configuration folder is the test's own
// (rc.xml: every window's frame moved to 0,0; labwc's own theme and title bar) so that nothing of a
// user's ~/.config reaches it; its one output set with wlr-randr to 1024 x 768 of its units at a
// scale (2048 x 1536 pixels at 2), the tests' virtual pointer and keyboard made
// (HeadlessCompositor). With xwayland its clients also get the display of its Xwayland, which labwc
// starts for the first X client.
class Labwc : public HeadlessCompositor {
public:
    explicit Labwc(bool xwayland, double scale = 1);

    std::string Name() const override { return "labwc"; }
    // A toplevel titled "Bresenham Line" in labwc's list, placed where its frame shows at the
    // output's top-left corner in a capture of the output (labwc tells no window's place).
    PlacedWindow Find(const Process& program) override;
    // grim's capture of the area.
    Picture Capture(const Rect& area) override;
    // What a task bar does on its user's close: asks labwc, through the foreign-toplevel protocol,
    // to close the window, which labwc asks of its client.
    bool Close(const Process& program, const PlacedWindow& window) override;

    // The app id of the toplevel titled "Bresenham Line" (an X window's class), or "" where there
    // is none.
    std::string AppId() const;
    // Finds the close button of labwc's title bar above the window in a capture (FindCloseButton)
    // and clicks it with the virtual pointer.
    bool ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                          std::string& why) override;

    double scale = 1;     // the output's pixels per unit
    std::string version;  // as labwc --version prints it: "labwc 0.8.3"
};

// Where labwc shows a window's frame whose top-left corner is at the output's, in a picture of the
// output: the frame as far as its left border reaches down and its bottom border across, the
// border's width as the bottom border is high, and the content below the title bar's colour, in the
// output's pixels at its scale. found false where column 0 shows no border.
PlacedWindow FrameAtOrigin(const Picture& output, double scale);
