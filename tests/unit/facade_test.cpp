// SPDX-License-Identifier: Zlib
// The facade on the SDL stand-in: each failure SDL can report ends the process with the one error
// line on standard output and status 1, and an empty poll is no failure.

#include <gtest/gtest.h>

#include <functional>

#include "facade/sdl.h"
#include "tests/support/child.h"
#include "tests/support/text.h"
#include "tests/unit/fake_sdl.h"

namespace {

struct FailingCase {
    const char* function;       // the SDL function made to fail
    const char* reportedName;   // the name in the error line
    const char* forwardedCall;  // the stand-in's record of the call
    std::function<void()> call;
};

void PrintTo(const FailingCase& c, std::ostream* out) { *out << c.function; }

class FacadeFailure : public testing::TestWithParam<FailingCase> {};

TEST_P(FacadeFailure, PrintsTheErrorLineOnStdoutAndExitsWithStatusOneAtOnce) {
    const FailingCase& c = GetParam();
    fake::Reset();
    fake::Fail(c.function, "the device is on fire");

    const ChildResult child = RunChild([&](const std::string& trace) {
        fake::TraceTo(trace);
        c.call();
    });

    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out,
              std::string("Error in ") + c.reportedName + " : the device is on fire" + kLineEnd);
    EXPECT_EQ(child.err, "");
    // The arguments reach SDL unchanged, and the only SDL call after the failure fetches its text.
    EXPECT_EQ(child.calls, (std::vector<std::string>{c.forwardedCall, "SDL_GetError()"}));
}

SDL_Rect rect{1, 2, 3, 4};
const int texels = 0;

INSTANTIATE_TEST_SUITE_P(
    EveryTestedOperation, FacadeFailure,
    testing::Values(
        FailingCase{"SDL_Init", "CSDL::Init", "SDL_Init(32)", [] { sdl.Init(SDL_INIT_VIDEO); }},
        FailingCase{"SDL_CreateWindow", "CSDL::CreateWindow",
                    "SDL_CreateWindow(\"t\", -1, 2, 3, 4, 5)",
                    [] { sdl.CreateWindow("t", -1, 2, 3, 4, 5); }},
        FailingCase{"SDL_CreateRenderer", "CSDL::CreateRenderer", "SDL_CreateRenderer(null, -1, 2)",
                    [] { sdl.CreateRenderer(nullptr, -1, 2); }},
        FailingCase{"SDL_SetRenderDrawColor", "CSDL::SetRenderDrawColor",
                    "SDL_SetRenderDrawColor(null, 1, 2, 3, 4)",
                    [] { sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4); }},
        FailingCase{"SDL_RenderClear", "CSDL::RenderClear", "SDL_RenderClear(null)",
                    [] { sdl.RenderClear(nullptr); }},
        FailingCase{"SDL_CreateTexture", "CSDL::CreateTexture",
                    "SDL_CreateTexture(null, 7, 1, 8, 9)",
                    [] { sdl.CreateTexture(nullptr, 7, 1, 8, 9); }},
        FailingCase{"SDL_UpdateTexture", "CSDL::UpdateTexture",
                    "SDL_UpdateTexture(null, ptr, ptr, 12)",
                    [] { sdl.UpdateTexture(nullptr, &rect, &texels, 12); }},
        FailingCase{"SDL_RenderCopy", "CSDL::RenderCopy", "SDL_RenderCopy(null, null, ptr, null)",
                    [] { sdl.RenderCopy(nullptr, nullptr, &rect, nullptr); }}),
    [](const testing::TestParamInfo<FailingCase>& param) {
        return std::string(param.param.function);
    });

TEST(Facade, PollEventHandsBackWhetherAnEventWasTaken) {
    fake::Reset();
    fake::Queue(fake::Motion(5, 7));
    SDL_Event event{};

    EXPECT_EQ(sdl.PollEvent(&event), 1);
    EXPECT_EQ(event.motion.x, 5);
    EXPECT_EQ(sdl.PollEvent(&event), 0);  // an empty queue is no failure
}

}  // namespace
