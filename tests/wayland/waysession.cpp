// SPDX-License-Identifier: Zlib
// sway started headless in a runtime folder of its own, and what its IPC and grim show.

#include "tests/wayland/waysession.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/text.h"
#include "tests/support/user_input.h"

namespace {

// Brings up a headless sway for tests and turns its answers into window positions and pictures.
// The Sway constructor writes a config, starts the process and polls until sockets, output and, if
// asked for, Xwayland are there; a failure is left as text in error. From then on the shell
// commands run with ClientEnv, which points them at this compositor. Windows are looked up through
// swaymsg and jq, pictures come from grim as PPM, and input goes through a virtual pointer and
// keyboard that exist only when devices were requested. Stop takes it all down.
constexpr double kComingUpTimeout = 20;  // seconds for the compositor to come up, Xwayland included

// Without Xwayland there is no display file to wait for. With it, the name is written to
// display.part and then renamed, so the polling constructor cannot read a half-written name.
std::string Config(const std::string& dir, bool xwayland, const SwayOutput& output) {
    std::ostringstream config;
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
    // Must match the text that the jq filter in the constructor builds, character for character.
    // Whole thousandths avoid differences in how fractions are printed: 1280x720 at scale 1.25
    // gives "HEADLESS-1 1280x720 1250".
    return "HEADLESS-1 " + std::to_string(output.width) + "x" + std::to_string(output.height) +
           " " + std::to_string(std::lround(output.scale * 1000));
}

}  // namespace

// Accepts binary PPM with 8-bit samples and nothing after the pixels; anything else gives an empty
// Picture, which callers take as failure. A 2x1 picture with the header "P6\n2 1\n255\n" must be
// 11 + 6 = 17 bytes long.
Picture ParsePpm(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Extraction stops right behind the maximum, so without this step the offset taken below would
    // be one byte short.
    in.get();  // the one whitespace character before the pixels
    if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return {};
    const auto offset = static_cast<size_t>(in.tellg());
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (ppm.size() != offset + 3 * count) return {};
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(count);
    const auto byte = [&](size_t i) {
        // Going through unsigned char keeps a byte such as 0xFF from being sign-extended and
        // spoiling the other colours of the pixel.
        return static_cast<uint32_t>(static_cast<unsigned char>(ppm[offset + i]));
    };
    for (size_t i = 0; i < count; ++i) {
        // Packed as 0xRRGGBB: the bytes 33 66 CC become 0x3366CC.
        picture.pixels[i] = (byte(3 * i) << 16) | (byte(3 * i + 1) << 8) | byte(3 * i + 2);
    }
    return picture;
}

HeadlessCompositor::HeadlessCompositor(const std::string& prefix) : runtime(prefix + "-runtime") {}

// What Stop returns is dropped here, so a caller that wants to know of a compositor that ignored
// SIGTERM has to call Stop itself first.
HeadlessCompositor::~HeadlessCompositor() { Stop(); }

// Only launches the process; waiting until it is ready is up to the caller. argv must not be
// empty, as its first entry also names the program in messages.
void HeadlessCompositor::Start(const std::vector<std::string>& argv,
                               const std::vector<std::string>& env) {
    program = argv.front();
    std::vector<std::string> all{"XDG_RUNTIME_DIR=" + runtime.Path(),
                                 "WLR_BACKENDS=headless",
                                 "WLR_RENDERER=pixman",
                                 "WLR_LIBINPUT_NO_DEVICES=1",
                                 "WAYLAND_DISPLAY",
                                 "WAYLAND_SOCKET",
                                 "DISPLAY",
                                 "SWAYSOCK"};
    all.insert(all.end(), env.begin(), env.end());
    compositor = std::make_unique<Process>(argv, all);
}

// Running is checked before up because the constructor's wait also ends with true when the process
// dies. If it runs and is up, error stays as it was.
void HeadlessCompositor::SayWhyNotUp(bool up, double seconds, const std::string& state) {
    if (!compositor->Running()) {
        error = program + " ended with status " + std::to_string(compositor->status) + ": " +
                compositor->Err();
    } else if (!up) {
        error = program + " not ready within " + std::to_string(seconds) + " s (" + state +
                "): " + compositor->Err();
    }
}

// Runs after SayWhyNotUp, since an error already noted means there is nothing to connect to.
// Without devices it leaves globals, the output size and input unset, so Offers then finds nothing
// and Play refuses.
void HeadlessCompositor::OnceUp(int width, int height, bool devices) {
    if (!error.empty() || !devices) return;
    int status = -1;
    const std::string listed = Run({WAYLAND_INPUT, "--globals"}, &status);
    globals = Lines(listed);
    // Offers searches the list stored just above, so the assignment has to come first.
    if (status != 0 || !Offers("wl_seat")) {
        error = "wayland_input --globals listed no seat (status " + std::to_string(status) +
                "): " + listed;
        return;
    }
    outputWidth = width;
    outputHeight = height;
    input = std::make_unique<VirtualInput>(WAYLAND_INPUT, width, height, ClientEnv());
    std::string why;
    if (!input->Ready(why)) error = "the virtual pointer and keyboard were not made: " + why;
}

bool HeadlessCompositor::Offers(const std::string& global) const {
    return std::find(globals.begin(), globals.end(), global) != globals.end();
}

bool HeadlessCompositor::Play(const std::vector<std::string>& actions, std::string& why) {
    if (input == nullptr) {
        why = "no virtual pointer and keyboard";
        return false;
    }
    return input->Play(actions, why);
}

bool HeadlessCompositor::PlayInput(const PlacedWindow& window, std::string& why) {
    const Rect& c = window.content;
    // The last two arguments lie a fortieth of the output in from its right and bottom edges: on
    // 1280x720 they are 1248 and 702.
    return Play(UserInputOver(c.x, c.y, c.width, c.height, outputWidth - outputWidth / 40,
                              outputHeight - outputHeight / 40),
                why);
}

// Returns an entry of pid and name, such as "4711 sway", if the compositor did not end within 10
// seconds of SIGTERM, otherwise an empty list. A second call finds no compositor and returns an
// empty list too.
std::vector<std::string> HeadlessCompositor::Stop() {
    // The virtual devices go first, while the compositor they were made on is still there.
    input.reset();
    if (compositor == nullptr) return {};
    const std::string entry = std::to_string(compositor->pid) + " " + program;
    compositor->Signal(SIGTERM);
    const bool ended = compositor->WaitExit(10);
    compositor.reset();  // killed if it is still there
    if (ended) return {};
    return {entry};
}

// Sends the signal without waiting: true means it was sent, not that the compositor has ended. The
// Process is kept, so Stop still has to collect it.
bool HeadlessCompositor::EndDisplay() {
    if (compositor == nullptr || !compositor->Running()) return false;
    compositor->Signal(SIGTERM);
    return true;
}

std::vector<std::string> HeadlessCompositor::ClientEnv() const {
    return {"XDG_RUNTIME_DIR=" + runtime.Path(), "WAYLAND_DISPLAY=" + waylandDisplay,
            "WAYLAND_SOCKET", "SWAYSOCK", x11Display.empty() ? "DISPLAY" : "DISPLAY=" + x11Display};
}

std::string HeadlessCompositor::Run(const std::vector<std::string>& argv, int* status) const {
    return RunToEnd(argv, ClientEnv(), status);
}

Sway::Sway(bool xwayland, const SwayOutput& wanted, bool devices)
    : HeadlessCompositor("sway"), output(wanted) {
    const std::string& runtimeDir = runtime.Path();
    { std::ofstream(runtimeDir + "/config") << Config(runtimeDir, xwayland, output); }
    // The stream that wrote the config was a temporary, closed at the end of its statement, so
    // sway finds the complete file.
    Start({"sway", "--config", runtimeDir + "/config"}, {});

    // Ready once both sockets are there, the output answers through IPC at its size and, with
    // Xwayland, its display has been handed out.
    std::string reported;
    const bool up = WaitFor(kComingUpTimeout, [&] {
        // A dead compositor will never become ready; ending the wait here saves the rest of the
        // timeout, and SayWhyNotUp then reports the exit.
        if (!compositor->Running()) return true;
        if (waylandDisplay.empty()) waylandDisplay = runtime.Socket("wayland-");
        if (ipcSocket.empty()) {
            // Socket gives a bare name. WAYLAND_DISPLAY may be one, being resolved against
            // XDG_RUNTIME_DIR, but SWAYSOCK needs the full path.
            const std::string name = runtime.Socket("sway-ipc.", ".sock");
            if (!name.empty()) ipcSocket = runtimeDir + "/" + name;
        }
        // The query below depends on ipcSocket, which ClientEnv hands to swaymsg, so it must wait
        // until the name is known.
        if (waylandDisplay.empty() || ipcSocket.empty()) return false;
        if (xwayland) {
            x11Display = Trimmed(ReadFile(runtimeDir + "/display"));
            if (x11Display.empty()) return false;
        }
        reported = Trimmed(Run({"sh", "-c",
                                "swaymsg -r -t get_outputs | jq -r '.[] | select(.active) | "
                                "\"\\(.name) \\(.current_mode.width)x\\(.current_mode.height) "
                                "\\(.scale * 1000 | round)\"'"}));
        // An exact comparison also keeps waiting while the output is up but still has another mode
        // or scale.
        return reported == OutputLine(output);
    });
    SayWhyNotUp(up, kComingUpTimeout,
                "socket \"" + waylandDisplay + "\", IPC \"" + ipcSocket + "\", X display \"" +
                    x11Display + "\", output \"" + reported + "\", wanted \"" + OutputLine(output) +
                    "\"");
    OnceUp(output.width, output.height, devices);
}

// swaymsg finds its compositor through SWAYSOCK, which the base class lists without a value.
std::vector<std::string> Sway::ClientEnv() const {
    std::vector<std::string> env = HeadlessCompositor::ClientEnv();
    env.push_back("SWAYSOCK=" + ipcSocket);
    return env;
}

// Looks for the first container titled kWindowTitle and reads its place and size in sway's units,
// not in pixels. jq prints nothing if there is none, so the extraction fails and found is false.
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
    // The order must follow the jq string. Its "-" for a missing app_id and class keeps the later
    // fields from shifting by one.
    window.found = static_cast<bool>(fields >> window.id >> window.shell >> window.appId >>
                                     window.x >> window.y >> window.width >> window.height);
    return window;
}

// The "title:" prefix tells a window with an empty title, which gives an empty string, from no
// window at all, which gives nullopt.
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
    // Cuts the prefix and the trailing newline but keeps spaces: in "title:Demo\n" the last other
    // character is at 9, so 9 + 1 - 6 = 4 characters remain.
    return line.substr(said.size(), line.find_last_not_of('\n') + 1 - said.size());
}

Toplevel FindToplevelAtOrigin(const Sway& sway) {
    const Toplevel window = FindToplevel(sway);
    if (!window.found || (window.x == 0 && window.y == 0)) return window;
    sway.Run({"swaymsg", "[con_id=" + std::to_string(window.id) + "] move position 0 0"});
    // Read again because the position found before the move is out of date.
    return FindToplevel(sway);
}

PlacedWindow Sway::Find(const Process& client) {
    const Toplevel toplevel = FindToplevelAtOrigin(*this);
    PlacedWindow window;
    if (!toplevel.found) {
        // found stays false; the title only lets the caller say what the client's window is called
        // instead.
        window.otherTitle = TitleOfWindowOf(*this, client.pid);
        return window;
    }
    const auto pixels = [&](int units) {
        // A partly covered pixel counts as a whole one: 641 units at 1.5 are 961.5, so 962. The
        // small subtraction absorbs rounding noise: 100 * 1.1 comes out just above 110 and would
        // otherwise become 111.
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

// Goes by title and ignores both arguments. True means that swaymsg succeeded, not that the window
// is gone.
bool Sway::Close(const Process&, const PlacedWindow&) {
    int status = -1;
    Run({"swaymsg", "[title=\"" + std::string(kWindowTitle) + "\"] kill"}, &status);
    return status == 0;
}

Picture CaptureOutput(const Sway& sway) { return GrimOutput(sway.ClientEnv()); }

Picture GrimOutput(const std::vector<std::string>& env) {
    int status = -1;
    const std::string ppm = RunToEnd({"grim", "-o", "HEADLESS-1", "-t", "ppm", "-"}, env, &status);
    Picture picture = ParsePpm(ppm);
    if (status != 0 || picture.pixels.empty()) {
        picture = {};
        picture.error = "grim gave no picture of the output (status " + std::to_string(status) +
                        ", " + std::to_string(ppm.size()) + " bytes)";
    }
    return picture;
}

// Takes wanted in output pixels and returns the part of it that lies on the output, so the picture
// can be smaller than asked for.
Picture GrimCapture(const std::vector<std::string>& env, const Rect& wanted, int outputWidth,
                    int outputHeight, double scale) {
    // Clips both edges: x = -10 with width 100 becomes x = 0 with width 90.
    const Rect area{std::max(wanted.x, 0), std::max(wanted.y, 0),
                    std::min(wanted.x + wanted.width, outputWidth) - std::max(wanted.x, 0),
                    std::min(wanted.y + wanted.height, outputHeight) - std::max(wanted.y, 0)};
    if (area.width <= 0 || area.height <= 0) {
        Picture none;
        none.error = "the area lies off the output";
        return none;
    }
    if (scale != 1) {
        // The output's pixels are not the desktop's units that grim's -g takes.
        const Picture whole = GrimOutput(env);
        if (!whole.error.empty()) return whole;
        Picture picture;
        // Limited by the picture grim really gave, so that the loops below stay inside it.
        picture.width = std::min(area.width, whole.width - area.x);
        picture.height = std::min(area.height, whole.height - area.y);
        for (int y = area.y; y < area.y + picture.height; ++y) {
            for (int x = area.x; x < area.x + picture.width; ++x) {
                picture.pixels.push_back(whole.At(x, y));
            }
        }
        return picture;
    }
    int status = -1;
    // At scale 1 units and pixels are the same, so grim can cut out the area itself, given as "0,0
    // 640x480".
    const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height);
    const std::string ppm = RunToEnd({"grim", "-g", geometry, "-t", "ppm", "-"}, env, &status);
    Picture picture = ParsePpm(ppm);
    if (status != 0 || picture.width != area.width || picture.height != area.height) {
        picture = {};
        picture.error = "grim gave no picture of " + geometry + " (status " +
                        std::to_string(status) + ", " + std::to_string(ppm.size()) + " bytes)";
    }
    return picture;
}
