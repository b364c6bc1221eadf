// SPDX-License-Identifier: Zlib
#pragma once

// Wine's desktop: the Windows build under Wine's X11 driver, in an X server of the test's own
// (Xvfb, no window manager), looked at, played input on and closed through Xlib as on Linux, its
// row of the scenarios every desktop shares, and the fixture of the room's own tests. The build's
// own programs (probe, bare-SDL baseline) find their DLLs through WINEPATH, as scripts/test-windows
// sets it; the installed program needs none. Included by sources of the windows_window_tests
// target, which defines WINE, WINE_PREFIX and the Windows programs' paths (CMakeLists.txt).

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include "tests/support/each_desktop.h"
// Xlib's after.
#include "tests/support/xsession.h"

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

// What the Windows SDL itself does in env (entries as Process takes them), asked of the bare-SDL
// probe's Windows build under Wine.
SdlProbe ProbeWindowsSdl(const std::vector<std::string>& env);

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

// Wine's desktop as a row of the scenarios every desktop shares.
std::vector<DesktopRow> WineDesktopRows();

// The installed Windows program on Wine's desktop, for the room's own tests.
class WineWindow : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override { return std::make_unique<WineDesktop>(); }
    std::string ProgramPath() const override { return WINDOWS_PROGRAM; }
};

// A Wine prefix of its own, made on first use and removed with its server afterwards.
class FreshPrefix {
public:
    FreshPrefix();
    ~FreshPrefix();
    FreshPrefix(const FreshPrefix&) = delete;
    FreshPrefix& operator=(const FreshPrefix&) = delete;

    // Wine's own entries and no path of DLLs besides the program's folder and Windows' own.
    std::vector<std::string> Env() const;

    std::string dir;
};
