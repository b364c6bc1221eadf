// SPDX-License-Identifier: Zlib
// Built into the test programs of a room that must run (cmake/rooms.cmake): there a test that
// skips fails instead, its reason shown, since the leg exists to run it. GoogleTest marks a skip in
// its output and exits 0, and ctest takes that mark for a skip whatever else a test's properties
// say; so the failure is made here, as the test ends, before GoogleTest's printer reports the end
// (the listeners hear of it in the reverse order of their adding, the printer having come first).
#include <gtest/gtest.h>

namespace {

class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped())
            ADD_FAILURE() << "skipped, but its room's tests must run here (BRESENHAM_MUST_RUN)";
    }
};

[[maybe_unused]] const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
    return true;
}();

}  // namespace
