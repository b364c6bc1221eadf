// SPDX-License-Identifier: Zlib
#pragma once

// What the window tests and the whole-program benchmark share: an X server of their own (Xvfb), as
// a desktop with or without a window manager, and Xlib's requests to the program's window.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/desktop.h"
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

// The title of a viewable window that the process says it made (its _NET_WM_PID), where it shows
// one.
std::optional<std::string> TitleOfWindowOf(Display* x, pid_t pid);

// Sends the close request that a window manager sends when the user clicks the close button.
void RequestClose(Display* x, Window window);

// Which window manager runs on an XvfbDesktop: none, openbox, or openbox with the compositing
// manager xcompmgr, which keeps each window's picture while it is covered or moved; or a desktop's
// own, each on a session bus of its own (xfwm4 does not start without one): Plasma's KWin
// (kwin_x11) with its compositor off, or Xfce's xfwm4, which composites itself.
enum class WindowManager { kNone, kOpenbox, kOpenboxAndCompositor, kKWin, kXfwm };

// An X server of the test's own as a desktop, with the window manager asked for. Without one the
// window lies on the root as the program made it; with one, in the frame the window manager gives
// it. Its programs run behind the launcher of a cross build (an emulator), where there is one.
class XvfbDesktop : public Desktop {
public:
    explicit XvfbDesktop(WindowManager manager = WindowManager::kNone);

    std::string Name() const override;
    std::string Error() const override { return error; }
    std::vector<std::string> ClientEnv() const override;
    std::vector<std::string> Command(std::vector<std::string> argv) const override;
    // Under the emulator, which Command puts in front, the bounds that catch a hang are longer.
    double StartTimeout() const override { return HangBound(kStartTimeout); }
    double CloseTimeout() const override { return HangBound(kCloseTimeout); }
    // The viewable window with that title, whichever program made it: a test runs one at a time.
    PlacedWindow Find(const Process& program) override;
    // The root window's pixels there: what the screen shows, composited where a compositor runs.
    Picture Capture(const Rect& area) override;
    // The close request that a window manager sends when the user clicks the close button.
    bool Close(const Process& program, const PlacedWindow& window) override;
    std::vector<std::string> Stop() override;

    // The user's input through XTest, in the root window's pixels.
    bool PlayInput(const PlacedWindow& window, std::string& why) override;
    // The close button that the window manager's title bar shows, found in a capture
    // (FindCloseButton) and clicked through XTest.
    bool ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                          std::string& why) override;

    // A click of the first pointer button at (rootX, rootY), through XTest; the time of its end.
    Clock::time_point Click(int rootX, int rootY);
    // Ends the X server under its clients; Stop still ends what the window manager started, where
    // it outlives the server.
    bool EndDisplay() override;

    XServer& Server() { return server; }
    Display* X() const { return server.x; }
    // For a failure message: whether the window manager and compositor still run, and what they
    // printed.
    std::string State();

private:
    XServer server;
    WindowManager manager;
    std::unique_ptr<TemporaryFolder> home;  // a desktop's own settings, caches and runtime folder
    std::unique_ptr<Process> windowManager;
    std::set<pid_t> helpers;  // what the window manager's session started, seen before its end
    std::unique_ptr<Process> compositor;
    std::string error;
};

// Asks the window manager, as a task bar or pager does (EWMH), to make the window the active one,
// bringing it back if it was minimised, to move its frame to (x, y) on the root, or to close it.
void AskToActivate(Display* x, Window window);
void AskToMove(Display* x, Window window, int rootX, int rootY);
void AskToClose(Display* x, Window window);

// Where the window's top-left corner is on the root window.
void RootPosition(Display* x, Window window, int& rootX, int& rootY);
