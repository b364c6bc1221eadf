// SPDX-License-Identifier: Zlib
// sway started headless (HeadlessCompositor), and what its IPC and grim show.

#include "tests/desktops/sway/sway_session.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/text.h"

namespace {

// Writes a sway configuration into the runtime folder, starts sway on it and polls until the
// sockets, the output and, where asked for, Xwayland's display are there. From then on sway's
// state is read afresh for each question, by piping swaymsg's JSON through jq into one line of
// text that is parsed here. Find builds on this: it looks the window up by title, brings it to the
// output's origin and turns sway's units into the output's pixels.
constexpr double kComingUpTimeout = 20;  // seconds for the compositor to come up, Xwayland included

std::string Config(const std::string& dir, bool xwayland, const SwayOutput& output) {
    std::ostringstream config;
    // The mode is in pixels and sway divides it by the scale: 2048x1536 at scale 2 leaves 1024 x
    // 768 units. Find relies on the borders being off when it gives the frame and the content as
    // one rectangle.
    config << "output HEADLESS-1 mode " << output.width << "x" << output.height
           << " position 0 0 scale " << output.scale
           << (output.scaleFilter.empty() ? "" : " scale_filter " + output.scaleFilter)
           << " bg #FF00FF solid_color\n"
              "default_border none\n"
              "default_floating_border none\n"
              "for_window [title=\".*\"] floating enable, move position 0 0\n";
    if (!xwayland) return config.str() + "xwayland disable\n";
    // sway hands its clients the display of its Xwayland; this client writes it down.
    return config.str() +
           "xwayland enable\n"
           "exec sh -c 'echo \"$DISPLAY\" > " +
           dir + "/display.part && mv " + dir + "/display.part " + dir + "/display'\n";
}

// The output as sway's IPC is to report it once it is up: name, mode and scale in thousandths.
std::string OutputLine(const SwayOutput& output) {
    // Whole thousandths spare a comparison of decimals as text: 2048 x 1536 at 1.5 gives
    // "HEADLESS-1 2048x1536 1500".
    return "HEADLESS-1 " + std::to_string(output.width) + "x" + std::to_string(output.height) +
           " " + std::to_string(std::lround(output.scale * 1000));
}

}  // namespace

Sway::Sway(bool xwayland, const SwayOutput& wanted, bool devices)
    : HeadlessCompositor("sway"), output(wanted) {
    const std::string& runtimeDir = runtime.Path();
    { std::ofstream(runtimeDir + "/config") << Config(runtimeDir, xwayland, output); }
    // The configuration's stream was a temporary, so the file is closed and complete before sway
    // reads it.
    Start({"sway", "--config", runtimeDir + "/config"}, {});

    // Ready once both sockets are there, the output answers through IPC at its size and, with
    // Xwayland, its display has been handed out.
    std::string reported;
    const bool up = WaitFor(kComingUpTimeout, [&] {
        // A sway that has ended stops the wait at once, so a true result alone does not mean that
        // it is ready.
        if (!compositor->Running()) return true;
        if (waylandDisplay.empty()) waylandDisplay = runtime.Socket("wayland-");
        if (ipcSocket.empty()) {
            const std::string name = runtime.Socket("sway-ipc.", ".sock");
            if (!name.empty()) ipcSocket = runtimeDir + "/" + name;
        }
        if (waylandDisplay.empty() || ipcSocket.empty()) return false;
        if (xwayland) {
            // The file gets this name by a rename once written, so it is never read half finished.
            x11Display = Trimmed(ReadFile(runtimeDir + "/display"));
            if (x11Display.empty()) return false;
        }
        reported = Trimmed(Run({"sh", "-c",
                                "swaymsg -r -t get_outputs | jq -r '.[] | select(.active) | "
                                "\"\\(.name) \\(.current_mode.width)x\\(.current_mode.height) "
                                "\\(.scale * 1000 | round)\"'"}));
        return reported == OutputLine(output);
    });
    SayWhyNotUp(up, kComingUpTimeout,
                "socket \"" + waylandDisplay + "\", IPC \"" + ipcSocket + "\", X display \"" +
                    x11Display + "\", output \"" + reported + "\", wanted \"" + OutputLine(output) +
                    "\"");
    OnceUp(output.width, output.height, devices);
}

std::vector<std::string> Sway::ClientEnv() const {
    std::vector<std::string> env = HeadlessCompositor::ClientEnv();
    env.push_back("SWAYSOCK=" + ipcSocket);
    return env;
}

// Takes the first match in the tree. An X window has no app_id, so its class stands in, then "-",
// which keeps the line at seven fields.
Toplevel FindToplevel(const Sway& sway) {
    const std::string line = sway.Run(
        {"sh", "-c",
         "swaymsg -r -t get_tree | jq -r 'first(.. | objects | select(.name? == \"" +
             std::string(kWindowTitle) +
             "\" "
             "and (.type == \"con\" or .type == \"floating_con\"))) | "
             "\"\\(.id) \\(.shell) \\(.app_id // .window_properties.class // \"-\") \\(.rect.x) "
             "\\(.rect.y) \\(.rect.width) \\(.rect.height)\"'"});
    Toplevel window;
    std::istringstream fields(line);
    // No match prints nothing, so the first read fails and found stays false.
    window.found = static_cast<bool>(fields >> window.id >> window.shell >> window.appId >>
                                     window.x >> window.y >> window.width >> window.height);
    return window;
}

// The "title:" prefix tells a window with an empty title, which gives "", from no window at all,
// which gives nullopt.
std::optional<std::string> TitleOfWindowOf(const Sway& sway, pid_t pid) {
    int status = -1;
    const std::string line =
        sway.Run({"sh", "-c",
                  "swaymsg -r -t get_tree | jq -r 'first(.. | objects | select(.pid? == " +
                      std::to_string(pid) +
                      " and (.type == \"con\" or .type == \"floating_con\"))) | "
                      "\"title:\\(.name // \"\")\"'"},
                 &status);
    const std::string said = "title:";
    if (status != 0 || line.rfind(said, 0) != 0) return std::nullopt;
    return line.substr(said.size(), line.find_last_not_of('\n') + 1 - said.size());
}

// Looks again after the move, so that the place returned is the one sway reports and not the one
// asked for.
Toplevel FindToplevelAtOrigin(const Sway& sway) {
    const Toplevel window = FindToplevel(sway);
    if (!window.found || (window.x == 0 && window.y == 0)) return window;
    sway.Run({"swaymsg", "[con_id=" + std::to_string(window.id) + "] move position 0 0"});
    return FindToplevel(sway);
}

PlacedWindow Sway::Find(const Process& client) {
    const Toplevel toplevel = FindToplevelAtOrigin(*this);
    PlacedWindow window;
    if (!toplevel.found) {
        window.otherTitle = TitleOfWindowOf(*this, client.pid);
        return window;
    }
    const auto pixels = [&](int units) {
        // Part of a pixel counts as a whole one: 101 units at 1.5 are 151.5, so 152. The 1e-9
        // keeps floating-point error from adding a pixel, as where 100 * 1.1 comes out just above
        // 110.
        return static_cast<int>(std::ceil(units * output.scale - 1e-9));
    };
    window.found = true;
    window.id = static_cast<unsigned long>(toplevel.id);
    window.scale = output.scale;
    window.content = {static_cast<int>(std::lround(toplevel.x * output.scale)),
                      static_cast<int>(std::lround(toplevel.y * output.scale)),
                      pixels(toplevel.width), pixels(toplevel.height)};
    window.frame = window.content;  // no borders
    window.unitsWidth = toplevel.width;
    window.unitsHeight = toplevel.height;
    return window;
}

Picture Sway::Capture(const Rect& wanted) {
    return GrimCapture(ClientEnv(), wanted, output.width, output.height, output.scale);
}

bool Sway::Close(const Process&, const PlacedWindow&) {
    int status = -1;
    Run({"swaymsg", "[title=\"" + std::string(kWindowTitle) + "\"] kill"}, &status);
    // Success means that swaymsg's command was accepted; the client may still have its window
    // open.
    return status == 0;
}

Picture CaptureOutput(const Sway& sway) { return GrimOutput(sway.ClientEnv()); }
