// SPDX-License-Identifier: Zlib
// The Windows build's row on Wine's desktop, and Wine's prefixes and probe for the room's tests.

#include "tests/windows/windows_desktops.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/child.h"
#include "tests/support/temporary_folder.h"

SdlProbe ProbeWindowsSdl(const std::vector<std::string>& env) {
    Process probe(UnderWine(WINDOWS_PROBE), env);
    const bool ended = EndWithin(probe, kExitTimeout);
    return ParseSdlProbe(probe.Out(), ended ? "status " + std::to_string(probe.status)
                                            : "still running after the time allowed");
}

// The Windows SDL has one video driver, windows, whichever SDL this machine has. No window
// manager runs, so no title bar is drawn and no close button is clicked. SIGINT reaches a Windows
// program under Wine as Ctrl+C, which SDL turns into its quit event: the program and the bare-SDL
// baseline end with status 0, about 2 s after it as after the close request. SIGTERM Wine does not
// hand on: the process ends by the signal at once (status 143, seen for both), as a Windows
// program ends by TerminateProcess, with nothing of its own run, so there is no ending of the
// program's to check. As the X server goes, Wine's X11 driver ends the process with Xlib's report
// of the lost display and status 1, the program and the bare-SDL baseline alike.
std::vector<DesktopRow> WineDesktopRows() {
    DesktopRow row;
    row.name = "Wine";
    row.make = [] { return std::make_unique<WineDesktop>(); };
    row.driver = {"windows", "windows", "windows"};
    row.endingsLeftOut = {End::kSigterm};
    row.displayGone = true;
    row.program = WINDOWS_PROGRAM;
    row.baseline = WINDOWS_BASELINE;
    row.probe = ProbeWindowsSdl;
    return {row};
}

FreshPrefix::FreshPrefix() {
    dir = MakeTemporaryFolder("wine-prefix");
    if (dir.empty()) std::abort();
}

FreshPrefix::~FreshPrefix() {
    EndWineSession(dir);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::vector<std::string> FreshPrefix::Env() const {
    return {"WINEPREFIX=" + dir, "WINEPATH", "WINEDLLPATH"};
}
