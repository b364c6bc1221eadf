// SPDX-License-Identifier: Zlib
// End to end on Wayland: the real program on the real SDL, shown by a compositor of the test's own
// (sway, headless), looked at through sway's IPC and grim and driven through the compositor, as a
// Wayland desktop shows and drives it: what sway's tree shows of the window, and each render driver
// with each ending. The scenarios every desktop shares run on sway's rows (each_desktop_test.cpp).

#include <gtest/gtest.h>

#ifdef WAYLAND_TESTS_MISSING

// Built where the compositor or its tools were not found when the project was configured.
TEST(WaylandWindow, NotRunWithoutSway) {
    GTEST_SKIP() << "The Wayland window tests do not run here: " WAYLAND_TESTS_MISSING;
}

#else

#include <iostream>
#include <memory>
#include <tuple>

#include "tests/support/desktop_entry.h"
#include "tests/support/sdl_in_use.h"
#include "tests/wayland/on_sway.h"

namespace {

// What sway's tree shows of the window: the shell of the driver SDL took (xdg_shell on Wayland,
// xwayland through X11), the name a desktop matches it to its entry by (the app id on Wayland,
// which SDL sets itself, and the class through Xwayland).
void ExpectTheTreeShows(const Toplevel& window, const std::string& driver) {
    EXPECT_EQ(window.shell, driver == "x11" ? "xwayland" : "xdg_shell")
        << "sway shows the window through another shell than the driver SDL took";
    std::cout << "[ measured ] " << (driver == "x11" ? "WM_CLASS class" : "app id") << " under "
              << TheSdl().description << ": " << window.appId << std::endl;
    EXPECT_EQ(window.appId, driver == "x11" ? ProjectDesktopEntry(SOURCE_DIR)["StartupWMClass"]
                                            : std::string(kDesktopEntryId))
        << "under " << TheSdl().description;
}

// The window still at 0,0, where sway's rule put it, after a user's input.
void ExpectStillAtTheOrigin(const Sway& sway) {
    const Toplevel moved = FindToplevel(sway);
    EXPECT_TRUE(moved.found && moved.x == 0 && moved.y == 0)
        << "after the input the window is at " << moved.x << ", " << moved.y;
}

class SwayTree : public OnSway, public testing::WithParamInterface<CompositorDriver> {
protected:
    bool WithXwayland() const override { return GetParam().xwayland; }
};

// With each way of starting the program (CompositorDrivers), as the scenarios every desktop shares
// run it on sway's rows.
TEST_P(SwayTree, ShowsTheWindowThroughTheDriversShellAtTheOriginThroughInput) {
    const SdlProbe probe = ProbeSdl(ProgramEnv(GetParam().env));
    ASSERT_EQ(probe.step, "") << probe.text;
    RecordProperty("video driver taken", probe.videoDriver);
    const auto program = Launch(GetParam().env);
    const Toplevel window = WaitForWindow(*program);
    if (HasFailure()) return;
    RecordProperty("app id", window.appId);
    ExpectTheTreeShows(window, probe.videoDriver);

    std::string why;
    const PlacedWindow placed = LookNow(*program).window;
    ASSERT_TRUE(sway->PlayInput(placed, why)) << "the compositor did not take the input: " << why;
    ExpectStillAtTheOrigin(*sway);
    EndAndExpectCleanExit(*program, placed, End::kUserClose, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SwayTree, testing::ValuesIn(CompositorDrivers()),
                         [](const testing::TestParamInfo<CompositorDriver>& param) {
                             return std::string(param.param.name);
                         });

// Each render driver this SDL lists, and the software one kept off GL; the scenarios every desktop
// shares run SDL's own choice (no driver named) on sway's wayland row.
std::vector<Driver> NamedRenderDrivers() {
    return {RenderDrivers().begin() + 1, RenderDrivers().end()};
}

class NativeWayland : public OnSway,
                      public testing::WithParamInterface<std::tuple<Driver, Ending> > {};

// Under SDL's Wayland driver with a render driver named: the window in sway's tree, the frame as
// sway composes it, input through sway's seat changing nothing, and each way of ending the
// program; or, where this SDL makes no such renderer here, the program's report of SDL's failure.
TEST_P(NativeWayland, ShowsTheLineIgnoresInputAndEndsWithStatusZero) {
    const Driver& driver = std::get<0>(GetParam());
    const Ending& ending = std::get<1>(GetParam());
    std::vector<std::string> env{"SDL_VIDEODRIVER=wayland"};
    env.insert(env.end(), driver.env.begin(), driver.env.end());
    const SdlProbe probe = ProbeSdl(ProgramEnv(env));
    ASSERT_EQ(probe.videoDriver, "wayland") << probe.text;
    if (!probe.step.empty()) {
        ASSERT_EQ(probe.step, "CSDL::CreateRenderer") << probe.text;
        // This SDL cannot make that renderer here (SDL 3 makes no software renderer on Wayland
        // with the window framebuffer kept off GL, nor a Vulkan one without a Vulkan driver): then
        // the row checks that the program reports SDL's failure as it should.
        std::cout << "[ note ] " << TheSdl().description << " makes no " << driver.name
                  << " renderer on Wayland here (" << probe.text
                  << "); checking the program's error line instead" << std::endl;
        RecordProperty("renderer not made here", probe.text);
        const auto program = Launch(env);
        ASSERT_TRUE(program->WaitExit(10)) << "still running without a renderer";
        EXPECT_EQ(program->status, 1);
        EXPECT_EQ(program->Out(), "Error in CSDL::CreateRenderer : " + probe.text + "\n");
        return;
    }
    const auto program = Launch(env);
    const Toplevel window = WaitForWindow(*program);
    if (HasFailure()) return;
    Report(driver.name + " launch-to-frame", SecondsSince(started));
    RecordProperty("app id", window.appId);
    ExpectTheTreeShows(window, "wayland");

    std::string why;
    ASSERT_TRUE(sway->PlayInput(LookNow(*program).window, why))
        << "the compositor did not take the input: " << why;
    EXPECT_FALSE(program->WaitExit(0.5)) << "ended on input with status " << program->status;
    ExpectStillAtTheOrigin(*sway);
    const SeenFrame after = LookNow(*program);
    EXPECT_TRUE(after.shown) << "after the input: " << after.window.unitsWidth << " x "
                             << after.window.unitsHeight << ", " << Describe(after.frame);

    EndAndExpectCleanExit(*program, after.window, ending.how, driver.name + " " + ending.name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NativeWayland,
                         testing::Combine(testing::ValuesIn(NamedRenderDrivers()),
                                          testing::ValuesIn(Endings())),
                         [](const testing::TestParamInfo<std::tuple<Driver, Ending> >& param) {
                             return std::get<0>(param.param).name + "_" +
                                    std::get<1>(param.param).name;
                         });

}  // namespace

#endif
