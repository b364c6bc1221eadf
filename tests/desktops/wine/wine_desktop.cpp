// SPDX-License-Identifier: Zlib
// Wine's desktop, and the command and environment of a program under Wine.

#include "tests/desktops/wine/wine_desktop.h"

std::vector<std::string> UnderWine(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> argv{WINE, exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> WineEnv(const std::vector<std::string>& entries) {
    // A bare name takes that variable out of the environment, while NAME=value sets it. The
    // caller's entries go last, so a test's own values follow these defaults.
    std::vector<std::string> env{"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY",
                                 "WINEDEBUG=-all"};
    env.insert(env.end(), entries.begin(), entries.end());
    return env;
}

const std::vector<std::string> kTestPrefix{"WINEPREFIX=" WINE_PREFIX};

void EndWineSession(const std::string& prefix) {
    // The server is found by its prefix, so sessions in other prefixes keep running.
    Process stop({"wineserver", "-k"}, {"WINEPREFIX=" + prefix});
    stop.WaitExit(kExitTimeout);
}

// The base class is constructed before this body runs, and no program has been started through
// this desktop yet.
WineDesktop::WineDesktop() { EndWineSession(WINE_PREFIX); }

std::vector<std::string> WineDesktop::ClientEnv() const {
    std::vector<std::string> env = WineEnv(XvfbDesktop::ClientEnv());
    env.insert(env.end(), kTestPrefix.begin(), kTestPrefix.end());
    return env;
}

std::vector<std::string> WineDesktop::Command(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), WINE);
    return argv;
}

std::vector<std::string> WineDesktop::Stop() {
    // The session goes first, while the X server that its desktop process is connected to still
    // runs.
    EndWineSession(WINE_PREFIX);
    return XvfbDesktop::Stop();
}
