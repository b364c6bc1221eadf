// SPDX-License-Identifier: Zlib
// A wlroots compositor started headless in a runtime folder of its own, its virtual pointer and
// keyboard, and grim's picture of its output.

#include "tests/desktops/wlroots/headless_compositor.h"

#include <algorithm>
#include <csignal>
#include <sstream>

#include "tests/support/text.h"
#include "tests/support/user_input.h"

// Reads the text header through the stream, then takes the pixels straight from the string by
// offset. A header that does not parse, or a size that does not match it exactly, gives an empty
// picture.
Picture ParsePpm(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Only one character may be skipped here: the first pixel byte can itself have the value of a
    // space or newline, which >> would swallow.
    in.get();  // the one whitespace character before the pixels
    if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return {};
    const auto offset = static_cast<size_t>(in.tellg());
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The exact match rejects both cut-off and overlong output. For example, "P6\n2 1\n255\n" is
    // 11 bytes, so a 2 x 1 picture must be 17 bytes in all.
    if (ppm.size() != offset + 3 * count) return {};
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(count);
    const auto byte = [&](size_t i) {
        // The cast through unsigned char keeps bytes above 127 from being sign-extended where char
        // is signed, which would spill ones into the other channels.
        return static_cast<uint32_t>(static_cast<unsigned char>(ppm[offset + i]));
    };
    for (size_t i = 0; i < count; ++i) {
        // Packs a pixel as 0xRRGGBB: the bytes 255, 0, 255 become 0xFF00FF.
        picture.pixels[i] = (byte(3 * i) << 16) | (byte(3 * i + 1) << 8) | byte(3 * i + 2);
    }
    return picture;
}

HeadlessCompositor::HeadlessCompositor(const std::string& prefix) : runtime(prefix + "-runtime") {}

// In a destructor the call reaches this class's own Stop, not a subclass's override. After an
// earlier Stop it finds nothing left to end.
HeadlessCompositor::~HeadlessCompositor() { Stop(); }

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

// Needs Start to have run, since it reads the compositor's process. A process that has ended is an
// error even when up is true; one that is up and running leaves error as it was.
void HeadlessCompositor::SayWhyNotUp(bool up, double seconds, const std::string& state) {
    if (!compositor->Running()) {
        error = program + " ended with status " + std::to_string(compositor->status) + ": " +
                compositor->Err();
    } else if (!up) {
        error = program + " not ready within " + std::to_string(seconds) + " s (" + state +
                "): " + compositor->Err();
    }
}

void HeadlessCompositor::OnceUp(int width, int height, bool devices) {
    // An error from the start is kept, and no devices are tried on a compositor that did not come
    // up.
    if (!error.empty() || !devices) return;
    int status = -1;
    const std::string listed = Run({WAYLAND_INPUT, "--globals"}, &status);
    globals = Lines(listed);
    if (status != 0 || !Offers("wl_seat")) {
        error = "wayland_input --globals listed no seat (status " + std::to_string(status) +
                "): " + listed;
        return;
    }
    outputWidth = width;
    outputHeight = height;
    // ClientEnv is read here, so waylandDisplay has to be set before OnceUp is called.
    input = std::make_unique<VirtualInput>(WAYLAND_INPUT, width, height, ClientEnv());
    std::string why;
    if (!input->Ready(why)) error = "the virtual pointer and keyboard were not made: " + why;
}

bool HeadlessCompositor::Offers(const std::string& global) const {
    // The list stays empty until OnceUp has run with devices, so before that the answer is false
    // for every name.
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
    // The last two arguments lie a fortieth of the output in from its far edges: 999, 749 on a
    // 1024 x 768 output.
    return Play(UserInputOver(c.x, c.y, c.width, c.height, outputWidth - outputWidth / 40,
                              outputHeight - outputHeight / 40),
                why);
}

std::vector<std::string> HeadlessCompositor::Stop() {
    // The input tool is a client of the compositor, so it is ended while the compositor still
    // runs.
    input.reset();
    if (compositor == nullptr) return {};
    // Taken now, because the pid is gone once the process object is dropped. The entry is returned
    // only when the compositor outlasted the 10 s after SIGTERM.
    const std::string entry = std::to_string(compositor->pid) + " " + program;
    compositor->Signal(SIGTERM);
    const bool ended = compositor->WaitExit(10);
    compositor.reset();  // killed if it is still there
    if (ended) return {};
    return {entry};
}

bool HeadlessCompositor::EndDisplay() {
    if (compositor == nullptr || !compositor->Running()) return false;
    // Only signals and does not wait; the process object stays, so a later Stop still waits for
    // it.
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

Picture GrimCapture(const std::vector<std::string>& env, const Rect& wanted, int outputWidth,
                    int outputHeight, double scale) {
    // Clips both edges to the output, so the size shrinks with a moved corner: x -10 and width 100
    // become x 0 and width 90.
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
        // The capture can be a row or column smaller than the output size given, so the area is
        // clipped again to what grim returned: 36 rows from y 1500 become 35 in a picture 1535
        // high.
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
    const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height);
    const std::string ppm = RunToEnd({"grim", "-g", geometry, "-t", "ppm", "-"}, env, &status);
    Picture picture = ParsePpm(ppm);
    // An unreadable capture has width 0 and fails this test too, as the clipped area is at least
    // one pixel wide.
    if (status != 0 || picture.width != area.width || picture.height != area.height) {
        picture = {};
        picture.error = "grim gave no picture of " + geometry + " (status " +
                        std::to_string(status) + ", " + std::to_string(ppm.size()) + " bytes)";
    }
    return picture;
}
