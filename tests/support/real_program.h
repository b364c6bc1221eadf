// SPDX-License-Identifier: Zlib
#pragma once

// What every test of the real program shares, whatever shows its window: how its measured times
// are reported, and how it is run when it is built with AddressSanitizer. Included by the window
// tests' sources, whose targets define SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/support/process.h"

// Prints a measured time where ctest's output and the test's XML record both keep it.
inline void Report(const std::string& what, double seconds) {
    std::cout << "[ measured ] " << what << " " << seconds << " s" << std::endl;
    testing::Test::RecordProperty(what, std::to_string(seconds));
}

// While it waits the program polls without pause, so it keeps a core busy. What is measured is
// how the scheduler sees its main thread, the one that runs the event loop, over the second from
// the call (which comes right after the frame): a loop that polls without pause is always in
// state R, running or ready to run, however few cores the machine has free for it, and it hardly
// ever gives up its core itself. A loop that sleeps or blocks between polls is in state S nearly
// all the time, whatever the load: measured with the window on Xvfb and under SDL's dummy driver,
// and with three busy loops on the two cores it ran on, SDL_WaitEvent, SDL_Delay(1) before each
// poll and SDL_WaitEventTimeout(10) were runnable in 0 to 26 % of the samples, sleeping 98 to 910
// times a second, where the polling program was runnable in all of them and slept not once. Its
// share of a core is not measured: that is what the machine has to spare, not what the program
// does.
constexpr double kBusySeconds = 1;
constexpr double kBusyRunnable = 0.75;

inline void ExpectKeepsACoreBusy(pid_t pid, const std::string& when) {
    const ThreadActivity busy = MainThreadActivity(pid, kBusySeconds);
    std::cout << "[ measured ] main thread " << when << ": runnable in " << busy.runnable << " of "
              << busy.samples << " samples, " << busy.voluntarySwitches
              << " voluntary context switches" << std::endl;
    testing::Test::RecordProperty("runnable share " + when, std::to_string(busy.runnable));
    testing::Test::RecordProperty("voluntary switches " + when,
                                  std::to_string(busy.voluntarySwitches));
    EXPECT_GE(busy.runnable, kBusyRunnable)
        << "the program's main thread was runnable in " << busy.runnable << " of " << busy.samples
        << " samples " << when << " and slept " << busy.voluntarySwitches
        << " times of its own: it sleeps or blocks between polls, where its event loop must poll "
           "without pause";
}

// How LeakSanitizer looks at the program's end, in the sanitized build, with the suppressions that
// every test and its children inherit (tests/CMakeLists.txt). Mesa's GL driver is unloaded before
// it looks, so what the driver keeps is reported from an unknown module that no suppression can
// name: leaks are checked where GL stays out, and by valgrind in the plain build.
inline std::vector<std::string> SanitizerEnv(bool glFree) {
#ifdef BRESENHAM_SANITIZED
    if (!glFree) return {"ASAN_OPTIONS=detect_leaks=0"};
#else
    (void)glFree;
#endif
    return {};
}
