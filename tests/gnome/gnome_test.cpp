// SPDX-License-Identifier: Zlib
// End to end under GNOME: the real program on the real SDL, shown by a GNOME shell of the test's
// own (headless), looked at through what the shell reports of the window and its screenshots, and
// driven with the shell's own pointer and keyboard, as a user on a GNOME desktop drives it. There
// the shell draws no title bar for a Wayland window: SDL draws its own, through libdecor's plugin.

#include <gtest/gtest.h>

#ifdef GNOME_TESTS_MISSING

// Built where the shell or its tools were not found when the project was configured.
TEST(GnomeWindow, NotRunWithoutGnomeShell) {
    GTEST_SKIP() << "The GNOME window tests do not run here: " GNOME_TESTS_MISSING;
}

#else

#include <linux/input-event-codes.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/gnome/gnome_session.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/support/scaled_frame.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/installed_prefix.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/title_bar.h"

namespace {

constexpr const char* kTitle = kWindowTitle;

// Where the GNOMEs the room runs on differ, as this one is (its shell's major version, found when
// the project was configured): GNOME 43 (Debian 12), 48 (Debian 13), 50 (testing).
struct ThisGnome {
    int major;
    // mutter offers the FIFO presentation protocol (wp_fifo_v1), from GNOME 48 on, where SDL 3
    // takes wayland first with an X display beside it.
    bool offersFifo;
    // Why the monitor's scale cannot be set here, as configure found it, or empty.
    const char* noScaling;
};

constexpr ThisGnome kThisGnome{GNOME_SHELL_MAJOR, GNOME_SHELL_MAJOR >= 48, GNOME_NO_SCALING};

// The driver SDL takes itself with both WAYLAND_DISPLAY and DISPLAY set. SDL 2 takes x11 whenever
// an X display is there. SDL 3, and the SDL2 API on it, takes wayland first where the compositor
// offers the FIFO presentation protocol.
std::string DefaultDriver() { return TheSdl().onSdl3 && kThisGnome.offersFifo ? "wayland" : "x11"; }

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The shell's linear filter at a whole scale leaves more than half of white in each line pixel's
// square (a bilinear filter at 2x leaves 9/16 of white in every screen pixel of it; the shell's
// dimmest was 159 of 255) and spreads the line by one screen pixel around the squares, no more:
// tighter than what a blurred frame may show, which leaves room for a filter at a fraction.
constexpr int kShellLineAtLeast = 128;  // of 255, in the line pixel's brightest screen pixel
constexpr int kShellReach = 1;          // screen pixels from the line's squares

// Blurred as the shell blurs the frame at a whole scale.
bool ResampledByTheShell(const FrameOnScreen& frame) {
    return frame.shown == Shown::kBlurred && frame.dimmestLine >= kShellLineAtLeast &&
           frame.reach <= kShellReach;
}

// The real program as a client of the test's own shell.
class OnGnome : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<GnomeShell>(Monitor(), WithX11(), Prefix());
        shell = made.get();
        return made;
    }

    // Why the shell runs no Xwayland here, in its own words, or empty where it does. The shell
    // starts its X services only where it finds out whether a systemd unit of its own runs it
    // (sd_pid_get_user_unit): in a root without /sys mounted (as CI's) it cannot, and goes on
    // without an X display.
    std::string NoXwayland() const {
        if (!shell->x11Display.empty()) return "";
        return "GNOME's shell runs no Xwayland here, so there is no X display to set beside the "
               "Wayland one.\nThe shell says: " +
               shell->x11Error;
    }

    virtual std::string Monitor() const { return "1024x768"; }
    virtual bool WithX11() const { return false; }
    virtual std::string Prefix() const { return ""; }

    // What the shell may show at a whole scale besides the exact frame: the frame blurred as the
    // shell blurs it (ResampledByTheShell), its first dimmedRows screen rows dimmed by the title
    // bar drawn over them; the shell blends none of the content's edges with the desktop.
    static FrameExpected ExactOrResampled(int unitsWidth, int unitsHeight, int dimmedRows) {
        FrameExpected expected;
        expected.unitsWidth = unitsWidth;
        expected.unitsHeight = unitsHeight;
        expected.allowance.dimmedRows = dimmedRows;
        expected.shows = [](const FrameOnScreen& frame) {
            return frame.shown == Shown::kExact || ResampledByTheShell(frame);
        };
        expected.wanted = "exact, nor blurred as the shell blurs it (each line pixel at " +
                          std::to_string(kShellLineAtLeast) + " of 255 or more, nothing lit " +
                          "beyond " + std::to_string(kShellReach) + " screen pixel of the line)";
        return expected;
    }

    // The strip above the content, which the title bar fills; fails the test where it is missing.
    TitleBar ExpectTitleBar(const PlacedWindow& window) {
        const int height = window.content.y - window.frame.y;
        EXPECT_GT(height, 0) << "no title bar: the frame is the content, " << window.frame.width
                             << " x " << window.frame.height << " (SDL says on its standard error"
                             << " where it found no libdecor plugin)";
        EXPECT_EQ(window.frame.x, window.content.x);
        EXPECT_EQ(window.frame.width, window.content.width);
        EXPECT_EQ(window.frame.y + window.frame.height, window.content.y + window.content.height);
        if (height <= 0) return {};
        const Rect strip{window.frame.x, window.frame.y, window.frame.width, height};
        const Picture shot = shell->Screenshot(strip);
        bar = ReadTitleBar(shot, shot.height / 2);
        EXPECT_TRUE(HasTitle(bar)) << "no title centred on the bar: " << Describe(bar);
        EXPECT_GE(CloseButton(bar), 0)
            << "no close button at the bar's right end: " << Describe(bar);
        std::cout << "[ measured ] title bar " << Describe(bar) << std::endl;
        return bar;
    }

    void Move(int x, int y) { shell->Move(x, y); }
    void Button(bool pressed) {
        shell->Eval(std::string("bresenhamLineTests.button(") + (pressed ? "true" : "false") + ")");
    }
    void Key(int code) {
        shell->Eval("bresenhamLineTests.key(" + std::to_string(code) + ", true)");
        shell->Eval("bresenhamLineTests.key(" + std::to_string(code) + ", false)");
    }

    // A user's click on the title bar's close button, as ExpectTitleBar last found it: the
    // pointer rests on the button, then presses and releases it; the request is the release.
    Clock::time_point ClickCloseButton(const PlacedWindow& window) override {
        Move(window.frame.x + CloseButton(bar), window.frame.y + bar.height / 2);
        Pause(100);
        Button(true);
        Pause(50);
        const auto requested = Clock::now();
        Button(false);
        return requested;
    }

    GnomeShell* shell = nullptr;  // the desktop, as what it is
    TitleBar bar;                 // as ExpectTitleBar last read it
};

// A row of the window's test: the displays the program finds, and how the test ends it (the title
// bar's close button, the shell's close, or SIGTERM).
struct WindowRow {
    const char* name;   // a test name
    bool bothDisplays;  // DISPLAY (the shell's Xwayland) set beside WAYLAND_DISPLAY
    End how;
};

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

// With only the Wayland display set, as on GNOME with no X client running, SDL draws the title
// bar (libdecor's plugin); with both, as on a GNOME session, SDL takes its default driver
// (DefaultDriver), and under x11 the shell draws the bar itself, with its own close button.
const WindowRow kWindowRows[] = {{"CloseButton", false, End::kCloseButton},
                                 {"CloseRequest", false, End::kUserClose},
                                 {"SIGTERM", false, End::kSigterm},
                                 {"BothDisplays_CloseButton", true, End::kCloseButton},
                                 {"BothDisplays_SIGTERM", true, End::kSigterm}};

class GnomeWindow : public OnGnome, public testing::WithParamInterface<WindowRow> {
protected:
    bool WithX11() const override { return GetParam().bothDisplays; }
};

// The window's title and title bar, the frame, input changing nothing, and each way of ending the
// program.
TEST_P(GnomeWindow, HasATitleBarShowsTheLineIgnoresInputAndEnds) {
    if (GetParam().bothDisplays && !NoXwayland().empty()) GTEST_SKIP() << NoXwayland();
    const std::string driver = GetParam().bothDisplays ? DefaultDriver() : "wayland";
    const SdlProbe probe = ProbeSdl(ProgramEnv({}));
    ASSERT_EQ(probe.videoDriver, driver) << probe.step << ": " << probe.text;
    const auto program = Launch({});
    const PlacedWindow window = WaitForFrame(*program).window;
    if (HasFailure()) return;
    Report("launch-to-frame", SecondsSince(started));
    const ShellWindow shown = shell->WindowOf(program->pid);
    EXPECT_EQ(shown.title, kTitle);
    EXPECT_EQ(shown.clientType, driver == "x11" ? 1 : 0)
        << "the shell shows the window as another kind of client than the driver SDL took";
    ExpectTitleBar(window);
    if (HasFailure()) return;

    // The pointer over the content and across its last pixel, a click there, keys pressed while
    // the window has the focus (the shell gives it to the new window; among them keys that close
    // windows elsewhere), and the pointer off it.
    const Rect& c = window.content;
    const std::pair<int, int> path[] = {{10, 10}, {320, 240}, {639, 479}, {320, 240}};
    for (const auto& [x, y] : path) Move(c.x + x, c.y + y);
    Button(true);
    Button(false);
    EXPECT_TRUE(WaitFor(2, [&] { return shell->WindowOf(program->pid).focused; }))
        << "the window does not have the focus, so the keys would not reach it";
    for (const int key : {KEY_A, KEY_ESC, KEY_ENTER, KEY_SPACE, KEY_Q, KEY_F4}) Key(key);
    Move(c.x + c.width + 100 < 1024 ? c.x + c.width + 100 : 5, 740);
    EXPECT_FALSE(program->WaitExit(0.5)) << "ended on input with status " << program->status;
    const SeenFrame after = LookNow(*program);
    EXPECT_TRUE(after.shown) << "after the input the content is " << after.window.content.width
                             << " x " << after.window.content.height << ": "
                             << Describe(after.frame);
    if (HasFailure()) return;

    EndAndExpectCleanExit(*program, window, GetParam().how, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Endings, GnomeWindow, testing::ValuesIn(kWindowRows),
                         [](const testing::TestParamInfo<WindowRow>& param) {
                             return std::string(param.param.name);
                         });

// A display that goes away: the shell ended under the program as it waits, under SDL's wayland
// driver, and under its x11 driver through the shell's Xwayland, which ends with the shell.
class GnomeDisplayGone : public OnGnome, public testing::WithParamInterface<DisplayGoneRow> {
protected:
    bool WithX11() const override { return GetParam().xwayland; }
};

// The program ends as SDL ends there, as the bare-SDL baseline shows on a shell of its own.
TEST_P(GnomeDisplayGone, EndsWithinASecondOfTheShellsEndAsBareSdlDoes) {
    if (GetParam().xwayland && !NoXwayland().empty()) GTEST_SKIP() << NoXwayland();
    ExpectEndsWithItsDisplayAsBareSdlDoes(BASELINE, GetParam().env, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, GnomeDisplayGone, testing::ValuesIn(DisplayGoneRows()),
                         DisplayGoneRowName);

// The program installed with cmake --install into a prefix of the test's own, whose share/ the
// shell's session reads its applications from, as a user's desktop reads /usr/share.
class GnomeInstalled : public OnGnome {
protected:
    void SetUp() override {
        ASSERT_TRUE(installed.error.empty()) << installed.error;
        prefix = installed.path;
        OnGnome::SetUp();
    }
    std::string Prefix() const override { return prefix; }

    InstalledPrefix installed;
    std::string prefix;
};

// The shell lists the installed entry among its applications, by the entry's name, and matches
// the program's window to it (the shell's window tracker, which gives the window the entry's name
// and icon in the top bar, the overview and the window switcher), where a window it cannot match
// gets an application of its own made up from the window. The program is started the way the
// entry starts it, by its name on the PATH of the prefix's bin/.
TEST_F(GnomeInstalled, ListsTheEntryAmongItsApplicationsAndMatchesTheWindowToIt) {
    const std::string entry = std::string(kDesktopEntryId) + ".desktop";
    const std::string listed = shell->Eval(
        "(() => { const apps = imports.gi.Shell.AppSystem.get_default();"
        " const app = apps.get_installed().find(info => info.get_id() === '" +
        entry +
        "');"
        " return app ? app.get_name() + '|' + app.get_icon().to_string() : ''; })()");
    EXPECT_EQ(listed, "\"" + std::string(kTitle) + "|" + kDesktopEntryId + "\"")
        << "the shell's applications have no " << entry << " by that name and icon";

    // The session's PATH, which starts with the prefix's bin/; the rest of it stays, as on a
    // desktop: GTK's image loaders, behind libdecor's gtk plugin, start their sandbox by its name
    // on the PATH, and without it the plugin aborts the program at its first icon.
    const auto program = Start({"bresenham-line"}, {});
    const SeenFrame seen = WaitForFrame(*program);
    if (!seen.window.found) return;
    const std::string matched = shell->Eval(
        "(() => { const window = global.get_window_actors().map(actor => actor.meta_window)"
        ".find(w => w.get_pid() === " +
        std::to_string(program->pid) +
        ");"
        " const app = window && "
        "imports.gi.Shell.WindowTracker.get_default().get_window_app(window);"
        " return app ? app.get_id() + '|' + app.get_name() : ''; })()");
    std::cout << "[ measured ] the shell's application for the window under "
              << TheSdl().description << ": " << matched << std::endl;
    EXPECT_EQ(matched, "\"" + entry + "|" + kTitle + "\"");
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, "installed");
}

// The desktop most users have: WAYLAND_DISPLAY and DISPLAY (the shell's Xwayland) both set and no
// driver named, so that SDL picks one itself.
class GnomeBothDisplays : public OnGnome {
protected:
    bool WithX11() const override { return true; }
};

// SDL takes its default driver (DefaultDriver); where the shell runs no Xwayland, the test says so.
TEST_F(GnomeBothDisplays, SdlPicksItsDefaultDriverShowsTheLineAndCloses) {
    if (!NoXwayland().empty()) GTEST_SKIP() << NoXwayland();
    const std::string expected = DefaultDriver();
    const SdlProbe probe = ProbeSdl(ProgramEnv({}));
    std::cout << "[ measured ] with WAYLAND_DISPLAY and DISPLAY set, " << TheSdl().description
              << " picks the " << probe.videoDriver << " video driver under GNOME's shell"
              << std::endl;
    RecordProperty("video driver picked", probe.videoDriver);
    EXPECT_EQ(probe.videoDriver, expected) << "expected for " << TheSdl().description;

    const auto program = Launch({});
    const PlacedWindow window = WaitForFrame(*program).window;
    if (HasFailure()) return;
    Report("both-displays launch-to-frame", SecondsSince(started));
    EXPECT_EQ(shell->WindowOf(program->pid).clientType, probe.videoDriver == "x11" ? 1 : 0)
        << "the shell shows the window as another kind of client than the driver SDL picked";
    EndAndExpectCleanExit(*program, window, End::kUserClose, "both-displays");
}

// A monitor of 2048 x 1536 screen pixels at scale 2, a desktop of 1024 x 768 units, as a laptop at
// 200 %. The program asks for no high-density drawing, so the desktop scales what it draws.
class GnomeScaledTwice : public OnGnome {
protected:
    std::string Monitor() const override { return "2048x1536"; }
};

// What each SDL makes of the window at 2x: the window's content in the desktop's units, the side
// of the block of screen pixels that one pixel of the frame covers, how the frame shows there
// (exact, or blurred where the shell resamples it), and how many line pixels of the content's
// first screen row the title bar's lower edge dims.
struct AtTwice {
    int unitsWidth;
    int unitsHeight;
    int block;
    Shown shown;
    int dimmed;
};

// SDL 2 makes a 640 x 480 window of the desktop's units, drawn at 640 x 480 pixels, which the shell
// scales to 1280 x 960 screen pixels with a linear filter: the line is blurred, by the shell, where
// sway shows crisp 2 x 2 blocks. SDL 3 under sdl2-compat makes it 320 x 240 units, drawn at 640 x
// 480 screen pixels and shown one to one: crisp, but half as large, and the lower edge of the
// title bar, drawn at 2x by libdecor's gtk plugin, shades the content's first screen row, where
// the line's first three pixels lie (without the plugin they are white).
AtTwice ExpectedAtTwice() {
    return TheSdl().onSdl3 ? AtTwice{320, 240, 1, Shown::kExact, 3}
                           : AtTwice{640, 480, 2, Shown::kBlurred, 0};
}

TEST_F(GnomeScaledTwice, TheWindowShowsTheLineAsThisSdlDrawsItAndHasItsTitleBar) {
    if (*kThisGnome.noScaling != '\0') {
        GTEST_SKIP() << "GNOME " << kThisGnome.major
                     << "'s monitor is not scaled: " << kThisGnome.noScaling;
    }
    ASSERT_TRUE(shell->SetScale(2)) << "the shell's monitor could not be set to scale 2";
    const AtTwice expected = ExpectedAtTwice();
    const auto program = Launch({});
    const SeenFrame seen =
        WaitForFrame(*program, ExactOrResampled(expected.unitsWidth, expected.unitsHeight, 1));
    if (HasFailure()) return;
    const PlacedWindow& window = seen.window;
    const FrameOnScreen& frame = seen.frame;
    const int block = window.content.width / kFrameWidth;
    const int unitsWidth = window.unitsWidth;
    const int unitsHeight = window.unitsHeight;
    const std::string blocks =
        block == 1 ? "one to one"
                   : "on " + std::to_string(block) + " x " + std::to_string(block) + " blocks";
    const bool exact = frame.shown == Shown::kExact;
    std::string found =
        exact ? "shown " + blocks + ", every pixel exact"
              : "resampled " + blocks + " by the shell, the line blurred, no pixel of it lost";
    if (exact && frame.dimmed > 0) {
        found += " but " + std::to_string(frame.dimmed) +
                 " line pixels of its first screen row, dimmed by the title bar's lower edge";
    }
    std::cout << "[ measured ] at scale " << window.scale << ", " << TheSdl().description
              << " makes the window " << unitsWidth << " x " << unitsHeight
              << " in the desktop's units, " << window.content.width << " x "
              << window.content.height << " screen pixels; its frame is " << found << " ("
              << Describe(frame) << ")" << std::endl;
    RecordProperty("at 2x", found);
    EXPECT_EQ(unitsWidth, expected.unitsWidth) << "this SDL sizes its window otherwise at 2x";
    EXPECT_EQ(unitsHeight, expected.unitsHeight);
    EXPECT_EQ(block, expected.block) << "this SDL draws its window otherwise at 2x";
    EXPECT_STREQ(Name(frame.shown), Name(expected.shown))
        << "the shell shows this SDL's window otherwise at 2x: " << Describe(frame);
    EXPECT_EQ(frame.dimmed, expected.dimmed) << "the title bar covers the frame otherwise";
    ExpectTitleBar(window);
    EndAndExpectCleanExit(*program, window, End::kUserClose, "scaled");
}

}  // namespace

#endif
