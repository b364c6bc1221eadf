// SPDX-License-Identifier: Zlib
// The whole life of the real program under valgrind's memcheck, on an X server of the test's own,
// under every render driver. Plain build only: valgrind cannot run a program built with
// AddressSanitizer.

#include "tests/x11/real_window.h"

#include <unistd.h>

#include <sstream>

#include "tests/support/child.h"

#ifndef BRESENHAM_SANITIZED
namespace {

// The loss records of a memcheck log whose block the program allocated itself: the allocator's
// caller is a frame of the program. Reachable ones count too: the program's globals still point at
// what it forgot to release.
std::vector<std::string> ProgramsOwnBlocks(const std::string& log) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string record;
    bool callerNext = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" in loss record ") != std::string::npos) {
            record = line.substr(line.find(' ') + 1);
            callerNext = false;
        } else if (!record.empty() && line.find(" at 0x") != std::string::npos) {
            callerNext = true;
        } else if (callerNext) {
            if (line.find("(in " BRESENHAM_LINE ")") != std::string::npos ||
                line.find("(" SOURCE_DIR "/") != std::string::npos) {
                found.push_back(record + " <-" +
                                line.substr(line.find(':', line.find("by 0x")) + 1));
            }
            record.clear();
            callerNext = false;
        }
    }
    return found;
}

// What a failure message needs of a memcheck log: its errors, its definite and indirect losses and
// its summaries, without the thousands of blocks still reachable in the libraries below.
std::string Problems(const std::string& log) {
    std::string kept;
    std::string block;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" Warning: ") != std::string::npos) continue;
        block += line + "\n";
        if (line.find_first_not_of("=0123456789 ") != std::string::npos) continue;
        const bool quiet = block.find("still reachable in loss record") != std::string::npos ||
                           block.find("possibly lost in loss record") != std::string::npos;
        if (!quiet) kept += block;
        block.clear();
    }
    return kept + block;
}

// valgrind runs the program many times slower, and on a loaded machine slower again: its waits
// count the CPU seconds it uses, which the load does not change, not the time on the clock. On
// two cores with three busy loops beside it, opengles2 took 120 s on the clock to the frame and did
// not get there; the CPU seconds it needs to the frame are 1.1 to 18 whether the machine is idle or
// not, and from the close to the end, the leak check included, under one. A program that hangs
// blocked uses none, and fails after kStalledSeconds.
constexpr double kFrameCpuSeconds = 120;
constexpr double kEndCpuSeconds = 60;
constexpr double kStalledSeconds = 30;

class UnderValgrind : public RealWindow, public testing::WithParamInterface<Driver> {};

// The whole life of the program, open, show and close, under memcheck: no error, no byte definitely
// or indirectly lost but what the suppressions name as the libraries' own, and nothing that the
// program allocated itself left at the end, reachable or not.
TEST_P(UnderValgrind, LeaksNothingAndMakesNoMemoryError) {
    const Driver& driver = GetParam();
    if (!Launcher().empty()) {
        // A cross build's program runs behind an emulator here: valgrind is asked whether it can
        // run it itself, as it can where the program's CPU is this machine's.
        Process asked({"valgrind", "--tool=none", BRESENHAM_LINE},
                      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(asked.WaitExit(60)) << "valgrind --tool=none did not end";
        if (asked.Err().find("failed to start tool") != std::string::npos) {
            GTEST_SKIP() << "valgrind cannot run a program of this build's CPU on this machine: "
                         << asked.Err();
        }
    }
    const std::string log = "/tmp/memcheck." + std::to_string(getpid()) + "." + driver.name;
    std::vector<std::string> valgrind{"valgrind",
                                      "--error-exitcode=99",
                                      "--leak-check=full",
                                      "--show-leak-kinds=all",
                                      "--errors-for-leak-kinds=definite,indirect",
                                      "--keep-debuginfo=yes",
                                      "--fullpath-after=",
                                      "--log-file=" + log,
                                      "--suppressions=" SOURCE_DIR "/tests/x11/valgrind.supp"};
#ifdef VALGRIND_REPORTS_REALLOC_ZERO
    valgrind.push_back("--suppressions=" SOURCE_DIR "/tests/x11/valgrind-realloc-zero.supp");
#endif
    const auto program = Launch(driver.env, {}, valgrind);

    Deadline toFrame = Deadline::WhileWorking(program->pid, kFrameCpuSeconds, kStalledSeconds);
    const SeenFrame seen = WaitForFrame(*program, toFrame);
    ASSERT_TRUE(seen.shown);
    Report(driver.name + " CPU time to the frame", CpuSeconds(program->pid));
    ASSERT_TRUE(desktop->Close(*program, seen.window));
    const double cpuAtClose = CpuSeconds(program->pid);
    double cpuAtEnd = cpuAtClose;  // its last reading before the end
    Deadline toEnd = Deadline::WhileWorking(program->pid, kEndCpuSeconds, kStalledSeconds);
    ASSERT_TRUE(WaitFor(toEnd,
                        [&] {
                            if (!program->Running()) return true;
                            cpuAtEnd = CpuSeconds(program->pid);
                            return false;
                        }))
        << "still running after the close request: " << toEnd.Said();
    Report(driver.name + " CPU time from the close to the end", cpuAtEnd - cpuAtClose);
    const std::string report = ReadFile(log);
    unlink(log.c_str());
    ASSERT_NE(report.find("HEAP SUMMARY"), std::string::npos) << "no heap summary in:\n" << report;
    EXPECT_EQ(program->status, 0) << Problems(report);
    EXPECT_EQ(program->Out(), "");
    EXPECT_EQ(ProgramsOwnBlocks(report), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Drivers, UnderValgrind, testing::ValuesIn(RenderDrivers()), DriverName);

}  // namespace
#endif
