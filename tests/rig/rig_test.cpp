// SPDX-License-Identifier: Zlib
// The checks the other rooms make of the program, fed known-good and known-bad cases: a check that
// passes the bad case would leave every room that relies on it green over a real fault.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/on_desktop.h"
#include "tests/support/process.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/title_bar.h"

namespace {

// WaitForPicture over a scripted window: the look at each call, the last repeated from then on,
// or the whole list again where it cycles.
struct PictureCase {
    const char* name;
    std::vector<Look> looks;
    Waited expected;
    bool cycles = false;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

// How long a wait may go on: longer than kSettledSeconds, so that a settled wrong picture ends it
// first.
constexpr double kWaitSeconds = kSettledSeconds + 1.5;

class WaitingForAPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(WaitingForAPicture, EndsAsThePicturesSay) {
    const PictureCase& c = GetParam();
    size_t call = 0;
    const auto start = Clock::now();
    const Waited waited = WaitForPicture(kWaitSeconds, [&] {
        const size_t n = c.looks.size();
        const Look& look = c.looks[c.cycles ? call % n : std::min(call, n - 1)];
        ++call;
        return look;
    });
    const double took = SecondsSince(start);
    EXPECT_EQ(waited, c.expected) << "after " << took << " s and " << call << " looks";
    if (c.expected == Waited::kSettledWrong) {
        // Settled only once the same drawing stayed kSettledSeconds, and not much later.
        EXPECT_GE(took, kSettledSeconds);
        EXPECT_LT(took, kWaitSeconds);
    }
}

const Look kNothing{};
const Look kWrong{false, true, "640 x 480: the line missing"};
const Look kOtherWrong{false, true, "640 x 480: the line one row low"};
const Look kRight{true, true, "640 x 480: exact"};

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingForAPicture,
    testing::Values(
        PictureCase{"RightAtOnce", {kRight}, Waited::kDone},
        PictureCase{
            "RightAfterNothingAndAWrongOne", {kNothing, kWrong, kWrong, kRight}, Waited::kDone},
        // A drawing that is not the frame and stays is what the program shows: it fails then,
        // well before the time is up, and is never taken for the frame.
        PictureCase{"AWrongDrawingThatStays", {kNothing, kWrong}, Waited::kSettledWrong},
        // Nothing drawn, or a drawing that still changes, is waited for to the end.
        PictureCase{"NothingDrawn", {kNothing}, Waited::kTimedOut},
        PictureCase{"StillChanging", {kWrong, kOtherWrong}, Waited::kTimedOut, true},
        PictureCase{"WrongThenGoneThenWrong", {kWrong, kWrong, kNothing}, Waited::kTimedOut, true}),
    [](const testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.name); });

// The frame exactly as the program draws it.
Picture ExactFrame() {
    Picture frame{
        kFrameWidth, kFrameHeight,
        std::vector<uint32_t>(static_cast<size_t>(kFrameWidth * kFrameHeight), kFrameBackground),
        ""};
    for (int x = 0; x <= kFrameLineLastX; ++x) {
        frame.pixels[static_cast<size_t>(x / kFrameLineRun * kFrameWidth + x)] = kFrameLineColour;
    }
    return frame;
}

// A desktop whose one window is scripted look by look: the title it has at each look (none: no
// window yet), the last repeated from then on. Under the program's title it shows the exact frame.
class ScriptedDesktop : public Desktop {
public:
    explicit ScriptedDesktop(std::vector<std::optional<std::string> > scripted)
        : titles(std::move(scripted)) {}

    std::string Name() const override { return "the scripted desktop"; }
    std::string Error() const override { return ""; }
    std::vector<std::string> ClientEnv() const override { return {}; }
    double StartTimeout() const override { return kStartSeconds; }
    PlacedWindow Find(const Process&) override {
        const std::optional<std::string>& title = titles[std::min(looks++, titles.size() - 1)];
        PlacedWindow window;
        if (!title) return window;
        if (*title != kWindowTitle) {
            window.otherTitle = title;
            return window;
        }
        window.found = true;
        window.content = window.frame = {0, 0, kFrameWidth, kFrameHeight};
        window.unitsWidth = kFrameWidth;
        window.unitsHeight = kFrameHeight;
        return window;
    }
    Picture Capture(const Rect&) override { return ExactFrame(); }
    bool Close(const Process&, const PlacedWindow&) override { return false; }
    std::vector<std::string> Stop() override { return {}; }

    // Well past kSettledSeconds, so that a title that stays ends the wait first.
    static constexpr double kStartSeconds = kSettledSeconds + 4;

private:
    std::vector<std::optional<std::string> > titles;
    size_t looks = 0;
};

// The wait for the program's frame on a desktop whose window is titled as a case says: what the
// wait's failure must say (empty: no failure), and whether it comes before the start's time is up.
struct TitleCase {
    const char* name;
    std::vector<std::optional<std::string> > titles;
    std::string failure;
    bool fast;
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class WaitingForTheTitle : public OnDesktop, public testing::WithParamInterface<TitleCase> {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        return std::make_unique<ScriptedDesktop>(GetParam().titles);
    }
};

TEST_P(WaitingForTheTitle, FailsAsSoonAsAnotherTitleStaysNamingIt) {
    const TitleCase& c = GetParam();
    Process program([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
    testing::TestPartResultArray failures;
    const auto start = Clock::now();
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        WaitForFrame(program);
    }
    const double took = SecondsSince(start);
    std::string said;
    for (int i = 0; i < failures.size(); ++i) said += failures.GetTestPartResult(i).message();
    if (c.failure.empty()) {
        EXPECT_EQ(failures.size(), 0) << said;
    } else {
        EXPECT_NE(said.find(c.failure), std::string::npos) << said;
    }
    if (c.fast) {
        EXPECT_LT(took, kSettledSeconds + 1.5) << said;
    } else {
        EXPECT_GE(took, ScriptedDesktop::kStartSeconds) << said;
    }
}

const std::string kRightTitle = kWindowTitle;

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingForTheTitle,
    testing::Values(
        // Another title that stays is what the program shows: the wait fails then, naming it.
        TitleCase{"AnotherTitle",
                  {std::nullopt, "Bresenham line"},
                  "the scripted desktop shows a window titled \"Bresenham line\", not \"" +
                      kRightTitle + "\" (the same on every look for",
                  true},
        TitleCase{"NoTitle",
                  {""},
                  "the scripted desktop shows a window titled \"\", not \"" + kRightTitle + "\"",
                  true},
        // A title that gives way to the program's is waited past, as a drawing that changes is.
        TitleCase{"AnotherTitleFirst",
                  {std::nullopt, "", "", "", "Bresenham line", "Bresenham line", kRightTitle},
                  "",
                  true},
        // No window at all is waited for until the time is up.
        TitleCase{"NoWindow",
                  {std::nullopt},
                  "the scripted desktop shows no window titled \"" + kRightTitle + "\"",
                  false}),
    [](const testing::TestParamInfo<TitleCase>& param) { return std::string(param.param.name); });

// The busy-core check, on a child that spins and on one that sleeps: only the first is runnable.
TEST(MainThreadActivity, TellsASpinningProgramFromASleepingOne) {
    Process spinning([] {
        const auto start = Clock::now();
        volatile unsigned long turns = 0;
        while (SecondsSince(start) < 5) turns = turns + 1;
    });
    Process sleeping([] { std::this_thread::sleep_for(std::chrono::seconds(5)); });
    const ThreadActivity spun = MainThreadActivity(spinning.pid, 0.5);
    const ThreadActivity slept = MainThreadActivity(sleeping.pid, 0.5);
    // Runnable counts a thread waiting for a core too, so a loaded machine does not lower it.
    EXPECT_GT(spun.runnable, 0.9) << spun.samples << " samples";
    EXPECT_LT(slept.runnable, 0.1) << slept.samples << " samples";
    EXPECT_GE(spun.samples, 100);
    EXPECT_GE(slept.samples, 100);
}

// TempDir honours TMPDIR, the one variable that names the folder for temporary files on POSIX
// systems, and nothing else.
class TemporaryFiles : public testing::Test {
protected:
    void SetUp() override { Save("TMPDIR", tmpdir), Save("TMP", tmp); }
    void TearDown() override { Restore("TMPDIR", tmpdir), Restore("TMP", tmp); }

private:
    static void Save(const char* name, std::string& value) {
        const char* set = std::getenv(name);
        value = set != nullptr ? set : std::string(1, '\0');
    }
    static void Restore(const char* name, const std::string& value) {
        if (value == std::string(1, '\0')) {
            unsetenv(name);
        } else {
            setenv(name, value.c_str(), 1);
        }
    }
    std::string tmpdir;
    std::string tmp;
};

TEST_F(TemporaryFiles, AreMadeUnderTmpdirAndOnlyThere) {
    const TemporaryFolder mine("rig");
    ASSERT_FALSE(mine.Path().empty());
    setenv("TMPDIR", (mine.Path() + "//").c_str(), 1);
    unsetenv("TMP");
    EXPECT_EQ(TempDir(), mine.Path()) << "TMPDIR, its trailing slashes dropped";
    const TemporaryFolder inside("inside");
    EXPECT_EQ(inside.Path().rfind(mine.Path() + "/inside.", 0), 0U) << inside.Path();

    unsetenv("TMPDIR");
    setenv("TMP", mine.Path().c_str(), 1);
    EXPECT_EQ(TempDir(), "/tmp") << "TMP is not TMPDIR";
}

// A strip of a title bar, 200 x 20 of one colour, with runs of columns drawn across its middle.
Picture Bar(const std::vector<std::pair<int, int> >& runs) {
    Picture bar{200, 20, std::vector<uint32_t>(200 * 20, 0xDDDDDD), ""};
    for (const auto& [first, last] : runs) {
        for (int y = 5; y < 15; ++y) {
            for (int x = first; x <= last; ++x)
                bar.pixels[static_cast<size_t>(y * 200 + x)] = 0x202020;
        }
    }
    return bar;
}

struct BarCase {
    const char* name;
    std::vector<std::pair<int, int> > runs;
    bool title;
    int closeButton;  // its centre's column, or -1
};

void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class ReadingATitleBar : public testing::TestWithParam<BarCase> {};

TEST_P(ReadingATitleBar, FindsTheTitleAndTheCloseButtonWhereTheyAre) {
    const BarCase& c = GetParam();
    const TitleBar bar = ReadTitleBar(Bar(c.runs), 6);
    EXPECT_EQ(HasTitle(bar), c.title) << Describe(bar);
    EXPECT_EQ(CloseButton(bar), c.closeButton) << Describe(bar);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingATitleBar,
    testing::Values(BarCase{"CentredTitleAndCloseButton", {{70, 130}, {184, 194}}, true, 189},
                    // Centred within half the bar's height (10 columns) and no further.
                    BarCase{"TitleJustOffCentre", {{80, 139}, {184, 194}}, true, 189},
                    BarCase{"TitlePastHalfTheHeight", {{81, 140}, {184, 194}}, false, 189},
                    BarCase{"TitleAtTheLeft", {{4, 64}, {184, 194}}, false, 189},
                    // A title narrower than the bar is high is no title: a button.
                    BarCase{"OnlyButtons", {{95, 105}, {184, 194}}, false, 189},
                    // The last run is no close button where it is wide or far from the right end.
                    BarCase{"WideLastRun", {{70, 130}, {150, 194}}, true, -1},
                    BarCase{"LastRunFarFromTheEnd", {{20, 80}, {140, 150}}, false, -1},
                    BarCase{"NothingDrawn", {}, false, -1}),
    [](const testing::TestParamInfo<BarCase>& param) { return std::string(param.param.name); });

}  // namespace
