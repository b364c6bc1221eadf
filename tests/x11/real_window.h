// SPDX-License-Identifier: Zlib
#pragma once

// The fixture of the tests that run the real program on an X server of the test's own (Xvfb), with
// no window manager unless the test asks for one: OnDesktop on an XvfbDesktop, with the X server at
// hand for what only X has. Included by the window tests' sources, whose target defines
// BRESENHAM_LINE, SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/support/sdl_in_use.h"
#include "tests/desktops/x11/xsession.h"

// The real program on the test's X server, with the environment it would have on a desktop.
class RealWindow : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<XvfbDesktop>(Manager());
        xvfb = made.get();
        return made;
    }
    // The window manager on the server: none unless a test asks for one.
    virtual WindowManager Manager() const { return WindowManager::kNone; }

    // Closes the window the way a window manager does on the user's click, and checks the clean
    // exit.
    void CloseAndExpectCleanExit(Process& program, const PlacedWindow& window,
                                 const std::string& label) {
        EndAndExpectCleanExit(program, window, End::kUserClose, label);
    }

    Display* X() const { return xvfb->X(); }

    XvfbDesktop* xvfb = nullptr;  // the desktop, as what it is
};

inline std::string DriverName(const testing::TestParamInfo<Driver>& param) {
    return param.param.name;
}
