// SPDX-License-Identifier: Zlib
// gnome-shell started headless with buses of its own, asked through gdbus, and stopped with all
// that it started; its screenshots read with libpng.

#include "tests/desktops/gnome/gnome_session.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/text.h"
#include "tests/support/title_bar.h"
#include "tests/support/user_input.h"

namespace {

constexpr double kComingUpTimeout =
    40;  // seconds for the shell to come up, on a loaded machine too
constexpr const char* kExtension = "tests@bresenham-line";

// A system bus that anyone may use and that starts no service: the shell asks for logind and
// others there, and goes on without them.
std::string SystemBusConfig(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:path=" +
           socket +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_type=\"method_call\"/>\n"
           "    <allow send_type=\"signal\"/>\n"
           "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
           "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
           "    <allow receive_type=\"method_call\"/>\n"
           "    <allow receive_type=\"method_return\"/>\n"
           "    <allow receive_type=\"error\"/>\n"
           "    <allow receive_type=\"signal\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// The settings of the session (GLib's keyfile backend): the tests' extension on, the welcome
// dialog and notification banners off, so that nothing covers the window.
std::string Settings() {
    return std::string(
               "[org/gnome/shell]\n"
               "enabled-extensions=['") +
           kExtension +
           "']\n"
           "disable-extension-version-validation=true\n"
           "welcome-dialog-last-shown-version='999'\n"
           "\n"
           "[org/gnome/desktop/notifications]\n"
           "show-banners=false\n";
}

// The text of a GVariant string as gdbus prints it ('...' with backslash escapes), unquoted.
std::string Unquoted(const std::string& printed) {
    std::string text;
    for (size_t i = 1; i + 1 < printed.size(); ++i) {
        if (printed[i] == '\\' && i + 2 < printed.size()) ++i;
        text += printed[i];
    }
    return text;
}

}  // namespace

GnomeShell::GnomeShell(const std::string& monitor, bool withX11, const std::string& installedPrefix)
    : runtime("gnome-runtime"),
      prefix(installedPrefix),
      x11(withX11),
      monitorWidth(std::stoi(monitor)),
      monitorHeight(std::stoi(monitor.substr(monitor.find('x') + 1))) {
    const std::string& dir = runtime.Path();
    // Where an X server puts its socket, writable by all and sticky as made at boot on a real
    // machine. sway's Xwayland, started before in the same root, leaves it 0755 (seen on Debian
    // 13), and the shell with x11 then ends at once: "Directory "/tmp/.X11-unix" is not writable".
    mkdir("/tmp/.X11-unix", 01777);
    chmod("/tmp/.X11-unix", 01777);
    std::filesystem::create_directories(dir + "/config/glib-2.0/settings");
    std::filesystem::create_directories(dir + "/home");
    const std::string extension = dir + "/data/gnome-shell/extensions/" + kExtension;
    std::filesystem::create_directories(extension);
    // The extension's entry as this shell loads one: an ES module from GNOME 45 on, a script
    // before (legacy.js); both make what the tests ask from tests.js.
    const std::string source = SOURCE_DIR "/tests/desktops/gnome/extension/";
    for (const char* file : {"metadata.json", "tests.js"}) {
        std::filesystem::copy_file(source + file, extension + "/" + file);
    }
    std::filesystem::copy_file(source + (GNOME_SHELL_MAJOR >= 45 ? "extension.js" : "legacy.js"),
                               extension + "/extension.js");
    std::ofstream(dir + "/config/glib-2.0/settings/keyfile") << Settings();
    std::ofstream(dir + "/system.conf") << SystemBusConfig(dir + "/system_bus");

    systemBus = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + dir + "/system.conf", "--nofork",
                                 "--nopidfile"},
        SessionEnv());
    sessionBus = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + dir + "/bus"},
        SessionEnv());
    const bool buses = WaitFor(10, [&] {
        return !systemBus->Running() || !sessionBus->Running() ||
               (!runtime.Socket("system_bus").empty() && !runtime.Socket("bus").empty());
    });
    if (!buses || !systemBus->Running() || !sessionBus->Running()) {
        error = "the buses did not start: " + systemBus->Err() + sessionBus->Err();
        return;
    }

    std::vector<std::string> argv{"gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                                  monitor};
    if (!x11) argv.emplace_back("--no-x11");
    shell = std::make_unique<Process>(argv, SessionEnv());
    std::string answer;
    const bool up = WaitFor(kComingUpTimeout, [&] {
        if (!shell->Running()) return true;
        if (runtime.Socket("wayland-0").empty()) return false;
        answer = Eval("bresenhamLineTests.ready()");
        return answer == "true";
    });
    if (!shell->Running()) {
        error = "gnome-shell ended with status " + std::to_string(shell->status) + ": " + Log();
        return;
    }
    if (!up) {
        error = "gnome-shell not ready within " + std::to_string(kComingUpTimeout) +
                " s (its answer: \"" + answer + "\"): " + Log();
        return;
    }
    if (!x11) return;
    // The shell sets up its X display as it starts; where that failed, its log says why.
    for (const std::string& line : Lines(Log())) {
        if (line.find("Error starting X11 services") != std::string::npos ||
            line.find("Failed to init X11 display") != std::string::npos) {
            x11Error += (x11Error.empty() ? "" : "; ") + line.substr(line.find_first_not_of(" "));
        }
    }
    x11Display = ShellEnv("DISPLAY");
    if (x11Error.empty() && x11Display.empty()) x11Error = "the shell hands its clients no DISPLAY";
    if (!x11Error.empty()) x11Display.clear();
    // Xwayland of GNOME 43 lets in only the clients with its cookie, in the file the shell names.
    x11Authority = ShellEnv("XAUTHORITY");
}

std::string GnomeShell::ShellEnv(const std::string& name) const {
    const std::string value = Eval("imports.gi.GLib.getenv('" + name + "')");
    return value.size() > 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : "";
}

bool GnomeShell::EndDisplay() {
    if (!shell || !shell->Running()) return false;
    // What the shell started (Xwayland, its services) outlives it for a moment and is then no
    // longer its descendant: Stop ends whatever of it is left by these pids.
    const std::set<pid_t> now = Descendants({shell->pid});
    startedByShell.insert(now.begin(), now.end());
    shell->Signal(SIGTERM);
    return true;
}

GnomeShell::~GnomeShell() { Stop(); }

std::vector<std::string> GnomeShell::Stop() {
    std::vector<std::string> killed;
    const auto stop = [&](const std::set<pid_t>& pids) {
        const std::vector<std::string> more = StopByPid(pids);
        killed.insert(killed.end(), more.begin(), more.end());
    };
    // What the shell started goes with it when it ends; whatever is left is stopped by its pid.
    if (shell) {
        std::set<pid_t> started = Descendants({shell->pid});
        started.insert(startedByShell.begin(), startedByShell.end());
        shell->Signal(SIGTERM);
        if (!shell->WaitExit(10)) killed.push_back(std::to_string(shell->pid) + " gnome-shell");
        shell.reset();
        stop(started);
    }
    // Then what the buses started for the session, then the buses themselves.
    std::vector<pid_t> buses;
    for (const auto* bus : {&sessionBus, &systemBus}) {
        if (*bus) buses.push_back((*bus)->pid);
    }
    stop(Descendants(buses));
    for (auto* bus : {&sessionBus, &systemBus}) {
        if (!*bus) continue;
        (*bus)->Signal(SIGTERM);
        if (!(*bus)->WaitExit(5)) killed.push_back(std::to_string((*bus)->pid) + " dbus-daemon");
        bus->reset();
    }
    return killed;
}

std::vector<std::string> GnomeShell::SessionEnv() const {
    const std::string& dir = runtime.Path();
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + dir,
                                 "HOME=" + dir + "/home",
                                 "XDG_CONFIG_HOME=" + dir + "/config",
                                 "XDG_DATA_HOME=" + dir + "/data",
                                 "XDG_CACHE_HOME=" + dir + "/cache",
                                 "XDG_STATE_HOME=" + dir + "/state",
                                 "GSETTINGS_BACKEND=keyfile",
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir + "/bus",
                                 "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + dir + "/system_bus",
                                 "WAYLAND_DISPLAY",
                                 "WAYLAND_SOCKET",
                                 "DISPLAY",
                                 "XAUTHORITY",
                                 "XDG_SESSION_TYPE",
                                 "SWAYSOCK"};
    if (!prefix.empty()) {
        const char* path = std::getenv("PATH");
        env.push_back("XDG_DATA_DIRS=" + prefix + "/share:/usr/local/share:/usr/share");
        env.push_back("PATH=" + prefix + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
    }
    return env;
}

std::vector<std::string> GnomeShell::ClientEnv() const {
    std::vector<std::string> env = SessionEnv();
    env.insert(env.end(), {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland",
                           "XDG_CURRENT_DESKTOP=GNOME",
                           x11Display.empty() ? "DISPLAY" : "DISPLAY=" + x11Display,
                           x11Authority.empty() ? "XAUTHORITY" : "XAUTHORITY=" + x11Authority});
    return env;
}

std::string GnomeShell::Run(const std::vector<std::string>& argv, int* status) const {
    return RunToEnd(argv, ClientEnv(), status);
}

std::string GnomeShell::Eval(const std::string& code, bool* ok) const {
    int status = -1;
    const std::string out =
        Trimmed(Run({"gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                     "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", code},
                    &status));
    // (true, 'RESULT') or (false, 'ERROR')
    const bool ran =
        status == 0 && out.rfind("(true, ", 0) == 0 && out.size() > 9 && out.back() == ')';
    if (ok != nullptr) *ok = ran;
    if (!ran) return out;
    return Unquoted(out.substr(7, out.size() - 8));
}

ShellWindow GnomeShell::WindowOf(pid_t pid) const {
    const std::string answer = Eval("bresenhamLineTests.window(" + std::to_string(pid) + ")");
    ShellWindow window;
    if (answer.size() < 3) return window;
    std::istringstream fields(answer.substr(1, answer.size() - 2));
    int focused = 0;
    std::string title;
    window.found = static_cast<bool>(fields >> window.clientType >> window.frame.x >>
                                     window.frame.y >> window.frame.width >> window.frame.height >>
                                     window.content.x >> window.content.y >> window.content.width >>
                                     window.content.height >> window.scale >> focused);
    for (Rect* rect : {&window.frame, &window.content}) {
        rect->x *= pixelsPerStage;
        rect->y *= pixelsPerStage;
        rect->width *= pixelsPerStage;
        rect->height *= pixelsPerStage;
    }
    fields >> title;
    window.focused = focused == 1;
    for (size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '%' && i + 2 < title.size()) {
            window.title += static_cast<char>(std::stoi(title.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            window.title += title[i];
        }
    }
    return window;
}

PlacedWindow GnomeShell::Find(const Process& program) {
    const ShellWindow shown = WindowOf(program.pid);
    PlacedWindow window;
    if (shown.found && shown.title != kWindowTitle) window.otherTitle = shown.title;
    if (!shown.found || shown.scale <= 0 || window.otherTitle) return window;
    window.found = true;
    window.id = static_cast<unsigned long>(program.pid);
    window.content = shown.content;
    window.frame = shown.frame;
    window.scale = shown.scale;
    window.unitsWidth = static_cast<int>(shown.content.width / shown.scale);
    window.unitsHeight = static_cast<int>(shown.content.height / shown.scale);
    return window;
}

bool GnomeShell::Close(const Process& program, const PlacedWindow&) {
    return Eval("bresenhamLineTests.close(" + std::to_string(program.pid) + ")") == "true";
}

// The D-Bus method takes the rectangle in the desktop's units, whatever the layout, and gives the
// screen's pixels: on a scaled monitor the rectangle in units that covers the area is taken, and
// the area cut out of it.
Picture GnomeShell::Screenshot(const Rect& area) const {
    const int x = area.x / scale;
    const int y = area.y / scale;
    const int width = (area.x + area.width + scale - 1) / scale - x;
    const int height = (area.y + area.height + scale - 1) / scale - y;
    const std::string path = runtime.Path() + "/shot-" + std::to_string(++shots) + ".png";
    int status = -1;
    const std::string out =
        Run({"gdbus", "call", "--session", "--dest", "org.gnome.Shell.Screenshot", "--object-path",
             "/org/gnome/Shell/Screenshot", "--method", "org.gnome.Shell.Screenshot.ScreenshotArea",
             std::to_string(x), std::to_string(y), std::to_string(width), std::to_string(height),
             "false", path},
            &status);
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (status != 0 || !png_image_begin_read_from_file(&image, path.c_str())) {
        picture.error =
            "no screenshot (gdbus status " + std::to_string(status) + ": " + Trimmed(out) + ")";
        unlink(path.c_str());
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    unlink(path.c_str());
    if (!read || static_cast<int>(image.width) != width * scale ||
        static_cast<int>(image.height) != height * scale) {
        picture.error = "the screenshot could not be read or is not " +
                        std::to_string(width * scale) + " x " + std::to_string(height * scale) +
                        ": " + image.message;
        return picture;
    }
    picture.width = area.width;
    picture.height = area.height;
    const size_t stride = image.width;
    for (int py = area.y - y * scale; py < area.y - y * scale + area.height; ++py) {
        for (int px = area.x - x * scale; px < area.x - x * scale + area.width; ++px) {
            const size_t at = 4 * (static_cast<size_t>(py) * stride + static_cast<size_t>(px));
            picture.pixels.push_back((unsigned{rgba[at]} << 16) | (unsigned{rgba[at + 1]} << 8) |
                                     rgba[at + 2]);
        }
    }
    return picture;
}

bool GnomeShell::SetScale(int factor) {
    int status = -1;
    Run({"gdctl", "set", "--logical-monitor", "--primary", "--monitor", "Meta-0", "--scale",
         std::to_string(factor)},
        &status);
    if (status != 0) return false;
    const auto applied = [&] {
        return Eval("global.display.get_monitor_scale(0)") == std::to_string(factor);
    };
    if (!WaitFor(5, applied)) return false;
    scale = factor;
    const std::string stage = Eval("global.display.get_size()[0]");
    pixelsPerStage = monitorWidth / std::max(1, std::atoi(stage.c_str()));
    return pixelsPerStage == 1 || pixelsPerStage == scale;
}

bool GnomeShell::Move(int x, int y) const {
    bool ok = false;
    Eval("bresenhamLineTests.move(" + std::to_string(x / pixelsPerStage) + ", " +
             std::to_string(y / pixelsPerStage) + ")",
         &ok);
    return ok;
}

bool GnomeShell::Button(bool pressed) const {
    bool ok = false;
    Eval(std::string("bresenhamLineTests.button(") + (pressed ? "true" : "false") + ")", &ok);
    return ok;
}

bool GnomeShell::Key(unsigned code) const {
    bool down = false;
    bool up = false;
    Eval("bresenhamLineTests.key(" + std::to_string(code) + ", true)", &down);
    Eval("bresenhamLineTests.key(" + std::to_string(code) + ", false)", &up);
    return down && up;
}

namespace {

void Pause(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

// The user's input over the window (UserInputOver), with the pointer off it at last; without the
// keys where keys is false.
bool GnomeShell::Play(const PlacedWindow& window, bool keys, std::string& why) {
    const Rect& c = window.content;
    const int awayX = c.x + c.width + 100 < monitorWidth ? c.x + c.width + 100 : 5;
    const pid_t pid = static_cast<pid_t>(window.id);
    bool focused = false;
    InputDevices devices;
    devices.move = [this](double x, double y) {
        return Move(static_cast<int>(x), static_cast<int>(y));
    };
    devices.button = [this](bool pressed) { return Button(pressed); };
    devices.key = [&](unsigned code) {
        if (!keys) return true;
        // The shell gives the focus to the window it maps, and a key reaches only the window that
        // has it.
        if (!focused) focused = WaitFor(2, [&] { return WindowOf(pid).focused; });
        if (!focused) {
            why = "the window does not have the focus, so the keys would not reach it";
            return false;
        }
        return Key(code);
    };
    devices.pause = [](unsigned milliseconds) { Pause(milliseconds); };
    return PlayWords(UserInputOver(c.x, c.y, c.width, c.height, awayX, monitorHeight - 28), devices,
                     why);
}

bool GnomeShell::PlayInput(const PlacedWindow& window, std::string& why) {
    return Play(window, true, why);
}

// A user's click: the pointer rests on the button, then presses and releases it; the request is
// the release. Before it the pointer goes over the window, clicks there and leaves it, as a user's
// does: GNOME 50's shell was seen to leave a click on the close button unanswered (libdecor's and
// mutter's alike) where the pointer came to it from the content of a window just mapped, or
// merely from off the window, and to answer it every time after that.
bool GnomeShell::ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                                  std::string& why) {
    int x = 0;
    int y = 0;
    if (!FindCloseButton(*this, window, x, y, why)) return false;
    if (!Play(window, false, why)) return false;
    const bool moved = Move(x, y);
    Pause(100);
    const bool pressed = Button(true);
    Pause(50);
    clicked = Clock::now();
    if (moved && pressed && Button(false)) return true;
    why = "the shell did not take the pointer's move or click";
    return false;
}

// The shell starts its X services only where it finds out whether a systemd unit of its own runs
// it (sd_pid_get_user_unit): in a root without /sys mounted (as CI's) it cannot, and goes on
// without an X display.
std::string GnomeShell::Lacks() const {
    if (!x11 || !x11Display.empty()) return "";
    return "GNOME's shell runs no Xwayland here, so there is no X display to set beside the "
           "Wayland one.\nThe shell says: " +
           x11Error;
}
