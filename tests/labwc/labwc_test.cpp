// SPDX-License-Identifier: Zlib
// The real program on the Raspberry Pi's desktop: labwc of each test's own (headless), looked at
// through grim and labwc's toplevel list, and driven as its user drives it: the driver SDL takes
// with each display given, the exact frame, input that leaves it open and unchanged, each ending
// (labwc's own title bar's close button clicked among them), and labwc going away under it.

#include <gtest/gtest.h>

#ifdef LABWC_TESTS_MISSING

// Built where labwc or its tools were not found when the project was configured.
TEST(LabwcWindow, NotRunWithoutLabwc) {
    GTEST_SKIP() << "The labwc window tests do not run here: " LABWC_TESTS_MISSING;
}

#else

#include <iostream>
#include <memory>
#include <optional>
#include <tuple>

#include "tests/labwc/labwc_session.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/text.h"
#include "tests/wayland/virtual_input.h"

namespace {

// The real program as a client of the test's own labwc.
class OnLabwc : public OnDesktop {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<Labwc>(WAYLAND_INPUT, WithXwayland(), Scale());
        labwc = made.get();
        return made;
    }

    virtual bool WithXwayland() const = 0;
    virtual double Scale() const { return 1; }

    Clock::time_point ClickCloseButton(const PlacedWindow& window) override {
        Clock::time_point clicked = Clock::now();
        std::string why;
        if (!labwc->ClickCloseButton(window, clicked, why)) ADD_FAILURE() << why;
        return clicked;
    }

    Labwc* labwc = nullptr;  // the desktop, as what it is
};

// How the program is started there and which video driver SDL takes for it: SDL 2 takes x11
// wherever an X display is given; SDL 3, and the SDL2 API on it, takes wayland first, but only
// where the compositor offers the FIFO presentation protocol (wp_fifo_manager_v1), otherwise x11
// through Xwayland.
struct DriverRow {
    const char* name;              // a test name
    bool xwayland;                 // DISPLAY given beside WAYLAND_DISPLAY
    std::vector<std::string> env;  // the driver named, or none
    const char* onSdl2;
    const char* onSdl3WithoutFifo;
    const char* onSdl3WithFifo;
};

void PrintTo(const DriverRow& row, std::ostream* out) { *out << row.name; }

const DriverRow kDrivers[] = {
    {"wayland", false, {"SDL_VIDEODRIVER=wayland"}, "wayland", "wayland", "wayland"},
    {"x11_through_Xwayland", true, {"SDL_VIDEODRIVER=x11"}, "x11", "x11", "x11"},
    {"BothDisplays", true, {}, "x11", "x11", "wayland"},
};

// The endings every desktop offers, and a click on the close button of labwc's title bar.
std::vector<Ending> LabwcEndings() {
    std::vector<Ending> endings = Endings();
    endings.push_back({"CloseButton", End::kCloseButton});
    return endings;
}

class OnLabwcWithEachDriver : public OnLabwc,
                              public testing::WithParamInterface<std::tuple<DriverRow, Ending> > {
protected:
    bool WithXwayland() const override { return std::get<0>(GetParam()).xwayland; }
};

TEST_P(OnLabwcWithEachDriver, ShowsTheExactFrameIgnoresInputAndEndsCleanly) {
    const auto& [row, ending] = GetParam();
    // The pointer and keyboard are there before the program starts, as on a desktop.
    VirtualInput input(WAYLAND_INPUT, InputActions(), labwc->ClientEnv());
    std::string why;
    ASSERT_TRUE(input.Ready(why)) << "the virtual pointer and keyboard were not made: " << why;

    const std::string globals = labwc->Run({WAYLAND_INPUT, "--globals"});
    ASSERT_NE(globals.find("\nwl_seat\n"), std::string::npos) << "no globals listed: " << globals;
    const bool fifo = globals.find("\nwp_fifo_manager_v1\n") != std::string::npos;
    const std::string expected = !TheSdl().onSdl3 ? row.onSdl2
                                 : fifo           ? row.onSdl3WithFifo
                                                  : row.onSdl3WithoutFifo;
    const SdlProbe probe = ProbeSdl(ProgramEnv(row.env));
    std::cout << "[ measured ] " << row.name << ": " << TheSdl().description << " takes the "
              << probe.videoDriver << " video driver; " << labwc->version << " "
              << (fifo ? "offers" : "does not offer") << " wp_fifo_manager_v1" << std::endl;
    RecordProperty("video driver taken", probe.videoDriver);
    EXPECT_EQ(probe.videoDriver, expected) << "expected for " << TheSdl().description;

    const auto program = Launch(row.env);
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    Report(std::string(row.name) + " launch-to-frame", SecondsSince(started));
    // What labwc matches the window to its entry by: the app id on Wayland, the class through
    // Xwayland.
    const std::string appId = labwc->AppId();
    RecordProperty("app id", appId);
    EXPECT_EQ(appId, probe.videoDriver == "x11" ? ProjectDesktopEntry(SOURCE_DIR)["StartupWMClass"]
                                                : std::string(kDesktopEntryId));

    ASSERT_TRUE(input.Play(why)) << "labwc did not take the input: " << why;
    EXPECT_FALSE(program->WaitExit(0.5)) << "ended on input with status " << program->status;
    const SeenFrame after = LookNow(*program);
    EXPECT_TRUE(after.shown) << "after the input: " << after.window.unitsWidth << " x "
                             << after.window.unitsHeight << ", " << Describe(after.frame);

    EndAndExpectCleanExit(*program, after.window, ending.how,
                          std::string(row.name) + " " + ending.name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OnLabwcWithEachDriver,
                         testing::Combine(testing::ValuesIn(kDrivers),
                                          testing::ValuesIn(LabwcEndings())),
                         [](const testing::TestParamInfo<std::tuple<DriverRow, Ending> >& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

// labwc ended under the program as it waits, under SDL's wayland driver, and under its x11 driver
// through labwc's Xwayland, which ends with it: the program ends as SDL ends there, as the bare-SDL
// baseline shows on a labwc of its own.
class LabwcGone : public OnLabwc, public testing::WithParamInterface<DriverRow> {
protected:
    bool WithXwayland() const override { return GetParam().xwayland; }
};

TEST_P(LabwcGone, EndsWithinASecondOfLabwcsEndAsBareSdlDoes) {
    ExpectEndsWithItsDisplayAsBareSdlDoes(BASELINE, GetParam().env, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LabwcGone, testing::ValuesIn(kDrivers, kDrivers + 2),
                         [](const testing::TestParamInfo<DriverRow>& param) {
                             return std::string(param.param.name);
                         });

// On an output scaled twice, as wlr-randr sets it (labwc's output management): how the window
// shows with each driver row, as the SDL in use draws it. SDL 2, and any SDL on X11, leaves the
// scaling of its 640 x 480 pixels to the desktop; SDL 3 on Wayland with
// SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on (as sdl2-compat sets it) makes the window one to one with
// the screen's pixels, 320 x 240 of the desktop's units. labwc scales a window with a linear
// filter even at a whole scale (sway takes the nearest pixel there), so the frame it scales is
// blurred, every line pixel in its place. Closed with labwc's own close button, at its scaled size.
struct ScaledRow {
    DriverRow driver;
    Shown desktopScaled;
    Shown oneToOne;
};

void PrintTo(const ScaledRow& row, std::ostream* out) { *out << row.driver.name; }

class OnLabwcScaledTwice : public OnLabwc, public testing::WithParamInterface<ScaledRow> {
protected:
    bool WithXwayland() const override { return GetParam().driver.xwayland; }
    double Scale() const override { return 2; }
};

TEST_P(OnLabwcScaledTwice, ShowsTheWindowAsThisSdlScalesItAndClosesByItsButton) {
    const ScaledRow& row = GetParam();
    const SdlProbe probe = ProbeSdl(ProgramEnv(row.driver.env));
    ASSERT_EQ(probe.step, "") << probe.text;
    const bool oneToOne = TheSdl().onSdl3 && probe.videoDriver == "wayland" && probe.scaleToDisplay;
    std::cout << "[ follows  ] " << TheSdl().description << " on " << probe.videoDriver << ": "
              << (oneToOne ? "the window one to one with the screen's pixels"
                           : "labwc scales the window")
              << std::endl;
    FrameExpected wanted;
    wanted.unitsWidth = oneToOne ? kFrameWidth / 2 : kFrameWidth;
    wanted.unitsHeight = oneToOne ? kFrameHeight / 2 : kFrameHeight;
    const Shown expected = oneToOne ? row.oneToOne : row.desktopScaled;
    wanted.shows = [&](const FrameOnScreen& frame) { return frame.shown == expected; };
    wanted.wanted = Name(expected);

    const auto program = Launch(row.driver.env);
    const SeenFrame seen = WaitForFrame(*program, wanted);
    ASSERT_TRUE(seen.shown);
    std::cout << "[ measured ] " << Size(seen.window.unitsWidth, seen.window.unitsHeight)
              << " in labwc's units: " << Describe(seen.frame) << std::endl;
    EndAndExpectCleanExit(*program, seen.window, End::kCloseButton,
                          std::string(row.driver.name) + " 2x CloseButton");
}

INSTANTIATE_TEST_SUITE_P(Drivers, OnLabwcScaledTwice,
                         testing::Values(ScaledRow{kDrivers[0], Shown::kBlurred, Shown::kExact},
                                         ScaledRow{kDrivers[1], Shown::kBlurred, Shown::kExact},
                                         ScaledRow{kDrivers[2], Shown::kBlurred, Shown::kExact}),
                         [](const testing::TestParamInfo<ScaledRow>& param) {
                             return std::string(param.param.driver.name);
                         });

}  // namespace

#endif
