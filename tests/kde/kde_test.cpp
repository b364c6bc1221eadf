// SPDX-License-Identifier: Zlib
// End to end under KDE Plasma's compositor: the real program on the real SDL, shown by a KWin of
// the test's own, looked at in captures of KWin's output and in KWin's own report of the window,
// and driven with KWin's fake input, as a user on a Plasma desktop drives it. KWin draws the title
// bar itself (its Breeze decoration), for Wayland and X clients alike. And KWin going away under
// the program, against the bare-SDL baseline.

#include <gtest/gtest.h>

#ifdef KDE_TESTS_MISSING

// Built where KWin or its tools were not found when the project was configured.
TEST(KdeWindow, NotRunWithoutKWin) {
    GTEST_SKIP() << "The KDE window tests do not run here: " KDE_TESTS_MISSING;
}

#else

#include <linux/input-event-codes.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>

#include "tests/kde/kwin_session.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/support/scaled_frame.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/text.h"
#include "tests/support/title_bar.h"

namespace {

// A KWin, how the program is started on it, and how it is ended. The frame shows exact in every
// row: at 2x KWin scales a window that SDL leaves to the desktop (SDL 2; any SDL on X11) to exact
// 2 x 2 squares, and one that SDL makes one to one with the screen's pixels (SDL 3 on Wayland with
// SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on, as sdl2-compat sets it) it shows as it is.
struct KdeRow {
    const char* name;
    int scale;          // of KWin's output
    bool bothDisplays;  // KWin runs Xwayland: WAYLAND_DISPLAY and DISPLAY set, no driver named
    End how;            // the user's close (a click on the close button) or a signal
};

void PrintTo(const KdeRow& row, std::ostream* out) { *out << row.name; }

const KdeRow kRows[] = {
    {"CloseButton", 1, false, End::kUserClose},
    {"SIGTERM", 1, false, End::kSigterm},
    {"BothDisplays_CloseButton", 1, true, End::kUserClose},
    {"Scaled2x_CloseButton", 2, false, End::kUserClose},
};

std::string Text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + Size(r.width, r.height);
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

// How many times a row starts KWin at the most, and whether KWin's start failed as above.
constexpr int kKWinStarts = 4;
bool NotAsAsked(const KWin& kwin) {
    return kwin.Error().find("KWin's output is not as asked") != std::string::npos;
}

// A KWin of the test's own, made as Options says. KWin 6.3, nested in sway with its output scaled
// once it has started, now and then keeps its window in sway at the output's size in pixels and
// doubles the output again (seen in about one start in four on Debian 13: 4096x3072 at scale 2 in a
// window of 2048x1536, for 10 s). That is KWin's own start, before the program runs: KWin is
// started anew, a few times at most, and the row's note says so.
class OnKWin : public OnDesktop {
protected:
    virtual KWinOptions Options() const = 0;

    std::unique_ptr<Desktop> MakeDesktop() override {
        const KWinOptions options = Options();
        auto made = std::make_unique<KWin>(options);
        std::string restarts;
        for (int start = 1; start < kKWinStarts && NotAsAsked(*made); ++start) {
            restarts += " (" + made->Error() + ")";
            made = std::make_unique<KWin>(options);
        }
        if (!restarts.empty()) {
            made->note += (made->note.empty() ? "" : "; ") +
                          std::string("KWin started again, its output not as asked:") + restarts;
        }
        kwin = made.get();
        return made;
    }

    KWin* kwin = nullptr;
};

class KdeWindow : public OnKWin, public testing::WithParamInterface<KdeRow> {
protected:
    KWinOptions Options() const override { return {GetParam().scale, GetParam().bothDisplays}; }
};

// The frame, the window's place and size in the capture and in KWin's report, KWin's title bar,
// the close button's hover, input changing nothing, and the row's way of ending the program.
TEST_P(KdeWindow, ShowsTheLineInItsTitledFrameIgnoresInputAndEnds) {
    const KdeRow& row = GetParam();
    if (!kwin->note.empty()) std::cout << "[ note ] " << kwin->note << std::endl;
    RecordProperty("KWin", kwin->version);

    // Which driver SDL takes: with only the Wayland display set, wayland; with both, SDL 2 takes
    // x11 whenever an X display is there, and SDL 3 (and the SDL2 API on it) wayland where the
    // compositor offers the FIFO presentation protocol (wp_fifo_manager_v1), else x11.
    const bool fifo = kwin->Globals().find("\nwp_fifo_manager_v1 ") != std::string::npos;
    const std::string expected = !row.bothDisplays || (TheSdl().onSdl3 && fifo) ? "wayland" : "x11";
    const SdlProbe probe = ProbeSdl(ProgramEnv({}));
    std::cout << "[ measured ] under " << kwin->Name() << ", with "
              << (row.bothDisplays ? "WAYLAND_DISPLAY and DISPLAY" : "only WAYLAND_DISPLAY")
              << " set, " << TheSdl().description << " picks the " << probe.videoDriver
              << " video driver; KWin " << (fifo ? "offers" : "does not offer")
              << " wp_fifo_manager_v1" << std::endl;
    RecordProperty("video driver picked", probe.videoDriver);
    ASSERT_EQ(probe.videoDriver, expected) << "expected for " << TheSdl().description;
    ASSERT_EQ(probe.step, "") << probe.text;

    const bool oneToOne = TheSdl().onSdl3 && probe.videoDriver == "wayland" && probe.scaleToDisplay;
    FrameExpected wanted;
    wanted.unitsWidth = oneToOne ? kFrameWidth / row.scale : kFrameWidth;
    wanted.unitsHeight = oneToOne ? kFrameHeight / row.scale : kFrameHeight;

    const auto program = Launch({});
    const SeenFrame seen = WaitForFrame(*program, wanted);
    if (HasFailure()) return;
    const PlacedWindow& window = seen.window;
    Report("launch-to-frame", SecondsSince(started));
    const KWinWindow reported = kwin->Report(program->pid);
    std::cout << "[ measured ] KWin " << kwin->version << " shows the window (app id "
              << reported.appId << ") at " << Text(reported.client) << " of the desktop's units, "
              << Text(window.content) << " in screen pixels, its frame at " << Text(window.frame)
              << "; the frame " << Describe(seen.frame) << std::endl;
    RecordProperty("window in the desktop's units", Size(window.unitsWidth, window.unitsHeight));
    RecordProperty("window in screen pixels", Size(window.content.width, window.content.height));
    RecordProperty("frame", Describe(seen.frame));

    // The window's place and size as the capture shows them against the desktop's colour, which
    // must be KWin's.
    const Picture screen = kwin->Capture({0, 0, 1024 * row.scale, 768 * row.scale});
    ASSERT_EQ(screen.error, "");
    const Measured measured = MeasureWindow(screen);
    EXPECT_EQ(Text(measured.content), Text(window.content))
        << "the content in the capture, against KWin's report";
    EXPECT_EQ(Text(measured.frame), Text(window.frame))
        << "the frame in the capture, against KWin's report";

    // KWin's title bar: above the content, on its columns, reaching both its edges, with the
    // title centred and the close button at its right end; at most an outline of one unit around.
    const Rect& c = window.content;
    const Rect strip{c.x, window.frame.y, c.width, c.y - window.frame.y};
    ASSERT_GT(strip.height, 0) << "no title bar: the frame starts at the content";
    EXPECT_LE(c.x - window.frame.x, row.scale);
    EXPECT_LE(window.frame.x + window.frame.width - c.x - c.width, row.scale);
    EXPECT_LE(window.frame.y + window.frame.height - c.y - c.height, row.scale);
    const TitleBar bar = ReadTitleBar(kwin->Capture(strip), strip.height / 4);
    std::cout << "[ measured ] title bar " << Describe(bar) << std::endl;
    const int middle = strip.y + strip.height / 2;
    EXPECT_FALSE(Differs(screen.At(c.x, middle), bar.colour) ||
                 Differs(screen.At(c.x + c.width - 1, middle), bar.colour))
        << "the bar does not reach both edges of the content: " << Describe(bar);
    EXPECT_TRUE(HasTitle(bar)) << "no title centred on the bar: " << Describe(bar);
    const int close = CloseButton(bar);
    ASSERT_GE(close, 0) << "no close button at the bar's right end: " << Describe(bar);

    // The pointer on the close button changes that button alone: nothing else of the window, its
    // frame, or the desktop.
    const Rect whole{window.frame.x - 8, window.frame.y - 8, window.frame.width + 16,
                     window.frame.height + 16};
    const Picture before = kwin->Capture(whole);
    const int buttonX = strip.x + close;
    ASSERT_EQ(
        kwin->Play({"move:" + std::to_string(buttonX) + "," + std::to_string(middle), "pause:200"}),
        "");
    const Picture hovered = kwin->Capture(whole);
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

    // The pointer over the content and across its last pixel, a click there, keys pressed while
    // the window has the focus (among them keys that close windows elsewhere), and the pointer
    // off it.
    std::vector<std::string> input;
    for (const auto& [x, y] : {std::pair{10, 10}, {320, 240}, {639, 479}, {320, 240}}) {
        input.push_back("move:" + std::to_string(c.x + x * c.width / 640) + "," +
                        std::to_string(c.y + y * c.height / 480));
    }
    input.insert(input.end(), {"press", "release"});
    for (const int key : {KEY_A, KEY_ESC, KEY_ENTER, KEY_SPACE, KEY_Q, KEY_F4}) {
        input.push_back("key:" + std::to_string(key));
    }
    input.push_back("move:" + std::to_string(row.scale * 1000) + "," +
                    std::to_string(row.scale * 740));
    ASSERT_EQ(kwin->Play(input), "") << "KWin did not take the input";
    EXPECT_FALSE(program->WaitExit(0.5)) << "ended on input with status " << program->status;
    const SeenFrame after = LookNow(*program, wanted);
    EXPECT_TRUE(after.shown) << "after the input: " << Describe(after.frame);
    EXPECT_EQ(Text(after.window.content), Text(c)) << "after the input";
    if (HasFailure()) return;

    EndAndExpectCleanExit(*program, window, row.how, row.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, KdeWindow, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<KdeRow>& param) {
                             return std::string(param.param.name);
                         });

// KWin going away under the program as it waits, under each driver (DisplayGoneRows): SDL's
// wayland driver on KWin itself, or its x11 driver through KWin's Xwayland, which ends with KWin.
class KWinGone : public OnKWin, public testing::WithParamInterface<DisplayGoneRow> {
protected:
    KWinOptions Options() const override { return {1, GetParam().xwayland}; }
};

// The program ends as SDL ends there, as the bare-SDL baseline shows on a KWin of its own.
TEST_P(KWinGone, EndsWithinASecondOfKWinsEndAsBareSdlDoes) {
    ExpectEndsWithItsDisplayAsBareSdlDoes(BASELINE, GetParam().env, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, KWinGone, testing::ValuesIn(DisplayGoneRows()),
                         DisplayGoneRowName);

}  // namespace

#endif
