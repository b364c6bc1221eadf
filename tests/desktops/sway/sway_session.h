// SPDX-License-Identifier: Zlib
#pragma once

// sway on its headless backend as a desktop of the test's own, and a look at the program's window
// through sway's IPC and grim.

#include <optional>
#include <string>

#include "tests/desktops/wlroots/headless_compositor.h"
#include "tests/support/desktop.h"
#include "tests/support/process.h"
#include "tests/support/scaled_frame.h"

// The one output of a Sway: its mode in pixels, the scale of the desktop on it, and how sway
// scales a window drawn for a lower density than the output's ("" for sway's own choice, nearest
// at a whole scale and linear elsewhere; or "linear" or "nearest").
struct SwayOutput {
    int width = 1024;
    int height = 768;
    double scale = 1;
    std::string scaleFilter;
};

// sway with one output (1024 x 768 unless told) on a magenta background, no borders and every
// window floating at 0,0. With xwayland it also runs Xwayland, whose display then goes to the
// clients. With devices it has the tests' virtual pointer and keyboard, as a desktop of the tests
// has; a sway that only hosts another compositor (KWin, nested) goes without.
class Sway : public HeadlessCompositor {
public:
    explicit Sway(bool xwayland = false, const SwayOutput& output = {}, bool devices = false);

    std::string Name() const override { return "sway"; }
    // And sway's IPC socket.
    std::vector<std::string> ClientEnv() const override;
    // The window as FindToplevelAtOrigin finds it, in the output's pixels.
    PlacedWindow Find(const Process& program) override;
    // grim's capture, of the area alone where the output is not scaled, else of the whole output.
    Picture Capture(const Rect& area) override;
    // What sway does on a user's close: it asks the client to close the window.
    bool Close(const Process& program, const PlacedWindow& window) override;

    SwayOutput output;
    std::string ipcSocket;
};

// What the compositor shows of the window titled kWindowTitle, from its tree.
struct Toplevel {
    bool found = false;
    long id = -1;       // sway's container id
    std::string shell;  // "xdg_shell" for a Wayland client, "xwayland" for an X one
    std::string appId;  // a Wayland client's app id, an X one's class; "-" where it has none
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

Toplevel FindToplevel(const Sway& sway);
// The title of the process's window in the tree, where it has one there.
std::optional<std::string> TitleOfWindowOf(const Sway& sway, pid_t pid);

// The window as FindToplevel finds it, first moved back to 0,0 where sway shows it elsewhere.
// sway's rule puts every window at 0,0 as it maps it, but it centres a floating X window again on
// every configure request its client makes once it is mapped, whatever position the client asks
// for; SDL's x11 driver makes one, to where it made the window (the output's centre), right after
// the map, and on a busy machine that request can reach sway after the map.
Toplevel FindToplevelAtOrigin(const Sway& sway);

// The whole output in its own pixels, as grim reads it back (a row or column short where the
// output's size in the desktop's units is fractional: 2048 x 1535 at 1.25).
Picture CaptureOutput(const Sway& sway);
