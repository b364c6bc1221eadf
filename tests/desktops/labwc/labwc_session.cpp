// SPDX-License-Identifier: Zlib
// labwc started headless in a runtime folder of its own, and what grim and its toplevel list show.

#include "tests/desktops/labwc/labwc_session.h"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/text.h"
#include "tests/support/title_bar.h"

namespace {

constexpr double kComingUpTimeout = 20;  // seconds for the compositor to come up
// The output's size in its units.
constexpr int kOutputWidth = 1024;
constexpr int kOutputHeight = 768;
const char* const kTitle = kWindowTitle;

// Every window's frame at the output's top-left corner, as labwc's rule moves it once mapped; the
// rest is labwc's own (its theme, title bar and bindings).
const char kRcXml[] = R"(<?xml version="1.0"?>
<labwc_config>
  <core><decoration>server</decoration></core>
  <windowRules>
    <windowRule title="*"><action name="MoveTo" x="0" y="0"/></windowRule>
  </windowRules>
</labwc_config>
)";

int Pixels(int units, double scale) { return static_cast<int>(std::lround(units * scale)); }

// The output's mode at a scale.
std::string Mode(double scale) {
    return std::to_string(Pixels(kOutputWidth, scale)) + "x" +
           std::to_string(Pixels(kOutputHeight, scale));
}

}  // namespace

Labwc::Labwc(bool xwayland, double outputScale) : HeadlessCompositor("labwc"), scale(outputScale) {
    const std::string& dir = runtime.Path();
    // Its configuration folder, and the user's configuration and data folders, are the test's own.
    const std::string config = dir + "/config";
    for (const std::string& folder : {config, dir + "/config-home", dir + "/data-home"}) {
        mkdir(folder.c_str(), 0700);
    }
    { std::ofstream(config + "/rc.xml") << kRcXml; }
    // labwc hands its clients the display of its Xwayland; this client writes it down.
    {
        std::ofstream(config + "/autostart")
            << "echo \"$DISPLAY\" > " << dir << "/display.part && mv " << dir << "/display.part "
            << dir << "/display\n";
    }
    Start({"labwc", "--config-dir", config},
          {"XDG_CONFIG_HOME=" + dir + "/config-home", "XDG_CONFIG_DIRS=" + config,
           "XDG_DATA_HOME=" + dir + "/data-home", "XCURSOR_THEME", "XCURSOR_SIZE"});

    // Ready once its socket is there, its autostart has run and the output answers at its size and
    // scale (in thousandths).
    const std::string wanted =
        "HEADLESS-1 " + Mode(scale) + " " + std::to_string(Pixels(1000, scale));
    std::string display;
    std::string reported;
    const bool up = WaitFor(kComingUpTimeout, [&] {
        if (!compositor->Running()) return true;
        if (waylandDisplay.empty()) waylandDisplay = runtime.Socket("wayland-");
        display = Trimmed(ReadFile(dir + "/display"));
        if (waylandDisplay.empty() || display.empty()) return false;
        Run({"wlr-randr", "--output", "HEADLESS-1", "--custom-mode", Mode(scale), "--scale",
             std::to_string(scale)});
        reported = Trimmed(Run({"sh", "-c",
                                "wlr-randr --json | jq -r '.[] | select(.enabled) | \"\\(.name) "
                                "\\(.modes[] | select(.current) | \"\\(.width)x\\(.height)\") "
                                "\\(.scale * 1000 | round)\"'"}));
        return reported == wanted;
    });
    SayWhyNotUp(up, kComingUpTimeout,
                "socket \"" + waylandDisplay + "\", X display \"" + display + "\", output \"" +
                    reported + "\", wanted \"" + wanted + "\"");
    if (!error.empty()) return;
    if (xwayland) x11Display = display;
    version = Trimmed(Run({"labwc", "--version"}));
    // labwc draws the cursor into the output, at its middle while no pointer has moved it: the
    // virtual pointer takes it to the far corner, off any window.
    OnceUp(Pixels(kOutputWidth, scale), Pixels(kOutputHeight, scale), true);
}

std::string Labwc::AppId() const {
    // wlrctl lists each toplevel as "APP_ID: TITLE".
    const std::string suffix = std::string(": ") + kTitle;
    for (const std::string& line : Lines(Run({"wlrctl", "toplevel", "list"}))) {
        if (line.size() > suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return line.substr(0, line.size() - suffix.size());
        }
    }
    return "";
}

PlacedWindow FrameAtOrigin(const Picture& output, double scale) {
    PlacedWindow window;
    if (output.width < 4 || output.height < 4) return window;
    // The output's top-right corner shows the desktop beneath: no window reaches there, nor the
    // parked cursor.
    const unsigned desktop = output.At(output.width - 1, 0);
    int bottom = output.height - 1;
    while (bottom >= 0 && !Differs(output.At(0, bottom), desktop)) --bottom;
    if (bottom < 0) return window;
    const unsigned border = output.At(0, bottom);
    int width = 0;
    while (width < output.width && !Differs(output.At(width, bottom), border)) ++width;
    int borderWidth = 0;
    while (bottom - borderWidth >= 0 &&
           !Differs(output.At(width / 2, bottom - borderWidth), border)) {
        ++borderWidth;
    }
    // Down a column of the title bar away from its title and buttons, from below the top border.
    const int column = width / 4;
    const unsigned bar = output.At(column, borderWidth);
    int top = borderWidth;
    while (top <= bottom && !Differs(output.At(column, top), bar)) ++top;
    window.found = true;
    window.frame = {0, 0, width, bottom + 1};
    window.content = {borderWidth, top, width - 2 * borderWidth, bottom + 1 - borderWidth - top};
    window.scale = scale;
    window.unitsWidth = static_cast<int>(std::lround(window.content.width / scale));
    window.unitsHeight = static_cast<int>(std::lround(window.content.height / scale));
    return window;
}

PlacedWindow Labwc::Find(const Process&) {
    if (AppId().empty()) {
        // The program's is the only toplevel its tests start: alone under another title, it is
        // the program's window misnamed.
        PlacedWindow window;
        const std::vector<std::string> toplevels = Lines(Run({"wlrctl", "toplevel", "list"}));
        const std::size_t colon =
            toplevels.size() == 1 ? toplevels[0].find(": ") : std::string::npos;
        if (colon != std::string::npos) window.otherTitle = toplevels[0].substr(colon + 2);
        return window;
    }
    const Picture output = GrimOutput(ClientEnv());
    if (!output.error.empty()) return {};
    return FrameAtOrigin(output, scale);
}

Picture Labwc::Capture(const Rect& area) {
    return GrimCapture(ClientEnv(), area, Pixels(kOutputWidth, scale), Pixels(kOutputHeight, scale),
                       scale);
}

bool Labwc::Close(const Process&, const PlacedWindow&) {
    int status = -1;
    Run({"wlrctl", "toplevel", "close", std::string("title:") + kTitle}, &status);
    return status == 0;
}

bool Labwc::ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                             std::string& why) {
    int column = 0;
    int row = 0;
    if (!FindCloseButton(*this, window, column, row, why)) return false;
    if (!Play({"move:" + std::to_string(column) + "," + std::to_string(row), "press", "release"},
              why)) {
        return false;
    }
    clicked = Clock::now();
    return true;
}
