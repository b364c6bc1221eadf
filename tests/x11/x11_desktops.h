// SPDX-License-Identifier: Zlib
#pragma once

// The X11 desktops, a row each, as the scenarios every desktop shares and the X11 room's own run
// on them, and the fixture that runs the real program on a row's desktop for the room's own.
// Included by sources of the x11_tests target, which defines X11_TOOLS_MISSING.

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/each_desktop.h"
#include "tests/x11/real_window.h"

// An X11 desktop the scenarios they share run on, a row each: the X server alone, or with a
// window manager.
struct X11Desktop {
    const char* name;       // a test name
    WindowManager manager;  // as it runs
    WindowManager keeping;  // where a window's picture must be kept while covered or moved
    const char* tool;       // the window manager's program, or null
    bool titleBar;          // it draws a title bar whose close button the tests find and click
    bool keepsPicture;      // keeping, it shows the window's picture again once uncovered
};

inline void PrintTo(const X11Desktop& row, std::ostream* out) { *out << row.name; }

// Openbox, a bare window manager, composited by xcompmgr where asked; Plasma's window manager with
// its compositor off (xsession.cpp says why), and Xfce's, which composites itself.
inline const std::vector<X11Desktop>& WindowManagers() {
    static const std::vector<X11Desktop> rows{
        // Openbox's theme draws its title bar in a gradient, which the reading of a title bar
        // (title_bar.h) takes for marks all across it: its close button is not looked for.
        {"openbox", WindowManager::kOpenbox, WindowManager::kOpenboxAndCompositor, "openbox", false,
         true},
        {"KWin", WindowManager::kKWin, WindowManager::kKWin, "kwin_x11", true, false},
        {"xfwm4", WindowManager::kXfwm, WindowManager::kXfwm, "xfwm4", true, true}};
    return rows;
}

// The X server alone, then each window manager.
inline const std::vector<X11Desktop>& X11Desktops() {
    static const std::vector<X11Desktop> rows = [] {
        // One row at a time: GCC 12 for aarch64 takes a range insert here for an overflow
        // (-Warray-bounds, a false alarm).
        std::vector<X11Desktop> all{
            {"Xvfb", WindowManager::kNone, WindowManager::kNone, nullptr, false, false}};
        for (const X11Desktop& row : WindowManagers()) all.push_back(row);
        return all;
    }();
    return rows;
}

// Why the row does not run here: what of its programs was not found when the tests were
// configured (X11_TOOLS_MISSING, names and commas), and how to have them; "" where all were.
inline std::string MissingOf(const X11Desktop& row) {
    if (row.tool == nullptr) return "";
    std::vector<std::string> needs{row.tool};
    if (row.manager != WindowManager::kOpenbox) needs.emplace_back("dbus-run-session");
    const std::string all = "," X11_TOOLS_MISSING ",";
    std::string missing;
    for (const std::string& tool : needs) {
        if (all.find("," + tool + ",") == std::string::npos) continue;
        missing += (missing.empty() ? "" : " and ") + tool;
    }
    if (missing.empty()) return "";
    return missing +
           " not found when the tests were configured; scripts/test --with-desktops installs the"
           " X11 desktops' window managers";
}

// The real program on a row's desktop: skipped, saying what is missing and how to have it, where
// the row's window manager, or dbus-run-session that gives all but openbox a session bus of their
// own, was not found when the tests were configured (X11_TOOLS_MISSING, names and commas).
class OnX11Desktop : public RealWindow {
protected:
    virtual const X11Desktop& Row() const = 0;
    // The row's manager as it runs, or as it keeps pictures.
    virtual bool Keeping() const { return false; }

    void SetUp() override {
        const std::string missing = MissingOf(Row());
        if (!missing.empty()) GTEST_SKIP() << Row().name << "'s row does not run here: " << missing;
        RealWindow::SetUp();
    }

    WindowManager Manager() const override { return Keeping() ? Row().keeping : Row().manager; }
};

// The X11 desktops as rows of the scenarios every desktop shares (tests/support/each_desktop.h):
// SDL takes x11 on each; the display that goes away is the X server, the window manager with it.
inline std::vector<DesktopRow> X11DesktopRows() {
    std::vector<DesktopRow> rows;
    for (const X11Desktop& desktop : X11Desktops()) {
        DesktopRow row;
        row.name = desktop.name;
        const WindowManager manager = desktop.manager;
        row.make = [manager] { return std::make_unique<XvfbDesktop>(manager); };
        row.driver = {"x11", "x11", "x11"};
        row.closeButton = desktop.titleBar;
        row.displayGone = true;
        row.notRun = MissingOf(desktop);
        rows.push_back(row);
    }
    return rows;
}
