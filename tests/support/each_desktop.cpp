// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares, over the rows its room gives.

#include "tests/support/each_desktop.h"

#include <algorithm>
#include <iostream>

#include "tests/support/real_program.h"
#include "tests/support/text.h"

// A room may have rows for which some scenarios do not run (a desktop whose display cannot be
// ended under its clients).
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EachDesktop);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InputOnEachDesktop);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndingOnEachDesktop);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DisplayGoneOnEachDesktop);

void OnDesktopRow::SetUp() {
    if (!Row().notRun.empty()) GTEST_SKIP() << Row().name << " does not run here: " << Row().notRun;
    OnDesktop::SetUp();
    if (HasFatalFailure()) return;
    const std::string lacks = desktop->Lacks();
    if (!lacks.empty()) GTEST_SKIP() << lacks;
}

std::string OnDesktopRow::ExpectedDriver() {
    const DriverTaken& d = Row().driver;
    if (!TheSdl().onSdl3) return d.onSdl2;
    return desktop->OffersFifo() ? d.onSdl3WithFifo : d.onSdl3;
}

std::string OnDesktopRow::ProgramPath() const {
    return Row().program.empty() ? OnDesktop::ProgramPath() : Row().program;
}

std::string OnDesktopRow::BaselinePath() const {
    return Row().baseline.empty() ? OnDesktop::BaselinePath() : Row().baseline;
}

SdlProbe OnDesktopRow::Probe(const std::vector<std::string>& env) const {
    return Row().probe ? Row().probe(env) : ProbeSdl(env);
}

FrameExpected OnDesktopRow::ExpectedFrame(const SdlProbe& probe) const {
    return Row().frame ? Row().frame(probe) : FrameExpected{};
}

std::vector<DesktopRow> InputRows(const std::vector<DesktopRow>& rows) {
    std::vector<DesktopRow> taken;
    for (const DesktopRow& row : rows) {
        if (row.input) taken.push_back(row);
    }
    return taken;
}

std::vector<DesktopEnding> EndingRows(const std::vector<DesktopRow>& rows) {
    std::vector<DesktopEnding> taken;
    for (const DesktopRow& row : rows) {
        if (row.endings) {
            for (const Ending& ending : Endings()) {
                const auto& out = row.endingsLeftOut;
                if (std::find(out.begin(), out.end(), ending.how) == out.end()) {
                    taken.push_back({row, ending});
                }
            }
        }
        if (row.closeButton) taken.push_back({row, {"CloseButton", End::kCloseButton}});
    }
    return taken;
}

std::vector<DesktopRow> DisplayGoneRowsOf(const std::vector<DesktopRow>& rows) {
    std::vector<DesktopRow> taken;
    for (const DesktopRow& row : rows) {
        if (row.displayGone) taken.push_back(row);
    }
    return taken;
}

std::string RowTestName(const testing::TestParamInfo<DesktopRow>& param) {
    return param.param.name;
}

std::string EndingTestName(const testing::TestParamInfo<DesktopEnding>& param) {
    return param.param.row.name + "_" + param.param.ending.name;
}

// The driver SDL takes on the desktop, as the bare-SDL probe shows, and the window showing the
// frame as the row expects for that driver; closed the desktop's way.
TEST_P(EachDesktop, SdlTakesItsDriverThereAndTheWindowShowsTheFrame) {
    const DesktopRow& row = GetParam();
    const std::string expected = ExpectedDriver();
    const SdlProbe probe = Probe(ProgramEnv(row.env));
    std::cout << "[ measured ] " << TheSdl().description << " on " << desktop->Name() << " ("
              << row.name << ") takes the " << probe.videoDriver << " video driver; the desktop "
              << (desktop->OffersFifo() ? "offers" : "does not offer") << " wp_fifo_manager_v1"
              << std::endl;
    RecordProperty("video driver taken", probe.videoDriver);
    ASSERT_EQ(probe.videoDriver, expected) << "expected for " << TheSdl().description;
    ASSERT_EQ(probe.step, "") << probe.text;

    const auto program = Launch(row.env);
    const SeenFrame seen = WaitForFrame(*program, ExpectedFrame(probe));
    ASSERT_TRUE(seen.shown);
    Report(row.name + " launch-to-frame", SecondsSince(started));
    RecordProperty("frame", Describe(seen.frame));
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, row.name);
}

// A user's input over the window (Desktop::PlayInput) leaves the program running, the frame as it
// was.
TEST_P(InputOnEachDesktop, LeavesItOpenWithTheFrameUnchanged) {
    const DesktopRow& row = GetParam();
    const FrameExpected expected = ExpectedFrame(Probe(ProgramEnv(row.env)));
    const auto program = Launch(row.env);
    const SeenFrame seen = WaitForFrame(*program, expected);
    ASSERT_TRUE(seen.shown);

    std::string why;
    ASSERT_TRUE(desktop->PlayInput(seen.window, why))
        << desktop->Name() << " did not take the input: " << why;
    EXPECT_FALSE(program->WaitExit(desktop->EndingSeconds()))
        << "ended on input with status " << program->status;
    const SeenFrame after = LookNow(*program, expected);
    EXPECT_TRUE(after.shown) << "after the input: "
                             << Size(after.window.unitsWidth, after.window.unitsHeight) << ", "
                             << Describe(after.frame);
    EXPECT_EQ(Size(after.window.content.width, after.window.content.height),
              Size(seen.window.content.width, seen.window.content.height))
        << "the window's content changed size on the input";
    if (HasFailure()) return;
    EndAndExpectCleanExit(*program, after.window, End::kUserClose, row.name + " after-input");
}

// Each ending the row's desktop offers ends the program cleanly within the desktop's bound.
TEST_P(EndingOnEachDesktop, EndsTheProgramCleanly) {
    const auto& [row, ending] = GetParam();
    const FrameExpected expected = ExpectedFrame(Probe(ProgramEnv(row.env)));
    const auto program = Launch(row.env);
    const SeenFrame seen = WaitForFrame(*program, expected);
    ASSERT_TRUE(seen.shown);
    EndAndExpectCleanExit(*program, seen.window, ending.how, row.name + " " + ending.name);
}

// Ending the display under the program once it shows its frame ends the program as SDL ends
// there, as the bare-SDL baseline shows on a desktop of its own made the same way.
TEST_P(DisplayGoneOnEachDesktop, EndsWithinItsBoundOfTheDisplaysEndAsBareSdlDoes) {
    const DesktopRow& row = GetParam();
    ExpectEndsWithItsDisplayAsBareSdlDoes(BaselinePath(), row.env, row.name);
}
