// SPDX-License-Identifier: Zlib
#pragma once

// What the window tests and the whole-program benchmark share: an X server of their own (Xvfb),
// and a look at the program's window through Xlib.

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "tests/support/process.h"

// An Xvfb of its own on a free display, 1024 x 768 at 24 bits, no window manager, and a
// connection to it that ignores X errors (windows come and go while they are looked at).
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Closes the connection and ends the server.
    void Stop();

    std::string display;   // ":N"
    Display* x = nullptr;  // null when the server did not start

private:
    pid_t pid = -1;
};

// The viewable window with this title, wherever it is in the tree of windows; None if there is
// none.
Window FindWindow(Display* x, const char* title);

// What the X server shows of the viewable top-level window titled "Bresenham Line".
struct Frame {
    Window window = 0;  // None when there is no such window
    int width = 0;
    int height = 0;
    int wrong = -1;     // pixels that differ from the demo's frame; -1 when none could be read
    std::string first;  // the first few of them
    int lit = 0;        // pixels that are not black
};

// Reads the window back from the X server and compares all of its pixels with the demo's frame:
// white at (x, x / 3) for x = 0 to 30, black everywhere else. The window is looked up anew on each
// call: SDL may re-create it while it sets up a renderer.
Frame ReadFrame(Display* x);

// Says what is wrong with a frame, for a failure message.
std::string Describe(const Frame& frame);

// Whether the window shows something the program drew, right or wrong: its whole size read back,
// three quarters of its pixels or more as the frame has them (the black is there) and some pixel
// lit. A window not drawn yet is black all over, or shows what lies beneath it.
bool Drawn(const Frame& frame);

// Sends the close request that a window manager sends when the user clicks the close button.
void RequestClose(Display* x, Window window);

// A desktop on the server: the window manager openbox and, if asked for, the compositing manager
// xcompmgr, which keeps each window's picture while it is covered or moved. Both end with it.
class Desktop {
public:
    Desktop(const XServer& server, bool compositor);

    bool ready = false;  // the window manager, and the compositor if asked for, run the screen

    // For a failure message: whether each still runs, and what they printed.
    std::string State();

private:
    std::unique_ptr<Process> windowManager;
    std::unique_ptr<Process> compositor;
};

// Asks the window manager, as a task bar or pager does (EWMH), to make the window the active one,
// bringing it back if it was minimised, to move its frame to (x, y) on the root, or to close it.
void AskToActivate(Display* x, Window window);
void AskToMove(Display* x, Window window, int rootX, int rootY);
void AskToClose(Display* x, Window window);

// Where the window's top-left corner is on the root window.
void RootPosition(Display* x, Window window, int& rootX, int& rootY);
