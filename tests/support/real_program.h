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

// While it waits the program polls without pause, so it keeps a core busy: a loop that sleeps or
// blocks between polls uses a small share of one (SDL_WaitEvent nothing, SDL_Delay(1) a
// few per cent). Measured over the second from the call, which comes right after the frame.
constexpr double kBusySeconds = 1;
constexpr double kBusyShare = 0.5;

inline void ExpectKeepsACoreBusy(pid_t pid, const std::string& when) {
    const double share = CoreShare(pid, kBusySeconds);
    std::cout << "[ measured ] share of a core " << when << ": " << share << std::endl;
    testing::Test::RecordProperty("share of a core " + when, std::to_string(share));
    EXPECT_GE(share, kBusyShare) << "the program used " << share << " of a core " << when
                                 << ": it sleeps or blocks between polls, where its event loop "
                                    "must poll without pause";
}

// How LeakSanitizer looks at the program's end, in the sanitized build. Mesa's GL driver is
// unloaded before it looks, so what the driver keeps is reported from an unknown module that no
// suppression can name: leaks are checked where GL stays out, and by valgrind in the plain build.
inline std::vector<std::string> SanitizerEnv(bool glFree) {
#ifdef BRESENHAM_SANITIZED
    std::vector<std::string> env{
        "LSAN_OPTIONS=suppressions=" SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0"};
    if (!glFree) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return env;
#else
    (void)glFree;
    return {};
#endif
}
