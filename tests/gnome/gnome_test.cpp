// SPDX-License-Identifier: Zlib
// End to end under GNOME, what only GNOME's shell tells: the real program on the real SDL, shown by
// a GNOME shell of the test's own (headless, gnome_session.h), its window as the shell reports it
// (title, kind of client) and its title bar as the shell's screenshots show it, on each row of
// gnome_desktops.h; and the installed entry as the shell's applications list it. There the shell
// draws no title bar for a Wayland window: SDL draws its own, through libdecor's plugin. What every
// desktop shares (the frame, input, each ending, the display going away) each_desktop_test.cpp
// runs.

#include <gtest/gtest.h>

#ifdef GNOME_TESTS_MISSING

// Built where the shell or its tools were not found when the project was configured.
TEST(GnomeWindow, NotRunWithoutGnomeShell) {
    GTEST_SKIP() << "The GNOME window tests do not run here: " GNOME_TESTS_MISSING;
}

#else

#include <iostream>
#include <memory>

#include "tests/gnome/gnome_desktops.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/installed_prefix.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/support/scaled_frame.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/title_bar.h"

namespace {

constexpr const char* kTitle = kWindowTitle;

// The program on each row's shell (gnome_desktops.h), for what only GNOME's shell tells of it.
class GnomeWindow : public EachDesktop {
protected:
    GnomeShell& Shell() const { return static_cast<GnomeShell&>(*desktop); }

    // The strip above the content, which the title bar fills, across the content's columns and
    // ending where it starts: a title centred on it and a close button at its right end.
    void ExpectTitleBar(const PlacedWindow& window) {
        const int height = window.content.y - window.frame.y;
        EXPECT_GT(height, 0) << "no title bar: the frame is the content, " << window.frame.width
                             << " x " << window.frame.height << " (SDL says on its standard error"
                             << " where it found no libdecor plugin)";
        EXPECT_EQ(window.frame.x, window.content.x);
        EXPECT_EQ(window.frame.width, window.content.width);
        EXPECT_EQ(window.frame.y + window.frame.height, window.content.y + window.content.height);
        if (height <= 0) return;
        const Rect strip{window.frame.x, window.frame.y, window.frame.width, height};
        const Picture shot = Shell().Screenshot(strip);
        const TitleBar bar = ReadTitleBar(shot, shot.height / 2);
        EXPECT_TRUE(HasTitle(bar)) << "no title centred on the bar: " << Describe(bar);
        EXPECT_GE(CloseButton(bar), 0)
            << "no close button at the bar's right end: " << Describe(bar);
        std::cout << "[ measured ] title bar " << Describe(bar) << std::endl;
    }
};

// The shell shows the window under the program's title, as the kind of client (Wayland or X)
// whose driver SDL took, with a title bar above it: libdecor's, drawn by SDL, under wayland, the
// shell's own under x11. What each SDL makes of the window on a scaled monitor is printed.
TEST_P(GnomeWindow, IsTitledAsTheDriversKindOfClientWithATitleBar) {
    const DesktopRow& row = GetParam();
    const SdlProbe probe = Probe(ProgramEnv(row.env));
    const auto program = Launch(row.env);
    const SeenFrame seen = WaitForFrame(*program, ExpectedFrame(probe));
    ASSERT_TRUE(seen.shown);
    const PlacedWindow& window = seen.window;
    const ShellWindow shown = Shell().WindowOf(program->pid);
    EXPECT_EQ(shown.title, kTitle);
    EXPECT_EQ(shown.clientType, probe.videoDriver == "x11" ? 1 : 0)
        << "the shell shows the window as another kind of client than the driver SDL took ("
        << probe.videoDriver << ")";
    if (window.scale != 1) {
        std::cout << "[ measured ] at scale " << window.scale << ", " << TheSdl().description
                  << " makes the window " << window.unitsWidth << " x " << window.unitsHeight
                  << " in the desktop's units, " << window.content.width << " x "
                  << window.content.height << " screen pixels: " << Describe(seen.frame)
                  << std::endl;
        RecordProperty("frame at " + std::to_string(window.scale), Describe(seen.frame));
    }
    ExpectTitleBar(window);
    EndAndExpectCleanExit(*program, window, End::kUserClose, row.name + " title bar");
}

INSTANTIATE_TEST_SUITE_P(GNOME, GnomeWindow, testing::ValuesIn(GnomeRows()), RowTestName);

// The program installed with cmake --install into a prefix of the test's own, whose share/ the
// shell's session reads its applications from, as a user's desktop reads /usr/share.
class GnomeInstalled : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<GnomeShell>("1024x768", false, installed.path);
        shell = made.get();
        return made;
    }
    void SetUp() override {
        ASSERT_TRUE(installed.error.empty()) << installed.error;
        OnDesktop::SetUp();
    }

    InstalledPrefix installed;
    GnomeShell* shell = nullptr;  // the desktop, as what it is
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

}  // namespace

#endif
