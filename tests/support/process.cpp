// SPDX-License-Identifier: Zlib
// Waiting with a bound, on every system: for a condition, and for a process's end.

#include "tests/support/process.h"

#include <thread>

namespace {

// SIGKILL, by its number: Windows' headers have no name for it, and Process::Signal takes it there
// too.
constexpr int kKill = 9;

}  // namespace

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool WaitFor(double seconds, const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool EndWithin(Process& process, double seconds) {
    if (process.WaitExit(seconds)) return true;
    process.Signal(kKill);
    process.WaitExit(10);
    return false;
}

std::string RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     int* status) {
    Process command(argv, env);
    const bool ended = EndWithin(command, 10);
    if (status != nullptr) *status = ended ? command.status : -1;
    return command.Out();
}
