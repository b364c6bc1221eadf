// SPDX-License-Identifier: Zlib
#pragma once

// The Windows build on Wine's desktop (wine_desktop.h): its row of the scenarios every desktop
// shares, and the fixture and prefixes of the room's own tests. The build's own programs (probe,
// bare-SDL baseline) find their DLLs through WINEPATH, as scripts/test-windows sets it; the
// installed program needs none. Included by sources of the windows_window_tests target, which
// defines the Windows programs' paths (CMakeLists.txt).

#include <memory>
#include <string>
#include <vector>

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include "tests/support/each_desktop.h"
// Xlib's after.
#include "tests/desktops/wine/wine_desktop.h"

// What the Windows SDL itself does in env (entries as Process takes them), asked of the bare-SDL
// probe's Windows build under Wine.
SdlProbe ProbeWindowsSdl(const std::vector<std::string>& env);

// Wine's desktop as a row of the scenarios every desktop shares.
std::vector<DesktopRow> WineDesktopRows();

// The installed Windows program on Wine's desktop, for the room's own tests.
class WineWindow : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override { return std::make_unique<WineDesktop>(); }
    std::string ProgramPath() const override { return WINDOWS_PROGRAM; }
    std::string BaselinePath() const override { return WINDOWS_BASELINE; }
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
