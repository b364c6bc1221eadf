// SPDX-License-Identifier: Zlib
#pragma once

// Programs started as child processes, watched with timeouts: what every test of the real program
// shares, whatever shows its window. Process, EndWithin, RunToEnd, ApplyEnvironment, SecondsSince
// and WaitFor with seconds are there on every system the tests run on (process.cpp, with
// process_posix.cpp or process_windows.cpp); the rest, built on what /proc tells, on Linux
// (process_linux.cpp).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// Polls done every few milliseconds until it holds or the time is up; tells whether it held.
bool WaitFor(double seconds, const std::function<bool()>& done);

// When a wait is to give up: after a time on the clock, or when a process has used a number of
// CPU seconds since the wait began without getting there, or has used none for a while (it is
// blocked). The second holds on a loaded machine, which gives the process its CPU seconds later
// but not more of them; it is for programs that a machine slows many times over, as valgrind does.
class Deadline {
public:
    static Deadline After(double seconds);
    static Deadline WhileWorking(pid_t pid, double cpuSeconds, double stalledSeconds);
    // Tells whether the wait is to end; called on each look.
    bool Passed();
    // For a failure message: what ran out.
    std::string Said() const;

private:
    Deadline() = default;
    pid_t pid = -1;  // -1: a time on the clock
    double seconds = 0;
    double cpuSeconds = 0;
    Clock::time_point start = Clock::now();
    double cpuAtStart = 0;
    double cpuLast = 0;
    Clock::time_point progressed = start;  // when the process's CPU time last grew
    std::string said;
};

// Polls done every few milliseconds until it holds or the deadline passes; tells whether it held.
bool WaitFor(Deadline& deadline, const std::function<bool()>& done);

// What one look at a window saw: whether it is what is waited for (or the wait is to end anyway),
// whether the window shows a drawing of the program's, right or wrong, and what the picture is, as
// a text that is the same exactly when the same pixels are seen.
struct Look {
    bool done = false;
    bool drawn = false;
    std::string picture;
};

// The same wrong drawing, seen on every look for this long, is what the program shows: it draws its
// frame once, so waiting longer would show nothing new.
constexpr double kSettledSeconds = 2;

enum class Waited { kDone, kSettledWrong, kTimedOut };

// Looks every few milliseconds until a look is done, or the time is up, or the window has shown
// the same drawing, not done, on every look for kSettledSeconds; tells which. A window that is not
// there yet, shows nothing drawn, or shows a picture that still changes is waited for to the end.
Waited WaitForPicture(double seconds, const std::function<Look()>& look);
Waited WaitForPicture(Deadline& deadline, const std::function<Look()>& look);

// For a failure message: how a wait that was not done ended; deadline, where it was not a time on
// the clock, says what ran out.
std::string HowItEnded(Waited waited, const Deadline* deadline = nullptr);

// Applies entries to this process's environment: "NAME=value" sets, "NAME" alone removes.
void ApplyEnvironment(const std::vector<std::string>& entries);

// CPU seconds, user and system, that a process has used so far, from /proc.
double CpuSeconds(pid_t pid);

// How the scheduler saw a process's main thread (the one whose id is the process's) over a span:
// sampled from /proc every millisecond or so, for at least the given seconds and 100 samples.
struct ThreadActivity {
    int samples = 0;
    // The share of the samples in state R: running, or ready and waiting for a core.
    double runnable = 0;
    long voluntarySwitches = 0;  // times it gave up its core itself, to sleep or block
};
ThreadActivity MainThreadActivity(pid_t pid, double seconds);

// A size from /proc/PID/status in KiB, such as "VmRSS" (resident now) or "VmHWM" (its peak); -1
// when the process or the key is not there.
double StatusKiB(pid_t pid, const std::string& key);

// The processes below these, at any depth, from /proc.
std::set<pid_t> Descendants(const std::vector<pid_t>& roots);

// Ends processes that others started (a desktop's helpers), by their pids: SIGTERM, then SIGKILL
// to those still there after 5 s. Gives those, as "PID NAME" entries.
std::vector<std::string> StopByPid(const std::set<pid_t>& pids);

// The names of those of these processes still there (zombies, which have ended, not counted).
std::vector<std::string> NamesOfThoseThere(const std::set<pid_t>& pids);

// A child process with its standard output and error in files of a temporary folder of its own.
// Killed when dropped still running.
class Process {
public:
    // env as for ApplyEnvironment; SIGINT and SIGTERM start at their defaults, as from a shell.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env);
#ifndef _WIN32
    // Where there is fork: body runs in a forked child of this process, which exits with status 0
    // when body returns. SIGINT and SIGTERM start at their defaults there too.
    explicit Process(const std::function<void()>& body);
#endif
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running();
    // Waits up to seconds for the end; tells whether it came.
    bool WaitExit(double seconds);
    // On Windows, which has no signals, it ends the process with the status a signal gives here.
    void Signal(int sig);
    std::string Out() const;
    std::string Err() const;

    pid_t pid = -1;
    int status = -1;  // exit status, or 128 + the signal that ended it

private:
    TemporaryFolder folder{"process"};
    bool ended = false;
#ifdef _WIN32
    void* handle = nullptr;  // the process's
#endif
};

// Waits up to seconds for the process to end; where it has not ended by then, kills it (status
// 128 + SIGKILL's 9) and tells false.
bool EndWithin(Process& process, double seconds);

// Runs a command to its end, 10 s at the most, and gives its standard output; env as for Process,
// status as Process's, -1 when it did not end in time (it is then killed).
std::string RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     int* status = nullptr);
