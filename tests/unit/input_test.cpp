// SPDX-License-Identifier: Zlib
// The event state on the SDL stand-in: what each event does to it, and that the loop stops at the
// poll that takes the quit.

#include <gtest/gtest.h>

#include "app/input.h"
#include "tests/unit/fake_sdl.h"

namespace {

struct EventCase {
    const char* name;
    std::vector<SDL_Event> events;  // polled one by one
    int mouseX;
    int mouseY;
    bool quit;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class InputEvents : public testing::TestWithParam<EventCase> {};

TEST_P(InputEvents, QuitSetsTheFlagMotionTheMousePositionAndTheRestNothing) {
    const EventCase& c = GetParam();
    fake::Reset();
    for (const SDL_Event& event : c.events) fake::Queue(event);
    CInput in;

    for (std::size_t i = 0; i < c.events.size(); ++i) in.Poll();
    in.Poll();  // the queue is empty now: these leave a motion, then a quit, in the record
    in.Poll();

    EXPECT_EQ(in.mouseX, c.mouseX);
    EXPECT_EQ(in.mouseY, c.mouseY);
    EXPECT_EQ(in.QuitRequested(), c.quit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputEvents,
    testing::Values(
        EventCase{"Nothing", {}, 0, 0, false},
        EventCase{"Motion", {fake::Motion(5, 7)}, 5, 7, false},
        EventCase{"LastMotionWins", {fake::Motion(5, 7), fake::Motion(-2, 9)}, -2, 9, false},
        EventCase{
            "KeysButtonsWheelWindow",
            {fake::Event(SDL_KEYDOWN), fake::Event(SDL_KEYUP), fake::Event(SDL_MOUSEBUTTONDOWN),
             fake::Event(SDL_MOUSEWHEEL), fake::Event(SDL_WINDOWEVENT), fake::Event(SDL_TEXTINPUT)},
            0,
            0,
            false},
        EventCase{"Quit", {fake::Event(SDL_QUIT)}, 0, 0, true},
        EventCase{"QuitIsNeverReset", {fake::Event(SDL_QUIT), fake::Motion(3, 4)}, 3, 4, true}),
    [](const testing::TestParamInfo<EventCase>& param) { return std::string(param.param.name); });

TEST(InputLoop, EndsWithThePollThatTakesTheQuitAndLeavesLaterEventsQueued) {
    fake::Reset();
    fake::Queue(fake::Motion(5, 7));
    fake::QueueEmpty();
    fake::Queue(fake::Event(SDL_KEYDOWN));
    fake::Queue(fake::Event(SDL_QUIT));
    fake::Queue(fake::Motion(9, 9));
    CInput in;

    while (!in.QuitRequested()) in.Poll();

    EXPECT_EQ(fake::Calls().size(), 4u);
    EXPECT_EQ(fake::Pending(), 1u);
    EXPECT_EQ(in.mouseX, 5);
    EXPECT_EQ(in.mouseY, 7);
}

}  // namespace
