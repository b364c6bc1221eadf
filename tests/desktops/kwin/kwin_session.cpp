// SPDX-License-Identifier: Zlib
// KWin started nested in a headless sway, in a runtime folder of its own, and what it reports and
// shows.

#include "tests/desktops/kwin/kwin_session.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/child.h"
#include "tests/support/text.h"
#include "tests/support/title_bar.h"
#include "tests/support/user_input.h"

namespace {

constexpr double kKWinStartTimeout = 20;  // seconds for KWin to come up, Xwayland included
constexpr int kWidth = 1024;              // KWin's output in logical units
constexpr int kHeight = 768;
// Where the user's input leaves the pointer: on the desktop, off the window.
constexpr int kAwayX = 1000;
constexpr int kAwayY = 740;

// The capabilities a file grants the program it holds (its security.capability attribute, the
// permitted set of either version of the kernel's format), 0 where it grants none.
uint64_t FileCapabilities(const std::string& path) {
    unsigned char data[24] = {};
    const ssize_t size = getxattr(path.c_str(), "security.capability", data, sizeof data);
    if (size < 12) return 0;
    const auto word = [&](int at) {
        return static_cast<uint64_t>(data[at]) | static_cast<uint64_t>(data[at + 1]) << 8 |
               static_cast<uint64_t>(data[at + 2]) << 16 |
               static_cast<uint64_t>(data[at + 3]) << 24;
    };
    uint64_t permitted = word(4);
    if (size >= 20) permitted |= word(12) << 32;
    return permitted;
}

// The capabilities this process and its children can ever hold (its bounding set).
uint64_t BoundingSet() {
    std::istringstream status(ReadFile("/proc/self/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("CapBnd:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return ~uint64_t{0};
}

// The kernel's names of the capabilities in a set, as kwin_wayland's may hold them.
std::string CapabilityNames(uint64_t set) {
    static const std::map<int, const char*> names{{23, "cap_sys_nice"}, {24, "cap_sys_resource"}};
    std::string text;
    for (int bit = 0; bit < 64; ++bit) {
        if ((set >> bit & 1) == 0) continue;
        const auto name = names.find(bit);
        if (!text.empty()) text += ", ";
        text += name != names.end() ? name->second : "capability " + std::to_string(bit);
    }
    return text;
}

// The shape of a test's KWin window in sway's tree, floating or tiled, as "X Y WIDTH HEIGHT"
// ("null null null null" before it is there).
std::string HostWindow(const Sway& host) {
    return Trimmed(host.Run({"sh", "-c",
                             "swaymsg -r -t get_tree | jq -r '[.. | objects | select((.type? == "
                             "\"con\" or .type? == \"floating_con\") and .pid? != null)] | first | "
                             "\"\\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)\"'"}));
}

// A window's shape at 0,0 as HostWindow gives it, and an output as kwin_client gives it.
std::string Shape(int width, int height) {
    return "0 0 " + std::to_string(width) + " " + std::to_string(height);
}
std::string Mode(int width, int height, int scale) {
    return std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(scale);
}

// The value of NAME in environment entries, or "".
std::string ValueOf(const std::vector<std::string>& env, const std::string& name) {
    for (const std::string& entry : env) {
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    }
    return "";
}

Rect Scaled(const Rect& logical, int scale) {
    return {logical.x * scale, logical.y * scale, logical.width * scale, logical.height * scale};
}

}  // namespace

KWin::KWin(const KWinOptions& options) : scale(options.scale), runtime("kwin-runtime") {
    // At a scale KWin's window in sway starts at the output's size in pixels, in sway's units
    // (below), which sway's output holds whole.
    host = std::make_unique<Sway>(false, SwayOutput{kWidth * scale * scale, kHeight * scale * scale,
                                                    static_cast<double>(scale), ""});
    if (!host->Error().empty()) {
        error = "the host compositor: " + host->Error();
        return;
    }
    const std::string& dir = runtime.Path();
    std::filesystem::create_directories(dir + "/home");
    // Where Xwayland puts its socket, writable by all and sticky as made at boot on a real machine;
    // KWin does not make it.
    mkdir("/tmp/.X11-unix", 01777);
    chmod("/tmp/.X11-unix", 01777);

    // A file capability that this machine's bounding set lacks makes the kernel refuse to run the
    // program ("Operation not permitted"): Debian 12's kwin_wayland holds cap_sys_resource. A copy
    // of it holds none and runs as any program does, without what the capability is for (raising
    // its own limits and priority), which a test's session does not need.
    std::string program = KWIN_WAYLAND;
    const uint64_t refused = FileCapabilities(program) & ~BoundingSet();
    if (refused != 0) {
        const std::string copy = dir + "/kwin_wayland";
        std::error_code failed;
        std::filesystem::copy_file(program, copy, failed);
        if (failed) {
            error = "could not copy " + program + ": " + failed.message();
            return;
        }
        chmod(copy.c_str(), 0755);
        note = program + " holds the file capability " + CapabilityNames(refused) +
               ", which this machine does not grant, so its copy without it runs instead";
        program = copy;
    }
    version = Trimmed(RunToEnd({program, "--version"}, {}));
    if (version.rfind("kwin ", 0) == 0) version = version.substr(5);

    const std::string hostDisplay =
        ValueOf(host->ClientEnv(), "XDG_RUNTIME_DIR") + "/" + host->waylandDisplay;
    std::vector<std::string> argv{program,
                                  "--wayland-display",
                                  hostDisplay,
                                  "--socket",
                                  "kwin",
                                  "--width",
                                  std::to_string(kWidth),
                                  "--height",
                                  std::to_string(kHeight),
                                  "--scale",
                                  std::to_string(scale),
                                  "--no-lockscreen"};
    if (options.xwayland) {
        // KWin hands the applications it starts the display of its Xwayland; this one writes it
        // down.
        const std::string tell = dir + "/tell-display";
        std::ofstream(tell) << "#!/bin/sh\necho \"$DISPLAY\" > " << dir << "/display.part && mv "
                            << dir << "/display.part " << dir << "/display\n";
        chmod(tell.c_str(), 0755);
        argv.insert(argv.end(), {"--xwayland", tell});
    }
    kwin = std::make_unique<Process>(
        argv, std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir + "/home",
                                       "XDG_CONFIG_HOME=" + dir + "/home/.config", "LANG=C.UTF-8",
                                       "KWIN_COMPOSE=Q", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                                       "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SWAYSOCK"});

    // Ready once its socket is there, its own protocols are offered and, with Xwayland, its display
    // has been handed out.
    std::string globals;
    const bool up = WaitFor(kKWinStartTimeout, [&] {
        if (!kwin->Running()) return true;
        if (runtime.Socket("kwin").empty()) return false;
        if (options.xwayland) {
            x11Display = Trimmed(ReadFile(dir + "/display"));
            if (x11Display.empty()) return false;
        }
        globals = Globals();
        return globals.find("\norg_kde_kwin_fake_input ") != std::string::npos &&
               globals.find("\norg_kde_plasma_window_management ") != std::string::npos;
    });
    if (!kwin->Running()) {
        error =
            "kwin_wayland ended with status " + std::to_string(kwin->status) + ": " + kwin->Err();
        return;
    }
    if (!up) {
        error = "kwin_wayland not ready within " + std::to_string(kKWinStartTimeout) +
                " s (socket \"" + runtime.Socket("kwin") + "\", X display \"" + x11Display +
                "\"; its globals:\n" + globals + "): " + kwin->Err();
        return;
    }
    // The output at the scale. KWin sizes its output as sway configures its window, times its
    // output's scale, and sway configures a floating window to the size it last drew: a configure
    // of KWin's first size handled once its scale had changed (one that waited in its queue, as on
    // a loaded machine) would leave the output twice as large, for good. So its window is tiled
    // and sway alone sizes it: first to the output's size in pixels, in sway's units (sway's
    // output holds it whole), and once KWin's output has its scale, to the output's size in the
    // desktop's units, sway's output then being that. KWin 6.7 scales its output by --scale
    // itself; KWin 6.3 tells its clients that their output is unscaled, and its scale is then set
    // as the desktop's display settings set it.
    if (!Tiled()) return;
    if (scale != 1) {
        const std::string first = Shape(kWidth * scale, kHeight * scale);
        const int state =
            Shows({{first, Mode(kWidth * scale * scale, kHeight * scale * scale, scale)},
                   {first, Mode(kWidth * scale, kHeight * scale, 1)}});
        if (state < 0) return;
        if (state == 1) {
            int status = -1;
            const std::string said = Client({"scale", std::to_string(scale)}, &status);
            if (said != "applied\n" || status != 0) {
                error = "KWin did not scale its output by " + std::to_string(scale) + ": " + said;
                return;
            }
            note = "KWin's --scale " + std::to_string(scale) +
                   " tells its clients that their output is unscaled, so its output's scale is "
                   "set as Plasma's display settings set it";
        }
        int status = -1;
        const std::string said =
            host->Run({"swaymsg", "output HEADLESS-1 mode " + std::to_string(kWidth * scale) + "x" +
                                      std::to_string(kHeight * scale)},
                      &status);
        if (status != 0) {
            error = "sway did not take its output's new mode: " + said;
            return;
        }
    }
    if (Shows({{Shape(kWidth, kHeight), Mode(kWidth * scale, kHeight * scale, scale)}}) < 0) return;
    StartBackground();
}

int KWin::Shows(const std::vector<std::pair<std::string, std::string> >& states) {
    std::string shown;
    std::string output;
    int found = -1;
    if (WaitFor(10, [&] {
            shown = HostWindow(*host);
            output = Trimmed(Client({"output"}));
            for (size_t i = 0; i < states.size(); ++i) {
                if (shown == states[i].first && output == states[i].second) {
                    found = static_cast<int>(i);
                }
            }
            return found >= 0;
        })) {
        return found;
    }
    error = "KWin's output is not as asked: sway shows its window at \"" + shown +
            "\" and KWin tells its clients \"" + output + "\", wanted";
    for (const auto& [window, told] : states) {
        error += " \"" + window + "\" and \"" + told + "\"" +
                 (&window == &states.back().first ? "" : " or");
    }
    return -1;
}

bool KWin::Tiled() {
    std::string shown;
    if (!WaitFor(10, [&] {
            shown = HostWindow(*host);
            return shown != "null null null null" && !shown.empty();
        })) {
        error = "sway shows no window of KWin's: \"" + shown + "\"";
        return false;
    }
    int status = -1;
    const std::string said = host->Run({"swaymsg", "[floating] floating disable"}, &status);
    if (status != 0) {
        error = "sway did not tile KWin's window: " + said;
        return false;
    }
    return true;
}

void KWin::StartBackground() {
    background = std::make_unique<Process>(
        std::vector<std::string>{KWIN_CLIENT, "background", std::to_string(kWidth),
                                 std::to_string(kHeight), std::to_string(scale),
                                 [] {
                                     std::ostringstream hex;
                                     hex << std::hex << kDesktopColour;
                                     return hex.str();
                                 }()},
        ClientToolEnv());
    if (!WaitFor(10, [&] { return background->Out() == "ready\n" || !background->Running(); }) ||
        !background->Running()) {
        error = "KWin did not show the desktop window: " + background->Out() + background->Err();
    }
}

KWin::~KWin() { Stop(); }

std::string KWin::Name() const {
    return "KWin " + version + (x11Display.empty() ? "" : " with Xwayland") + " in sway" +
           (scale == 1 ? "" : " at scale " + std::to_string(scale));
}

std::vector<std::string> KWin::ClientEnv() const {
    return {"XDG_RUNTIME_DIR=" + runtime.Path(), "WAYLAND_DISPLAY=kwin", "WAYLAND_SOCKET",
            "SWAYSOCK", x11Display.empty() ? "DISPLAY" : "DISPLAY=" + x11Display};
}

std::vector<std::string> KWin::ClientToolEnv() const {
    std::vector<std::string> env = ClientEnv();
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    return env;
}

std::string KWin::Client(const std::vector<std::string>& args, int* status) const {
    std::vector<std::string> argv{KWIN_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(argv, ClientToolEnv(), status);
}

std::string KWin::Globals() const { return "\n" + Client({"globals"}); }

KWinWindow KWin::Report(pid_t pid) const {
    KWinWindow window;
    std::istringstream lines(Client({"windows"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        KWinWindow seen;
        fields >> seen.pid >> seen.frame.x >> seen.frame.y >> seen.frame.width >>
            seen.frame.height >> seen.client.x >> seen.client.y >> seen.client.width >>
            seen.client.height >> seen.appId;
        std::getline(fields >> std::ws, seen.title);
        if (fields && seen.pid == pid && seen.title == kWindowTitle) {
            seen.found = true;
            return seen;
        }
        if (fields && seen.pid == pid) window = seen;  // titled otherwise: not found, as it is
    }
    return window;
}

PlacedWindow KWin::Find(const Process& program) {
    const KWinWindow reported = Report(program.pid);
    PlacedWindow window;
    if (!reported.found && reported.pid == program.pid) window.otherTitle = reported.title;
    if (!reported.found) return window;
    window.found = true;
    window.id = static_cast<unsigned long>(reported.pid);
    window.content = Scaled(reported.client, scale);
    window.frame = Scaled(reported.frame, scale);
    window.scale = scale;
    window.unitsWidth = reported.client.width;
    window.unitsHeight = reported.client.height;
    return window;
}

Picture KWin::Capture(const Rect& area) {
    Picture picture;
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, kWidth * scale);
    const int bottom = std::min(area.y + area.height, kHeight * scale);
    if (right <= left || bottom <= top) {
        picture.error = "the area lies off the screen";
        return picture;
    }
    // grim takes sway's units: the whole units around the area, read back at sway's scale.
    const int x = left / scale;
    const int y = top / scale;
    const int width = (right + scale - 1) / scale - x;
    const int height = (bottom + scale - 1) / scale - y;
    int status = -1;
    const std::string ppm = host->Run({"grim", "-g",
                                       std::to_string(x) + "," + std::to_string(y) + " " +
                                           std::to_string(width) + "x" + std::to_string(height),
                                       "-t", "ppm", "-"},
                                      &status);
    const Picture read = ParsePpm(ppm);
    if (status != 0 || read.width != width * scale || read.height != height * scale) {
        picture.error = "grim gave no picture of " + std::to_string(width * scale) + " x " +
                        std::to_string(height * scale) + " (status " + std::to_string(status) +
                        ", " + std::to_string(ppm.size()) + " bytes)";
        return picture;
    }
    picture.width = right - left;
    picture.height = bottom - top;
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            picture.pixels.push_back(read.At(column - x * scale, row - y * scale));
        }
    }
    return picture;
}

std::string KWin::Play(const std::vector<std::string>& actions) const {
    std::vector<std::string> argv;
    for (const std::string& word : actions) {
        InputAction action;
        if (!ParseInputAction(word, action)) return "not an input action: " + word;
        if (action.kind != InputAction::Kind::kMove) {
            argv.push_back(word);
            continue;
        }
        std::ostringstream logical;
        logical << "move:" << action.x / scale << "," << action.y / scale;
        argv.push_back(logical.str());
    }
    int status = -1;
    const std::string said = Client(argv, &status);
    if (said == "done\n" && status == 0) return "";
    return "kwin_client ended with status " + std::to_string(status) + ": " + said;
}

bool KWin::PlayInput(const PlacedWindow& window, std::string& why) {
    const Rect& c = window.content;
    why = Play(UserInputOver(c.x, c.y, c.width, c.height, kAwayX * scale, kAwayY * scale));
    return why.empty();
}

bool KWin::ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                            std::string& why) {
    int x = 0;
    int y = 0;
    if (!FindCloseButton(*this, window, x, y, why)) return false;
    why = Play({"move:" + std::to_string(x) + "," + std::to_string(y), "press", "release"});
    clicked = Clock::now();
    return why.empty();
}

bool KWin::Close(const Process& program, const PlacedWindow&) {
    int status = -1;
    const std::string said = Client({"close", std::to_string(program.pid), kWindowTitle}, &status);
    return said == "closed\n" && status == 0;
}

bool KWin::OffersFifo() { return Globals().find("\nwp_fifo_manager_v1 ") != std::string::npos; }

bool KWin::EndDisplay() {
    if (!kwin || !kwin->Running()) return false;
    startedByKWin = Descendants({kwin->pid});
    kwin->Signal(SIGTERM);
    return true;
}

std::vector<std::string> KWin::Stop() {
    std::vector<std::string> killed;
    if (background) {
        background->Signal(SIGTERM);
        if (!background->WaitExit(5)) {
            killed.push_back(std::to_string(background->pid) + " kwin_client");
        }
        background.reset();
    }
    if (kwin) {
        // What KWin started (Xwayland) goes with it; whatever is left is stopped by its pid, and
        // so is what it had started before its display was ended.
        std::set<pid_t> started = Descendants({kwin->pid});
        started.insert(startedByKWin.begin(), startedByKWin.end());
        kwin->Signal(SIGTERM);
        if (!kwin->WaitExit(10)) killed.push_back(std::to_string(kwin->pid) + " kwin_wayland");
        kwin.reset();
        const std::vector<std::string> left = StopByPid(started);
        killed.insert(killed.end(), left.begin(), left.end());
    }
    if (host) {
        const std::vector<std::string> hostKilled = host->Stop();
        killed.insert(killed.end(), hostKilled.begin(), hostKilled.end());
        host.reset();
    }
    return killed;
}
