// SPDX-License-Identifier: Zlib
#pragma once

// The fixture of every test that runs the real program on a desktop (tests/support/desktop.h): the
// program started as the desktop's client, its window and frame waited for, its end asked for the
// user's way or by a signal, and its clean exit checked. A room derives from it and makes its
// desktop in MakeDesktop; what only that desktop has (sway's tree, GNOME's title bar, openbox's
// requests) the room checks itself, through its own desktop's type.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/process.h"
#include "tests/support/scaled_frame.h"

// How a row expects the window to show: its content's size in the desktop's units, what the
// desktop may do to its pixels, and what must show there (by default exactly the frame).
struct FrameExpected {
    int unitsWidth = kFrameWidth;
    int unitsHeight = kFrameHeight;
    Allowance allowance;
    std::function<bool(const FrameOnScreen&)> shows;  // empty: Shown::kExact
    std::string wanted = "exact";                     // what shows asks for, for a failure message
};

// What the wait for the frame saw last.
struct SeenFrame {
    PlacedWindow window;
    FrameOnScreen frame;
    bool shown = false;  // as expected, at the expected size
};

// How a test ends the program: the user's close as the desktop does it, a click on the close
// button of the window's title bar (where the room knows where it is: ClickCloseButton), or a
// signal.
enum class End { kUserClose, kCloseButton, kSigint, kSigterm };

struct Ending {
    const char* name;  // a test name
    End how;
};

inline void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

// The endings every desktop offers: its user's close, SIGINT and SIGTERM.
inline const std::vector<Ending>& Endings() {
    static const std::vector<Ending> endings{
        {"CloseRequest", End::kUserClose}, {"SIGINT", End::kSigint}, {"SIGTERM", End::kSigterm}};
    return endings;
}

class OnDesktop : public testing::Test {
protected:
    // The desktop of this test, made anew for each test.
    virtual std::unique_ptr<Desktop> MakeDesktop() = 0;

    // Makes the desktop and fails the test where it cannot be used.
    void SetUp() override;
    // Stops the desktop; fails the test where something it started had to be killed.
    void TearDown() override;

    // The program's environment there: the desktop's client environment, no SDL driver named,
    // then env, then what the sanitized build needs (glFree: the program is kept away from GL,
    // so that LeakSanitizer can check its end).
    std::vector<std::string> ProgramEnv(const std::vector<std::string>& env,
                                        bool glFree = false) const;

    // The program under test: the real program built here, unless a room tests another build.
    virtual std::string ProgramPath() const;
    // The bare-SDL baseline of that build (bench/baseline.c).
    virtual std::string BaselinePath() const;

    // Starts the real program with these arguments, through the desktop's Command, or behind a
    // wrapper (valgrind) that runs it itself; notes the time in started.
    std::unique_ptr<Process> Launch(const std::vector<std::string>& env,
                                    const std::vector<std::string>& args = {},
                                    const std::vector<std::string>& wrapper = {},
                                    bool glFree = false);
    // Starts any command as the desktop's client, with ProgramEnv(env, glFree), as it is given.
    std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, bool glFree = false);

    // Looks every few milliseconds until the window shows the frame as expected; fails the test if
    // it never does within the desktop's StartTimeout (or the deadline), or as soon as the window
    // has shown the same wrong drawing for kSettledSeconds.
    SeenFrame WaitForFrame(Process& program, const FrameExpected& expected = {});
    SeenFrame WaitForFrame(Process& program, Deadline& deadline,
                           const FrameExpected& expected = {});

    // One look at the window now, as WaitForFrame looks.
    SeenFrame LookNow(const Process& program, const FrameExpected& expected = {});

    // Clicks the close button of the window's title bar as a user does (Desktop::ClickCloseButton),
    // and gives the time of the click's end, when the request is made; fails the test where the
    // desktop could not.
    Clock::time_point ClickCloseButton(const PlacedWindow& window);

    // Ends the program as how says and checks its clean exit, reporting the time under label.
    // Where it takes longer than the desktop's CloseTimeout, as on a loaded machine, the bare-SDL
    // baseline, started as the program last was and ended the same way, is the measure: the
    // program may take kBaselineSlack beyond it and kBaselineSlackShare of its time, and has hung
    // where it still runs after kCloseHangTimeout.
    void EndAndExpectCleanExit(Process& program, const PlacedWindow& window, End how,
                               const std::string& label);
    // Asks for the end as how says; gives when the request was made.
    Clock::time_point RequestEnd(Process& program, const PlacedWindow& window, End how);
    // Checks that the program ends within the desktop's CloseTimeout of requested, with status 0
    // and nothing on standard output, and reports how long it took under label.
    void ExpectCleanExit(Process& program, Clock::time_point requested, const std::string& label);

    // Ends the display under the program once it shows its frame, then under the bare-SDL
    // baseline (whose path is given) on a desktop made anew the same way, each started with env:
    // the program must end within the desktop's CloseTimeout, leave no process of its own, and
    // end with the status and output the baseline ends with. Reports the times under label.
    void ExpectEndsWithItsDisplayAsBareSdlDoes(const std::string& baseline,
                                               const std::vector<std::string>& env,
                                               const std::string& label);

    std::unique_ptr<Desktop> desktop;
    Clock::time_point started;

private:
    // How long the baseline, started as the program was last launched, takes to end as how says
    // once it shows its frame; -1 after a failure of the test where it does not.
    double BaselineEndSeconds(End how);
    // What ExpectCleanExit checks of a program that has ended, seconds after the request.
    void ExpectEndedCleanly(const Process& program, double seconds, const std::string& label);

    std::vector<std::string> launchedEnv;  // as Launch was last given it
    bool launchedGlFree = false;
};

// What the program may take beyond the bare-SDL baseline that makes the same SDL calls, run the
// same way: seconds, and a share of the baseline's own time, which grows with a machine's load
// and an emulator's slowness, as the noise between two runs does.
constexpr double kBaselineSlack = 0.3;
constexpr double kBaselineSlackShare = 0.25;
