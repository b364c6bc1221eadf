// SPDX-License-Identifier: Zlib
// What a user of each X11 desktop sees of the real program, a row for each (x11_desktops.h): the X
// server alone, openbox, Plasma's KWin and Xfce's xfwm4. The driver SDL takes there and the exact
// frame, input that leaves it open and unchanged, each ending, the close button of the desktop's
// own title bar clicked as a user clicks it, and the end of the display under it.

#include "tests/x11/x11_desktops.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <iostream>
#include <tuple>

#include "tests/support/text.h"

namespace {

class EachX11Desktop : public OnX11Desktop, public testing::WithParamInterface<X11Desktop> {
protected:
    const X11Desktop& Row() const override { return GetParam(); }
};

std::string RowName(const testing::TestParamInfo<X11Desktop>& param) { return param.param.name; }

// With only an X server there, SDL takes its x11 driver, as the bare-SDL probe shows, and the
// window shows the frame exactly.
TEST_P(EachX11Desktop, SdlTakesItsX11DriverAndTheWindowShowsTheExactFrame) {
    const SdlProbe probe = ProbeSdl(ProgramEnv({}));
    std::cout << "[ measured ] " << TheSdl().description << " on " << desktop->Name()
              << " takes the " << probe.videoDriver << " video driver" << std::endl;
    RecordProperty("video driver taken", probe.videoDriver);
    EXPECT_EQ(probe.videoDriver, "x11") << probe.step << ": " << probe.text;

    const auto program = Launch({});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown) << xvfb->State();
    Report(std::string(GetParam().name) + " launch-to-frame", SecondsSince(started));
    CloseAndExpectCleanExit(*program, seen.window, GetParam().name);
}

TEST_P(EachX11Desktop, PointerMotionAndKeyPressesLeaveItOpenWithTheFrameUnchanged) {
    const auto program = Launch({});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown) << xvfb->State();

    const Rect& c = seen.window.content;
    for (int step = 0; step < 20; ++step) {
        XTestFakeMotionEvent(X(), -1, c.x + 30 * step, c.y + 20 * step, CurrentTime);
    }
    for (const int key : {XK_a, XK_Escape, XK_Return, XK_space, XK_q, XK_F4}) {
        const KeyCode code = XKeysymToKeycode(X(), static_cast<KeySym>(key));
        XTestFakeKeyEvent(X(), code, True, CurrentTime);
        XTestFakeKeyEvent(X(), code, False, CurrentTime);
    }
    XSync(X(), False);

    EXPECT_FALSE(program->WaitExit(0.5)) << "ended with status " << program->status;
    const SeenFrame after = LookNow(*program);
    EXPECT_TRUE(after.shown) << Describe(after.frame);
    CloseAndExpectCleanExit(*program, after.window, "after-input");
}

// Ending the X server under the program once it shows its frame (Xvfb, the window manager going
// with it) ends the program as SDL ends there, as the bare-SDL baseline shows on a desktop of its
// own made the same way.
TEST_P(EachX11Desktop, EndsWithinASecondOfItsDisplayAsBareSdlDoes) {
    ExpectEndsWithItsDisplayAsBareSdlDoes(BASELINE, {}, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Rows, EachX11Desktop, testing::ValuesIn(X11Desktops()), RowName);

// Each ending on each desktop: its user's close, SIGINT and SIGTERM everywhere, and a click on the
// close button where the desktop draws a title bar.
class EndingOnEachX11Desktop : public OnX11Desktop,
                               public testing::WithParamInterface<std::tuple<X11Desktop, Ending> > {
protected:
    const X11Desktop& Row() const override { return std::get<0>(GetParam()); }
};

std::vector<std::tuple<X11Desktop, Ending> > DesktopEndings() {
    std::vector<std::tuple<X11Desktop, Ending> > rows;
    for (const X11Desktop& desktop : X11Desktops()) {
        for (const Ending& ending : Endings()) rows.emplace_back(desktop, ending);
        if (desktop.titleBar) rows.emplace_back(desktop, Ending{"CloseButton", End::kCloseButton});
    }
    return rows;
}

TEST_P(EndingOnEachX11Desktop, EndsTheProgramCleanlyWithinASecond) {
    const auto& [row, ending] = GetParam();
    const auto program = Launch({});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown) << xvfb->State();
    EndAndExpectCleanExit(*program, seen.window, ending.how,
                          std::string(row.name) + " " + ending.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, EndingOnEachX11Desktop, testing::ValuesIn(DesktopEndings()),
                         [](const testing::TestParamInfo<std::tuple<X11Desktop, Ending> >& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

}  // namespace
