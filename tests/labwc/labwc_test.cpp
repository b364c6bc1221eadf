// SPDX-License-Identifier: Zlib
// The real program on the Raspberry Pi's desktop: labwc of each test's own (headless), looked at
// through grim and labwc's toplevel list: the name it lists the window under. The scenarios every
// desktop shares run on labwc's rows (each_desktop_test.cpp).

#include <gtest/gtest.h>

#ifdef LABWC_TESTS_MISSING

// Built where labwc or its tools were not found when the project was configured.
TEST(LabwcWindow, NotRunWithoutLabwc) {
    GTEST_SKIP() << "The labwc window tests do not run here: " LABWC_TESTS_MISSING;
}

#else

#include <iostream>
#include <memory>

#include "tests/desktops/labwc/labwc_session.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/on_desktop.h"
#include "tests/support/real_program.h"
#include "tests/support/sdl_in_use.h"
#include "tests/wayland/compositor_rows.h"

namespace {

// The real program as a client of the test's own labwc, started each way (CompositorDrivers).
class OnLabwc : public OnDesktop, public testing::WithParamInterface<CompositorDriver> {
protected:
    std::unique_ptr<Desktop> MakeDesktop() override {
        auto made = std::make_unique<Labwc>(GetParam().xwayland);
        labwc = made.get();
        return made;
    }

    Labwc* labwc = nullptr;  // the desktop, as what it is
};

// What labwc matches the window to its entry by: the app id on Wayland, the class through
// Xwayland.
TEST_P(OnLabwc, ListsTheWindowUnderTheDesktopEntrysName) {
    const SdlProbe probe = ProbeSdl(ProgramEnv(GetParam().env));
    ASSERT_EQ(probe.step, "") << probe.text;
    const auto program = Launch(GetParam().env);
    ASSERT_TRUE(WaitForFrame(*program).shown);
    const std::string appId = labwc->AppId();
    std::cout << "[ measured ] " << labwc->version << ", " << TheSdl().description << " on "
              << probe.videoDriver << ": app id \"" << appId << "\"" << std::endl;
    RecordProperty("app id", appId);
    EXPECT_EQ(appId, probe.videoDriver == "x11" ? ProjectDesktopEntry(SOURCE_DIR)["StartupWMClass"]
                                                : std::string(kDesktopEntryId));
    EndAndExpectCleanExit(*program, LookNow(*program).window, End::kUserClose, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OnLabwc, testing::ValuesIn(CompositorDrivers()),
                         [](const testing::TestParamInfo<CompositorDriver>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

#endif
