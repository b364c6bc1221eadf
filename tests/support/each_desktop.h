// SPDX-License-Identifier: Zlib
#pragma once

// The scenarios every desktop shares, written once over a table of desktop rows: the driver SDL
// takes there and the frame as that SDL shows it, a user's input that leaves the program open with
// the frame unchanged, each ending (the desktop's close, its close button where it draws one,
// SIGINT, SIGTERM), and the display going away under the program as it goes under the bare-SDL
// baseline. A desktop's room gives its rows (DESKTOP_ROWS); what only that desktop has stays in
// the room. The suites' tests are named ROOM/SUITE.SCENARIO/ROW (ENDING after the row's name).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/on_desktop.h"
#include "tests/support/sdl_in_use.h"

// The video driver SDL takes on a row's desktop, as each SDL does: SDL 2, and SDL 3 (the SDL2 API
// on it, sdl2-compat) where the desktop offers no FIFO presentation protocol and where it does.
struct DriverTaken {
    const char* onSdl2;
    const char* onSdl3;
    const char* onSdl3WithFifo;
};

// A desktop, how the program is started on it, and what is expected there.
struct DesktopRow {
    std::string name;                                // a test name
    std::function<std::unique_ptr<Desktop>()> make;  // the desktop, made anew for each test
    std::vector<std::string> env;                    // the program's own entries: a driver named
    DriverTaken driver;
    // How the frame shows for the driver SDL took (probe): by default exactly, 640 x 480 units.
    std::function<FrameExpected(const SdlProbe& probe)> frame;
    bool closeButton = false;  // the desktop draws a close button that ClickCloseButton clicks
    bool input = true;         // the input scenario runs on the row
    bool endings = true;       // every ending runs on the row; else only the close button's
    // The endings that mean nothing for the program on the row's desktop, left out of the row's
    // (a signal that the desktop's own code ends its client by, before the program could see it).
    std::vector<End> endingsLeftOut;
    bool displayGone = false;  // the display-gone scenario runs on the row
    // What runs there where it is not this machine's build (a Windows build under Wine): the
    // program, the bare-SDL baseline, and the bare-SDL probe asked what SDL does in an environment
    // ("NAME=value" entries, "NAME" to remove one). Empty: this machine's (ProbeSdl).
    std::string program;
    std::string baseline;
    std::function<SdlProbe(const std::vector<std::string>& env)> probe;
    // Why the row does not run here, as the room found when it was configured; empty where it runs.
    std::string notRun;
};

inline void PrintTo(const DesktopRow& row, std::ostream* out) { *out << row.name; }

// Whether SDL makes its window one to one with the screen's pixels on a scaled output, for the
// driver it took (probe): SDL 3 on Wayland with SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on (as
// sdl2-compat sets it). Otherwise (SDL 2, any SDL on X11) the desktop scales its 640 x 480 pixels.
inline bool DrawsOneToOne(const SdlProbe& probe) {
    return TheSdl().onSdl3 && probe.videoDriver == "wayland" && probe.scaleToDisplay;
}

// The program on a row's desktop.
class OnDesktopRow : public OnDesktop {
protected:
    virtual const DesktopRow& Row() const = 0;
    std::unique_ptr<Desktop> MakeDesktop() override { return Row().make(); }
    std::string ProgramPath() const override;
    std::string BaselinePath() const override;
    // What SDL does there in env, asked of the row's probe.
    SdlProbe Probe(const std::vector<std::string>& env) const;
    // Skips, saying why, where the row does not run here or its desktop lacks what it asks of it.
    void SetUp() override;
    // The driver the row expects of the SDL in use on this desktop.
    std::string ExpectedDriver();
    // The frame the row expects for the driver SDL takes.
    FrameExpected ExpectedFrame(const SdlProbe& probe) const;
};

class EachDesktop : public OnDesktopRow, public testing::WithParamInterface<DesktopRow> {
protected:
    const DesktopRow& Row() const override { return GetParam(); }
};

struct DesktopEnding {
    DesktopRow row;
    Ending ending;
};

inline void PrintTo(const DesktopEnding& c, std::ostream* out) {
    *out << c.row.name << " " << c.ending.name;
}

class EndingOnEachDesktop : public OnDesktopRow, public testing::WithParamInterface<DesktopEnding> {
protected:
    const DesktopRow& Row() const override { return GetParam().row; }
};

class DisplayGoneOnEachDesktop : public EachDesktop {};
class InputOnEachDesktop : public EachDesktop {};

// The rows' cases of each suite.
std::vector<DesktopRow> InputRows(const std::vector<DesktopRow>& rows);
std::vector<DesktopEnding> EndingRows(const std::vector<DesktopRow>& rows);
std::vector<DesktopRow> DisplayGoneRowsOf(const std::vector<DesktopRow>& rows);

std::string RowTestName(const testing::TestParamInfo<DesktopRow>& param);
std::string EndingTestName(const testing::TestParamInfo<DesktopEnding>& param);

// The shared scenarios over rows (a vector of DesktopRow), each test named ROOM/SUITE.TEST/ROW.
#define DESKTOP_ROWS(ROOM, rows)                                                             \
    INSTANTIATE_TEST_SUITE_P(ROOM, EachDesktop, testing::ValuesIn(rows), RowTestName);       \
    INSTANTIATE_TEST_SUITE_P(ROOM, InputOnEachDesktop, testing::ValuesIn(InputRows(rows)),   \
                             RowTestName);                                                   \
    INSTANTIATE_TEST_SUITE_P(ROOM, EndingOnEachDesktop, testing::ValuesIn(EndingRows(rows)), \
                             EndingTestName);                                                \
    INSTANTIATE_TEST_SUITE_P(ROOM, DisplayGoneOnEachDesktop,                                 \
                             testing::ValuesIn(DisplayGoneRowsOf(rows)), RowTestName)
