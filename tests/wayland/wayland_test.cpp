// SPDX-License-Identifier: Zlib
// End to end on Wayland: the real program on the real SDL, shown by a compositor of the test's own
// (sway, headless), looked at through sway's IPC and grim and driven through the compositor, as a
// Wayland desktop shows and drives it.

#include <gtest/gtest.h>

#ifdef WAYLAND_TESTS_MISSING

// Built where the compositor or its tools were not found when the project was configured.
TEST(WaylandWindow, NotRunWithoutSway) {
    GTEST_SKIP() << "The Wayland window tests do not run here: " WAYLAND_TESTS_MISSING;
}

#else

#include <SDL.h>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <tuple>

#include "tests/support/desktop_entry.h"
#include "tests/support/sdl_in_use.h"
#include "tests/wayland/on_sway.h"
#include "tests/wayland/virtual_input.h"

namespace {

class NativeWayland : public OnSway,
                      public testing::WithParamInterface<std::tuple<Driver, Ending> > {};

// Under SDL's Wayland driver: the window in sway's tree, the frame as sway composes it, input
// through sway's seat changing nothing, and each way of ending the program.
TEST_P(NativeWayland, ShowsTheLineIgnoresInputAndEndsWithStatusZero) {
    const Driver& driver = std::get<0>(GetParam());
    const Ending& ending = std::get<1>(GetParam());
    // The pointer and keyboard are there before the program starts, as on a desktop.
    VirtualInput input(WAYLAND_INPUT, InputActions(), sway->ClientEnv());
    std::string why;
    ASSERT_TRUE(input.Ready(why)) << "the virtual pointer and keyboard were not made: " << why;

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
    EXPECT_EQ(window.shell, "xdg_shell");
    // A desktop matches a Wayland window to the entry whose file name is the window's app id, and
    // so shows the entry's name and icon for it. SDL sets the app id itself.
    RecordProperty("app id", window.appId);
    EXPECT_EQ(window.appId, kDesktopEntryId) << "under " << TheSdl().description;

    ASSERT_TRUE(input.Play(why)) << "the compositor did not take the input: " << why;
    EXPECT_FALSE(program->WaitExit(0.5)) << "ended on input with status " << program->status;
    const Toplevel moved = FindToplevel(*sway);
    EXPECT_TRUE(moved.found && moved.x == 0 && moved.y == 0)
        << "after the input the window is at " << moved.x << ", " << moved.y;
    const SeenFrame after = LookNow(*program);
    EXPECT_TRUE(after.shown) << "after the input: " << after.window.unitsWidth << " x "
                             << after.window.unitsHeight << ", " << Describe(after.frame);

    EndAndExpectCleanExit(*program, after.window, ending.how, driver.name + " " + ending.name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NativeWayland,
                         testing::Combine(testing::ValuesIn(RenderDrivers()),
                                          testing::ValuesIn(Endings())),
                         [](const testing::TestParamInfo<std::tuple<Driver, Ending> >& param) {
                             return std::get<0>(param.param).name + "_" +
                                    std::get<1>(param.param).name;
                         });

// The desktop most users have: WAYLAND_DISPLAY and DISPLAY (sway's Xwayland) both set and no
// driver named, so that SDL picks one itself.
class BothDisplays : public OnSway {
protected:
    bool WithXwayland() const override { return true; }
};

// SDL 2 takes x11 whenever an X display is there. SDL 3, and the SDL2 API on it, takes wayland
// first, but only where the compositor offers the FIFO presentation protocol (wp_fifo_manager_v1)
// and otherwise x11 through Xwayland; sway 1.10 does not offer it. The test follows the SDL in use
// and the compositor, and fails where SDL picks otherwise.
TEST_F(BothDisplays, SdlPicksItsDefaultDriverShowsTheLineAndCloses) {
    const std::string globals = sway->Run({WAYLAND_INPUT, "--globals"});
    ASSERT_NE(globals.find("\nwl_seat\n"), std::string::npos) << "no globals listed: " << globals;
    const bool fifo = globals.find("\nwp_fifo_manager_v1\n") != std::string::npos;
    const std::string expected = TheSdl().onSdl3 && fifo ? "wayland" : "x11";
    const SdlProbe probe = ProbeSdl(ProgramEnv({}));
    std::cout << "[ measured ] with WAYLAND_DISPLAY and DISPLAY set, " << TheSdl().description
              << " picks the " << probe.videoDriver << " video driver; the compositor "
              << (fifo ? "offers" : "does not offer") << " wp_fifo_manager_v1" << std::endl;
    RecordProperty("video driver picked", probe.videoDriver);
    EXPECT_EQ(probe.videoDriver, expected) << "expected for " << TheSdl().description;
    const std::string& picked = probe.videoDriver;

    const auto program = Launch({});
    const Toplevel window = WaitForWindow(*program);
    if (HasFailure()) return;
    Report("both-displays launch-to-frame", SecondsSince(started));
    EXPECT_EQ(window.shell, picked == "x11" ? "xwayland" : "xdg_shell")
        << "sway shows the window through another shell than the driver SDL picked";
    // What the desktop matches the window to its entry by: the app id on Wayland, the class
    // through Xwayland.
    std::cout << "[ measured ] " << (picked == "x11" ? "WM_CLASS class" : "app id") << " under "
              << TheSdl().description << ": " << window.appId << std::endl;
    auto entry = ProjectDesktopEntry(SOURCE_DIR);
    EXPECT_EQ(window.appId,
              picked == "x11" ? entry["StartupWMClass"] : std::string(kDesktopEntryId));
    EndAndExpectCleanExit(*program, LookNow(*program).window, End::kUserClose, "both-displays");
}

// A display that goes away: sway ended under the program as it waits, under each driver
// (DisplayGoneRows).
class DisplayGone : public OnSway, public testing::WithParamInterface<DisplayGoneRow> {
protected:
    bool WithXwayland() const override { return GetParam().xwayland; }
};

// The program ends as SDL ends there, as the bare-SDL baseline shows on a sway of its own.
TEST_P(DisplayGone, EndsWithinASecondOfSwaysEndAsBareSdlDoes) {
    ExpectEndsWithItsDisplayAsBareSdlDoes(BASELINE, GetParam().env, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DisplayGone, testing::ValuesIn(DisplayGoneRows()),
                         DisplayGoneRowName);

}  // namespace

#endif
