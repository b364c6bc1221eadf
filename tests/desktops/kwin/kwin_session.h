// SPDX-License-Identifier: Zlib
#pragma once

// What the KDE window tests share: a KWin of their own (kwin_wayland, nested as a window in a
// headless sway that can be read back), asked what it shows through its own protocols and driven
// through its fake input (tests/kde/kwin_client.cpp).

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/process.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/scaled_frame.h"
#include "tests/desktops/sway/sway_session.h"

// What KWin reports of a window (org_kde_plasma_window), in its logical coordinates: the desktop's
// units.
struct KWinWindow {
    bool found = false;
    pid_t pid = 0;
    Rect frame;   // with the title bar and the outline that KWin's decoration draws
    Rect client;  // what the program draws
    std::string appId;
    std::string title;
};

// How a KWin is started: the scale of its one output, and whether it runs Xwayland for X clients.
struct KWinOptions {
    int scale = 1;
    bool xwayland = false;
};

// kwin_wayland with one output of 1024 x 768 logical units, shown as a window of that size at 0,0
// of a headless sway on the pixman renderer with the same scale, so that every screen pixel of
// KWin's output is one of sway's and grim reads it back as KWin drew it. Its window is tiled in
// sway, which alone sizes it. At a scale, KWin starts on a window of the output's size in pixels
// drawn at sway's scale (--width, --height, --scale; KWin 6.3 then tells its clients that their
// output is unscaled, and its output's scale is set as Plasma's display settings set it,
// kde_output_management_v2); sway's output is then made the output in the desktop's units, and so
// is KWin's window, its clients being told the scale and the size in pixels.
// KWin composites in software (QPainter): it turns OpenGL on only with a DRM device. It has a
// runtime folder of its own, a home of its own, offers its own protocols to every client
// (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), and shows a desktop window of kDesktopColour, against
// which every edge of a window shows. It needs no D-Bus: without one it goes on without global
// shortcuts' service. Stopping it stops KWin by its pid, then what it started, then sway.
class KWin : public Desktop {
public:
    explicit KWin(const KWinOptions& options = {});
    ~KWin() override;
    KWin(const KWin&) = delete;
    KWin& operator=(const KWin&) = delete;

    std::string Name() const override;
    std::string Error() const override { return error; }
    // The runtime folder, KWin's Wayland display, and the X display of its Xwayland, or "DISPLAY"
    // to remove it.
    std::vector<std::string> ClientEnv() const override;
    // From KWin's report of the process's window, in screen pixels.
    PlacedWindow Find(const Process& program) override;
    Picture Capture(const Rect& area) override;
    // The close that Plasma's task bar asks for: KWin's window management closes the process's
    // window titled kWindowTitle.
    bool Close(const Process& program, const PlacedWindow& window) override;
    // Through KWin's fake input: the user's input over the content, the pointer left on the
    // desktop; and a click on the close button that Breeze's title bar shows at its right end,
    // found in a capture of the bar (FindCloseButton).
    bool PlayInput(const PlacedWindow& window, std::string& why) override;
    bool ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                          std::string& why) override;
    // From the globals KWin offers.
    bool OffersFifo() override;
    // KWin ended with SIGTERM, its Xwayland going with it; sway, its host, stays for Stop.
    bool EndDisplay() override;
    std::vector<std::string> Stop() override;

    // KWin's own report of the process's window titled kWindowTitle; where it has one titled
    // otherwise, that one, not found.
    KWinWindow Report(pid_t pid) const;
    // Plays kwin_client's actions through KWin's fake input ("move:X,Y" in screen pixels here, the
    // others as kwin_client reads them); gives what went wrong, or "" once KWin took them all.
    std::string Play(const std::vector<std::string>& actions) const;
    // The names of the globals KWin offers, a line each after a line end, each followed by its
    // version.
    std::string Globals() const;

    static constexpr uint32_t kDesktopColour = 0x2060C0;

    const int scale;
    std::string version;     // kwin_wayland's, as "6.3.6"
    std::string note;        // how kwin_wayland had to be run here, or empty
    std::string x11Display;  // with Xwayland, the X display KWin hands its clients, else empty

private:
    // Runs kwin_client with these arguments as a client of KWin and gives its standard output;
    // status as for Process, -1 when it did not end within 10 s.
    std::string Client(const std::vector<std::string>& args, int* status = nullptr) const;
    // kwin_client's environment: a client's, with no leak check where it is sanitized (it leaves
    // its few objects to the end of the process).
    std::vector<std::string> ClientToolEnv() const;
    // Waits until sway shows KWin's window at "X Y WIDTH HEIGHT" in its units and KWin tells its
    // clients that their output is "WIDTHxHEIGHT SCALE", as in one of the states given; gives that
    // state's index, or -1 after saying in error what it is instead.
    int Shows(const std::vector<std::pair<std::string, std::string> >& states);
    // Once sway shows KWin's window, tiles it (sway's rule floats every window), so that sway
    // alone decides its size; else says why not in error.
    bool Tiled();
    // Shows the desktop window; else says why not in error.
    void StartBackground();

    std::string error;
    std::unique_ptr<Sway> host;  // stopped last
    RuntimeFolder runtime;       // dropped after KWin, which is stopped first
    std::unique_ptr<Process> kwin;
    std::unique_ptr<Process> background;
    std::set<pid_t> startedByKWin;  // what KWin had started when its display was ended
};
