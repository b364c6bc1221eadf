// SPDX-License-Identifier: Zlib
#pragma once

// Programs started as child processes, watched with timeouts: what every test of the real program
// shares, whatever shows its window.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// Polls done every few milliseconds until it holds or the time is up; tells whether it held.
bool WaitFor(double seconds, const std::function<bool()>& done);

// Applies entries to this process's environment: "NAME=value" sets, "NAME" alone removes.
void ApplyEnvironment(const std::vector<std::string>& entries);

// CPU seconds, user and system, that a process has used so far, from /proc.
double CpuSeconds(pid_t pid);

// How the scheduler saw a process's main thread (the one whose id is the process's) over a span:
// sampled from /proc every millisecond or so, for at least the given seconds and 100 samples.
struct ThreadActivity {
    int samples = 0;
    double runnable = 0;  // share of the samples in state R: running, or ready and waiting for a core
    long voluntarySwitches = 0;  // times it gave up its core itself, to sleep or block
};
ThreadActivity MainThreadActivity(pid_t pid, double seconds);

// A size from /proc/PID/status in KiB, such as "VmRSS" (resident now) or "VmHWM" (its peak); -1
// when the process or the key is not there.
double StatusKiB(pid_t pid, const std::string& key);

// A child process with its standard output and error in files. Killed when dropped still running.
class Process {
public:
    // env as for ApplyEnvironment; SIGINT and SIGTERM start at their defaults, as from a shell.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running();
    // Waits up to seconds for the end; tells whether it came.
    bool WaitExit(double seconds);
    void Signal(int sig);
    std::string Out() const;
    std::string Err() const;

    pid_t pid = -1;
    int status = -1;  // exit status, or 128 + the signal that ended it

private:
    std::string dir;
    bool ended = false;
};

// Runs a command to its end, 10 s at the most, and gives its standard output; env as for Process,
// status as Process's, -1 when it did not end in time (it is then killed).
std::string RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     int* status = nullptr);
