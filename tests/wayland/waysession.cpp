// sway started headless in a runtime folder of its own, and what its IPC and grim show.

#include "tests/wayland/waysession.h"

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/child.h"

namespace {

constexpr double kStartTimeout = 20;  // seconds for the compositor to come up, Xwayland included

std::string Config(const std::string& dir, bool xwayland) {
    std::string config =
        "output HEADLESS-1 mode 1024x768 position 0 0 bg #FF00FF solid_color\n"
        "default_border none\n"
        "default_floating_border none\n"
        "for_window [title=\".*\"] floating enable, move position 0 0\n";
    if (!xwayland) return config + "xwayland disable\n";
    // sway hands its clients the display of its Xwayland; this client writes it down.
    return config + "xwayland enable\n"
                    "exec sh -c 'echo \"$DISPLAY\" > " + dir + "/display.part && mv " + dir +
           "/display.part " + dir + "/display'\n";
}

}  // namespace

Sway::Sway(bool xwayland) : runtime("sway-runtime") {
    runtimeDir = runtime.Path();
    {
        std::ofstream(runtimeDir + "/config") << Config(runtimeDir, xwayland);
    }
    compositor = std::make_unique<Process>(
        std::vector<std::string>{"sway", "--config", runtimeDir + "/config"},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtimeDir, "WLR_BACKENDS=headless",
                                 "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                 "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SWAYSOCK"});

    // Ready once both sockets are there, the output answers through IPC at its size and, with
    // Xwayland, its display has been handed out.
    std::string output;
    const bool up = WaitFor(kStartTimeout, [&] {
        if (!compositor->Running()) return true;
        if (waylandDisplay.empty()) waylandDisplay = runtime.Socket("wayland-");
        if (ipcSocket.empty()) {
            const std::string name = runtime.Socket("sway-ipc.", ".sock");
            if (!name.empty()) ipcSocket = runtimeDir + "/" + name;
        }
        if (waylandDisplay.empty() || ipcSocket.empty()) return false;
        if (xwayland) {
            x11Display = Trimmed(ReadFile(runtimeDir + "/display"));
            if (x11Display.empty()) return false;
        }
        output = Trimmed(Run({"sh", "-c",
                              "swaymsg -r -t get_outputs | jq -r '.[] | select(.active) | "
                              "\"\\(.name) \\(.rect.x),\\(.rect.y) \\(.rect.width)x\\(.rect.height)\"'"}));
        return output == "HEADLESS-1 0,0 1024x768";
    });
    if (!compositor->Running()) {
        error = "sway ended with status " + std::to_string(compositor->status) + ": " + compositor->Err();
    } else if (!up) {
        error = "sway not ready within " + std::to_string(kStartTimeout) + " s (socket \"" +
                waylandDisplay + "\", IPC \"" + ipcSocket + "\", X display \"" + x11Display +
                "\", output \"" + output + "\"): " + compositor->Err();
    }
}

Sway::~Sway() {
    compositor->Signal(SIGTERM);
    compositor->WaitExit(10);
    compositor.reset();  // killed if it is still there
}

std::vector<std::string> Sway::ClientEnv() const {
    return {"XDG_RUNTIME_DIR=" + runtimeDir, "WAYLAND_DISPLAY=" + waylandDisplay, "WAYLAND_SOCKET",
            "SWAYSOCK=" + ipcSocket, x11Display.empty() ? "DISPLAY" : "DISPLAY=" + x11Display};
}

std::string Sway::Run(const std::vector<std::string>& argv, int* status) const {
    Process command(argv, ClientEnv());
    const bool ended = command.WaitExit(10);
    if (status != nullptr) *status = ended ? command.status : -1;
    return command.Out();
}

Toplevel FindToplevel(const Sway& sway) {
    const std::string line = sway.Run(
        {"sh", "-c",
         "swaymsg -r -t get_tree | jq -r 'first(.. | objects | select(.name? == \"Bresenham Line\" "
         "and (.type == \"con\" or .type == \"floating_con\"))) | "
         "\"\\(.shell) \\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)\"'"});
    Toplevel window;
    std::istringstream fields(line);
    window.found = static_cast<bool>(fields >> window.shell >> window.x >> window.y >> window.width >>
                                     window.height);
    return window;
}

Capture CaptureFrame(const Sway& sway) {
    int status = -1;
    const std::string ppm = sway.Run({"grim", "-g", "0,0 640x480", "-t", "ppm", "-"}, &status);
    Capture capture;
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();  // the one whitespace character before the pixels
    const auto offset = static_cast<size_t>(in.tellg());
    if (status != 0 || magic != "P6" || width != 640 || height != 480 || maximum != 255 ||
        ppm.size() != offset + 640 * 480 * 3) {
        capture.first = "grim gave no 640 x 480 picture (status " + std::to_string(status) + ", " +
                        std::to_string(ppm.size()) + " bytes)";
        return capture;
    }
    capture.wrong = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            const size_t at = offset + 3 * static_cast<size_t>(py * 640 + px);
            const auto channel = [&](size_t i) {
                return static_cast<unsigned>(static_cast<unsigned char>(ppm[at + i]));
            };
            const unsigned rgb = (channel(0) << 16) | (channel(1) << 8) | channel(2);
            const unsigned expected = (px <= 30 && py == px / 3) ? 0xFFFFFFu : 0u;
            if (rgb == expected) continue;
            if (++capture.wrong <= 5) {
                std::ostringstream pixel;
                pixel << " (" << px << ", " << py << ")=" << std::hex << rgb;
                capture.first += pixel.str();
            }
        }
    }
    return capture;
}

std::string Describe(const Capture& capture) {
    if (capture.wrong < 0) return capture.first;
    return std::to_string(capture.wrong) + " wrong pixels, first:" + capture.first;
}
