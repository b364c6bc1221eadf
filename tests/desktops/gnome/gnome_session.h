// SPDX-License-Identifier: Zlib
#pragma once

// What the GNOME window tests share: a shell of their own (gnome-shell on its headless backend,
// with a system bus and a session bus of its own), asked through D-Bus what it shows, and the
// pictures of its screenshots.

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/process.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/scaled_frame.h"

// What the shell reports of a process's window, in the screen's pixels.
struct ShellWindow {
    bool found = false;
    int clientType = -1;  // 0 for a Wayland client, 1 for an X one
    Rect frame;           // the window with what the client draws around it, title bar included
    Rect content;         // what the program draws: a Wayland client's own surface, an X window
    double scale = 0;     // of the monitor it is on
    bool focused = false;
    std::string title;
};

// gnome-shell on its headless backend with one virtual monitor (WIDTHxHEIGHT), in a runtime folder
// of its own with settings of its own: the tests' extension enabled (extension/), no
// notification banners. Its system bus and session bus are dbus-daemons of its own. withX11, the
// shell also runs Xwayland, where it can. Stopping it stops the shell by its pid, then what it and
// its buses started, then the buses.
class GnomeShell : public Desktop {
public:
    // prefix, where not empty, is where a program was installed outside /usr: its share/ comes
    // first among the session's data folders (XDG_DATA_DIRS), where the shell finds desktop
    // entries and icons, and its bin/ first on the session's PATH, where the shell looks for the
    // program an entry starts (it lists no entry whose program is not found there).
    explicit GnomeShell(const std::string& monitor = "1024x768", bool withX11 = false,
                        const std::string& prefix = "");
    ~GnomeShell() override;
    GnomeShell(const GnomeShell&) = delete;
    GnomeShell& operator=(const GnomeShell&) = delete;

    std::string Name() const override { return "GNOME's shell"; }
    std::string Error() const override { return error; }
    // What a client of this shell has in its environment, as entries for Process: the session's
    // own runtime folder, buses and settings, the Wayland display and the X display, or "DISPLAY"
    // to remove it.
    std::vector<std::string> ClientEnv() const override;
    // The process's window as WindowOf reports it.
    PlacedWindow Find(const Process& program) override;
    // The shell's Screenshot of the area.
    Picture Capture(const Rect& area) override { return Screenshot(area); }
    // The shell's own close of the window, as its window menu and Alt+F4 ask for it (the tests'
    // extension calls it); tells whether the shell had such a window.
    bool Close(const Process& program, const PlacedWindow& window) override;
    // The user's input over the window with the shell's own pointer and keyboard (the tests'
    // extension's virtual devices), the keys once the shell has given the window the focus.
    bool PlayInput(const PlacedWindow& window, std::string& why) override;
    // The close button of the title bar above the content (libdecor's, drawn by SDL, under
    // wayland; mutter's under x11), found on the shell's screenshot and clicked with its pointer.
    bool ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                          std::string& why) override;
    // mutter offers the FIFO presentation protocol from GNOME 48 on.
    bool OffersFifo() override { return GNOME_SHELL_MAJOR >= 48; }
    // Asked for an X display beside the Wayland one: where the shell runs no Xwayland, its words.
    std::string Lacks() const override;

    // Runs a command as a client of the shell and gives its standard output; status as for Process,
    // -1 when it did not end within 10 s.
    std::string Run(const std::vector<std::string>& argv, int* status = nullptr) const;

    // Evaluates JavaScript in the shell (its Eval D-Bus method) and gives the result as JSON text;
    // ok tells whether the shell answered and the code ran.
    std::string Eval(const std::string& code, bool* ok = nullptr) const;

    ShellWindow WindowOf(pid_t pid) const;

    // The shell's screenshot of a rectangle of the stage, in the stage's own pixels (the screen's).
    Picture Screenshot(const Rect& area) const;

    // Sets the monitor's scale (gdctl); tells whether the shell then reports it. The shell's stage
    // then measures either the screen's pixels (mutter's physical layout, GNOME 48's default) or
    // the desktop's units (its logical layout, GNOME 50's).
    bool SetScale(int factor);

    // The pointer to (x, y) of the screen; its primary button pressed or released; a key, by its
    // Linux input code, pressed and released. Each tells whether the shell took it.
    bool Move(int x, int y) const;
    bool Button(bool pressed) const;
    bool Key(unsigned code) const;

    // The shell's standard error so far.
    std::string Log() const { return shell->Err(); }

    // Ends the shell (SIGTERM) under its clients, as when the session's compositor goes away.
    bool EndDisplay() override;

    // Stops the shell and all it started, and gives those of them that were still there after a
    // SIGTERM and needed a SIGKILL, as "PID NAME" entries.
    std::vector<std::string> Stop() override;

    std::string error;         // why the shell is not ready; empty once it is
    std::string x11Error;      // with x11: the shell's word on why it has no X display, or empty
    std::string x11Display;    // with x11: the X display the shell hands its clients, else empty
    std::string x11Authority;  // with x11: the file of Xwayland's cookie, where it asks for one

private:
    bool Play(const PlacedWindow& window, bool keys, std::string& why);
    std::vector<std::string> SessionEnv() const;
    // A variable of the shell's own environment, as it hands it to its clients; empty where unset.
    std::string ShellEnv(const std::string& name) const;

    RuntimeFolder runtime;  // dropped after the processes, which are stopped first
    std::string prefix;
    std::unique_ptr<Process> systemBus;
    std::unique_ptr<Process> sessionBus;
    std::unique_ptr<Process> shell;
    std::set<pid_t> startedByShell;  // what it had started when EndDisplay ended it
    bool x11 = false;                // asked to run Xwayland
    int monitorWidth = 0;            // in the screen's pixels
    int monitorHeight = 0;
    int scale = 1;           // of the monitor
    int pixelsPerStage = 1;  // screen pixels in one unit of the stage's coordinates
    mutable int shots = 0;   // screenshots taken, for their file names
};
