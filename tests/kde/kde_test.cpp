// SPDX-License-Identifier: Zlib
// What only KDE Plasma's compositor shows of the real program on the real SDL, beside the
// scenarios every desktop shares (each_desktop_test.cpp): a capture of KWin's output against
// KWin's own report of the window, the Breeze title bar that KWin draws for Wayland and X clients
// alike, its close button's hover, and KWin's report after a user's input through its fake input.

#include <gtest/gtest.h>

#ifdef KDE_TESTS_MISSING

// Built where KWin or its tools were not found when the project was configured.
TEST(KdeWindow, NotRunWithoutKWin) {
    GTEST_SKIP() << "The KDE window tests do not run here: " KDE_TESTS_MISSING;
}

#else

#include <algorithm>
#include <functional>
#include <iostream>

#include "tests/kde/kde_desktops.h"
#include "tests/support/text.h"
#include "tests/support/title_bar.h"

namespace {

std::string Text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + Size(r.width, r.height);
}

std::string Text(const KWinWindow& w) {
    return "process " + std::to_string(w.pid) + ", app id " + w.appId + ", title \"" + w.title +
           "\", frame " + Text(w.frame) + ", client " + Text(w.client);
}

// The pixels of a width x height picture where holds is true: how many, and the box around them.
struct Box {
    int count = 0;
    Rect box;
};

Box BoxWhere(int width, int height, const std::function<bool(int, int)>& holds) {
    Box found;
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!holds(x, y)) continue;
            ++found.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (found.count > 0) found.box = {left, top, right - left + 1, bottom - top + 1};
    return found;
}

// What a capture of KWin's whole output shows of the one window on its desktop, found without
// KWin's word: the frame, every pixel not of the desktop's colour; the content, the black that
// the frame holds below the title bar, measured along the frame's middle column (from the bar's
// lower edge down) and along a row two thirds of the way down (away from the line).
struct Measured {
    Rect frame;
    Rect content;
};

Measured MeasureWindow(const Picture& screen) {
    Measured m;
    const Box window = BoxWhere(screen.width, screen.height, [&](int x, int y) {
        return screen.At(x, y) != KWin::kDesktopColour;
    });
    if (window.count == 0) return m;
    m.frame = window.box;
    const int left = m.frame.x;
    const int right = m.frame.x + m.frame.width - 1;
    const int top = m.frame.y;
    const int bottom = m.frame.y + m.frame.height - 1;
    const int middle = left + m.frame.width / 2;
    int y = top;
    while (y <= bottom && screen.At(middle, y) != 0) ++y;
    const int contentTop = y;
    while (y <= bottom && screen.At(middle, y) == 0) ++y;
    const int row = contentTop + (y - contentTop) * 2 / 3;
    int x = middle;
    while (x >= left && screen.At(x, row) == 0) --x;
    const int contentLeft = x + 1;
    x = middle;
    while (x <= right && screen.At(x, row) == 0) ++x;
    m.content = {contentLeft, contentTop, x - contentLeft, y - contentTop};
    return m;
}

// Where two pictures of one size differ: the box around every pixel that changed, and how many.
Box Compare(const Picture& before, const Picture& after) {
    if (before.width != after.width || before.height != after.height) return {};
    return BoxWhere(before.width, before.height,
                    [&](int x, int y) { return before.At(x, y) != after.At(x, y); });
}

// The rows whose title bar the room reads, the program on their KWin. Each row's desktop is a
// KWin (kde_desktops.h).
std::vector<DesktopRow> TitledRows() {
    std::vector<DesktopRow> rows;
    for (const DesktopRow& row : KdeRows()) {
        if (row.closeButton) rows.push_back(row);
    }
    return rows;
}

class KdeWindow : public EachDesktop {
protected:
    KWin& Kwin() const { return static_cast<KWin&>(*desktop); }

    // The program started on the row's KWin, its frame shown as the row expects.
    SeenFrame Started(std::unique_ptr<Process>& program) {
        RecordProperty("KWin", Kwin().version);
        const FrameExpected expected = ExpectedFrame(Probe(ProgramEnv(GetParam().env)));
        program = Launch(GetParam().env);
        return WaitForFrame(*program, expected);
    }
};

// What a capture of KWin's output shows of the window is what KWin reports of it; KWin's title
// bar lies above the content, on its columns, reaching both its edges, with the title centred and
// the close button at its right end, and at most an outline of one unit around; the pointer on
// the close button changes that button alone: nothing else of the window, its frame, or the
// desktop.
TEST_P(KdeWindow, ShowsWhereKWinReportsItUnderBreezesTitleBarWhoseCloseButtonAloneHovers) {
    std::unique_ptr<Process> program;
    const SeenFrame seen = Started(program);
    ASSERT_TRUE(seen.shown);
    const PlacedWindow& window = seen.window;
    const int scale = Kwin().scale;
    const KWinWindow reported = Kwin().Report(program->pid);
    std::cout << "[ measured ] " << Kwin().Name() << " reports " << Text(reported)
              << " in the desktop's units; in screen pixels the content is at "
              << Text(window.content) << ", the frame at " << Text(window.frame) << std::endl;

    // The window's place and size as the capture shows them against the desktop's colour, which
    // must be KWin's.
    const Picture screen = Kwin().Capture({0, 0, 1024 * scale, 768 * scale});
    ASSERT_EQ(screen.error, "");
    const Measured measured = MeasureWindow(screen);
    EXPECT_EQ(Text(measured.content), Text(window.content))
        << "the content in the capture, against KWin's report";
    EXPECT_EQ(Text(measured.frame), Text(window.frame))
        << "the frame in the capture, against KWin's report";

    const Rect& c = window.content;
    const Rect strip{c.x, window.frame.y, c.width, c.y - window.frame.y};
    ASSERT_GT(strip.height, 0) << "no title bar: the frame starts at the content";
    EXPECT_LE(c.x - window.frame.x, scale);
    EXPECT_LE(window.frame.x + window.frame.width - c.x - c.width, scale);
    EXPECT_LE(window.frame.y + window.frame.height - c.y - c.height, scale);
    const TitleBar bar = ReadTitleBar(Kwin().Capture(strip), strip.height / 4);
    std::cout << "[ measured ] title bar " << Describe(bar) << std::endl;
    const int middle = strip.y + strip.height / 2;
    EXPECT_FALSE(Differs(screen.At(c.x, middle), bar.colour) ||
                 Differs(screen.At(c.x + c.width - 1, middle), bar.colour))
        << "the bar does not reach both edges of the content: " << Describe(bar);
    EXPECT_TRUE(HasTitle(bar)) << "no title centred on the bar: " << Describe(bar);
    const int close = CloseButton(bar);
    ASSERT_GE(close, 0) << "no close button at the bar's right end: " << Describe(bar);

    const Rect whole{window.frame.x - 8, window.frame.y - 8, window.frame.width + 16,
                     window.frame.height + 16};
    const Picture before = Kwin().Capture(whole);
    const int buttonX = strip.x + close;
    ASSERT_EQ(Kwin().Play(
                  {"move:" + std::to_string(buttonX) + "," + std::to_string(middle), "pause:200"}),
              "");
    const Picture hovered = Kwin().Capture(whole);
    const Box change = Compare(before, hovered);
    const Rect box{change.box.x + whole.x, change.box.y + whole.y, change.box.width,
                   change.box.height};
    std::cout << "[ measured ] the pointer on the close button changed " << change.count
              << " pixels, within " << Text(box) << std::endl;
    EXPECT_GT(change.count, 0) << "the close button shows no hover";
    EXPECT_TRUE(box.x <= buttonX && buttonX < box.x + box.width && box.y <= middle &&
                middle < box.y + box.height && box.width <= strip.height &&
                box.height <= strip.height && box.y >= strip.y &&
                box.y + box.height <= strip.y + strip.height)
        << "the hover changed more than the close button: " << change.count << " pixels within "
        << Text(box) << ", the button at " << buttonX << "," << middle << ", the bar "
        << Text(strip);
    if (HasFailure()) return;
    EndAndExpectCleanExit(*program, window, End::kUserClose, GetParam().name);
}

// After the user's input over the window (KWin::PlayInput), KWin reports the program's window as
// before: the same process, app id and title, its frame and content where they were.
TEST_P(KdeWindow, KWinReportsTheWindowAsBeforeAfterTheUsersInput) {
    std::unique_ptr<Process> program;
    const SeenFrame seen = Started(program);
    ASSERT_TRUE(seen.shown);
    const KWinWindow before = Kwin().Report(program->pid);
    ASSERT_TRUE(before.found) << "KWin does not report the program's window";

    std::string why;
    ASSERT_TRUE(Kwin().PlayInput(seen.window, why)) << "KWin did not take the input: " << why;
    ASSERT_FALSE(program->WaitExit(desktop->EndingSeconds()))
        << "ended on input with status " << program->status;
    const KWinWindow after = Kwin().Report(program->pid);
    std::cout << "[ measured ] after the input KWin reports " << Text(after) << std::endl;
    EXPECT_TRUE(after.found) << "KWin no longer reports the program's window titled "
                             << kWindowTitle << ": " << Text(after);
    EXPECT_EQ(Text(after), Text(before)) << "KWin's report changed on the input";
    if (HasFailure()) return;
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, GetParam().name + " after-input");
}

INSTANTIATE_TEST_SUITE_P(KDE, KdeWindow, testing::ValuesIn(TitledRows()), RowTestName);

}  // namespace

#endif
