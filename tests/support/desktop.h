// SPDX-License-Identifier: Zlib
#pragma once

// A place the program's window can be shown: an X server of the test's own (Xvfb, with or without
// a window manager: openbox, KWin, xfwm4), a Wayland compositor (sway), GNOME's shell, KWin on
// Wayland, Wine on an X server. Each is one
// implementation of Desktop; OnDesktop (tests/support/on_desktop.h) runs the real program on any
// of them, waits for its frame, ends it and checks its clean exit.

#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scaled_frame.h"

// How long the program may take on a desktop, on the clock. The start's bound only catches a hang,
// far from what a loaded machine shows. A close ends within kCloseTimeout seconds of its request on
// a machine that is not crowded; past that it is measured against the bare-SDL baseline's, closed
// the same way on the same desktop (OnDesktop::EndAndExpectCleanExit), and it has hung after
// kCloseHangTimeout.
constexpr double kStartTimeout = 30;  // seconds from its start until the window shows the frame
constexpr double kCloseTimeout = 1;   // seconds from a close request or a signal to its end
constexpr double kCloseHangTimeout = 10;

// Screen pixels [x, x + width) x [y, y + height).
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a desktop shows the program's window, in screen pixels.
struct PlacedWindow {
    bool found = false;
    unsigned long id = 0;  // the desktop's own name for it: an X window, sway's container id
    Rect content;          // what the program draws
    Rect frame;            // with what is drawn around it (a title bar); == content where nothing
    double scale = 1;      // screen pixels per desktop unit on its output
    int unitsWidth = 0;    // the content's size in the desktop's units (== content at scale 1)
    int unitsHeight = 0;
    // Where found is false but the program's window is shown (found by its process, or as the only
    // new client window) under a title other than the program's: that title.
    std::optional<std::string> otherTitle;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // For messages: "Xvfb", "openbox on Xvfb", "sway", "GNOME's shell", "Wine on Xvfb".
    virtual std::string Name() const = 0;
    // Why it cannot be used; empty once it runs.
    virtual std::string Error() const = 0;
    // What a client of it has in its environment, as entries for Process ("NAME=value" sets,
    // "NAME" alone removes).
    virtual std::vector<std::string> ClientEnv() const = 0;
    // The command that runs a program there: argv itself, or with what runs it put in front (wine,
    // an emulator).
    virtual std::vector<std::string> Command(std::vector<std::string> argv) const { return argv; }
    // Seconds from a program's start until its window may show the frame, and from a close request
    // or a signal until it may end: a desktop that starts programs slowly says so here.
    virtual double StartTimeout() const { return kStartTimeout; }
    virtual double CloseTimeout() const { return kCloseTimeout; }
    // Seconds within which a program there that is asked to end (its window's close, a signal it
    // handles) has ended when all is well: how long a test watches for an ending that must not
    // come.
    virtual double EndingSeconds() const { return 0.5; }

    // The window of that process titled as the program titles it (kWindowTitle), where it is
    // shown; found false while there is none, with otherTitle set where it is shown under another.
    virtual PlacedWindow Find(const Process& program) = 0;
    // What the screen shows in that area, in its own pixels, clipped to the screen; empty with the
    // reason in its error where it could not be read.
    virtual Picture Capture(const Rect& area) = 0;
    // Asks for the window's close the way this desktop does it when its user closes a window;
    // tells whether the request could be made.
    virtual bool Close(const Process& program, const PlacedWindow& window) = 0;
    // Plays a user's input over the window (UserInputOver, tests/support/user_input.h): the
    // pointer across its content, a click there, keys pressed while it has the focus, and the
    // pointer off it. Tells whether the desktop took it all, with why in why where not.
    virtual bool PlayInput(const PlacedWindow& window, std::string& why) {
        (void)window;
        why = Name() + " plays no user's input";
        return false;
    }
    // Clicks the close button of the window's title bar as a user does, where the desktop draws
    // one: finds it on the screen, rests the pointer on it, presses and releases the button. Gives
    // the time of the release, when the request is made, in clicked; false, with why in why, where
    // it could not.
    virtual bool ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                                  std::string& why) {
        (void)window;
        (void)clicked;
        why = Name() + " draws no close button";
        return false;
    }
    // Whether it offers its Wayland clients the FIFO presentation protocol (wp_fifo_manager_v1):
    // where it does, SDL 3 takes wayland first with an X display beside it.
    virtual bool OffersFifo() { return false; }
    // What it was asked for and does not offer here, in its own words (GNOME's shell running no
    // Xwayland in a root without /sys), or empty: a test that needs it skips, saying so.
    virtual std::string Lacks() const { return ""; }
    // Ends the display under its clients (the X server, the compositor) with SIGTERM, as when it
    // goes away while they run; tells whether it could. Stop still ends what is left of it.
    virtual bool EndDisplay() { return false; }
    // Ends what it started, by pid; names what had to be killed after a SIGTERM ("PID NAME").
    virtual std::vector<std::string> Stop() = 0;
};
