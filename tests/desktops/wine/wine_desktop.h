// SPDX-License-Identifier: Zlib
#pragma once

// Wine's desktop: Windows programs under Wine's X11 driver, in an X server of the test's own
// (Xvfb, no window manager), looked at, played input on and closed through Xlib as on Linux. The
// wine_desktop library defines WINE and WINE_PREFIX for it and for its users (CMakeLists.txt).

#include <string>
#include <vector>

#include "tests/desktops/x11/xsession.h"

constexpr double kWineStartTimeout = 60;  // seconds until the window shows the frame under Wine
constexpr double kExitTimeout = 20;       // seconds for a program under Wine to end on its own

// The command that runs a Windows program under Wine.
std::vector<std::string> UnderWine(const std::string& exe,
                                   const std::vector<std::string>& args = {});

// Nothing of SDL's configuration from the caller's environment, and Wine quiet but where a test
// asks for its debug channels; then entries.
std::vector<std::string> WineEnv(const std::vector<std::string>& entries);

// The tests' own Wine prefix, as an entry of the environment.
extern const std::vector<std::string> kTestPrefix;

// Ends the Wine session in prefix: its server, and the desktop process that holds the X
// connection, stay with the display of the first program started in it.
void EndWineSession(const std::string& prefix);

// Wine's X11 driver on an X server of the test's own (Xvfb, no window manager), in the tests'
// prefix, quiet but where a test asks for its debug channels. Wine takes longer than a Linux
// program to start and to end, Wine's own start and end included. Each desktop ends the session
// of the tests' prefix as it starts and as it stops, so that its programs start on its own X
// server.
class WineDesktop : public XvfbDesktop {
public:
    WineDesktop();

    std::string Name() const override { return "Wine on Xvfb"; }
    std::vector<std::string> ClientEnv() const override;
    std::vector<std::string> Command(std::vector<std::string> argv) const override;
    double StartTimeout() const override { return kWineStartTimeout; }
    double CloseTimeout() const override { return kExitTimeout; }
    // A program under Wine ends about 2 s after its window's close or SIGINT (the bare-SDL
    // program as well).
    double EndingSeconds() const override { return 3; }
    std::vector<std::string> Stop() override;
};
