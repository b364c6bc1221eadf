#pragma once

// What every test of the real program shares, whatever shows its window: how its measured times
// are reported, and how it is run when it is built with AddressSanitizer. Included by the window
// tests' sources, whose targets define SOURCE_DIR and, in a sanitized build, BRESENHAM_SANITIZED.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

// Prints a measured time where ctest's output and the test's XML record both keep it.
inline void Report(const std::string& what, double seconds) {
    std::cout << "[ measured ] " << what << " " << seconds << " s" << std::endl;
    testing::Test::RecordProperty(what, std::to_string(seconds));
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
