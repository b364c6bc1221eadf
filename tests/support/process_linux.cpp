// SPDX-License-Identifier: Zlib
// Waits that watch a process or a window, and what /proc tells of a process.

#include "tests/support/process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/text.h"

// Waits by polling every 5 ms and reads the state of processes from the text in /proc. The wait
// loops look first and ask their Deadline only after a look that fails; a Deadline tied to a pid
// samples CPU time through CpuSeconds and keeps what ran out, which HowItEnded puts in a message.
// The readers of stat find the last closing parenthesis first, since the command name before it
// may itself hold spaces and parentheses.
Deadline Deadline::After(double seconds) {
    Deadline deadline;
    deadline.seconds = seconds;
    return deadline;
}

// The CPU limit counts from this call, not from the process's start: with 3 s already used and a
// limit of 10, the wait ends once the total reaches 13. Here seconds holds the longest stall
// allowed, not the length of the wait.
Deadline Deadline::WhileWorking(pid_t pid, double cpuSeconds, double stalledSeconds) {
    Deadline deadline;
    deadline.pid = pid;
    deadline.cpuSeconds = cpuSeconds;
    deadline.seconds = stalledSeconds;
    deadline.cpuAtStart = deadline.cpuLast = CpuSeconds(pid);
    return deadline;
}

// Each call also takes a sample, so the stall is measured between calls: growth since the last one
// restarts the stall clock before either limit is checked. A deadline on the clock leaves said
// empty, which HowItEnded reads as the time being up.
bool Deadline::Passed() {
    if (pid < 0) return SecondsSince(start) > seconds;
    const double cpu = CpuSeconds(pid);
    if (cpu > cpuLast) {
        cpuLast = cpu;
        progressed = Clock::now();
    }
    if (cpu - cpuAtStart >= cpuSeconds) {
        said = "it used " + std::to_string(cpu - cpuAtStart) + " CPU seconds";
        return true;
    }
    if (SecondsSince(progressed) > seconds) {
        said = "it used no CPU time for " + std::to_string(SecondsSince(progressed)) + " s";
        return true;
    }
    return false;
}

std::string Deadline::Said() const { return said; }

bool WaitFor(Deadline& deadline, const std::function<bool()>& done) {
    while (!done()) {
        if (deadline.Passed()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Waited WaitForPicture(double seconds, const std::function<Look()>& look) {
    Deadline deadline = Deadline::After(seconds);
    return WaitForPicture(deadline, look);
}

// A look that is done wins even when the deadline has passed meanwhile, and settling is checked
// before the deadline.
Waited WaitForPicture(Deadline& deadline, const std::function<Look()>& look) {
    std::string settling;  // the drawing seen on every look since settlingSince, if any
    auto settlingSince = Clock::now();
    int looks = 0;
    for (;;) {
        const Look seen = look();
        if (seen.done) return Waited::kDone;
        // A new drawing, or none, restarts the count and the clock, so a window that vanishes
        // briefly has to settle anew.
        if (!seen.drawn || seen.picture != settling) {
            settling = seen.drawn ? seen.picture : std::string();
            settlingSince = Clock::now();
            // The clock alone would let one slow look pass for a settled window, so two repeats
            // are needed too: a drawing first seen at 1.0 s is reported at the first look from 3.0
            // s on that is at least its second repeat.
            looks = 0;
        } else if (++looks >= 2 && SecondsSince(settlingSince) >= kSettledSeconds) {
            return Waited::kSettledWrong;
        }
        if (deadline.Passed()) return Waited::kTimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string HowItEnded(Waited waited, const Deadline* deadline) {
    if (waited == Waited::kSettledWrong) {
        return " (the same on every look for " + std::to_string(static_cast<int>(kSettledSeconds)) +
               " s once drawn)";
    }
    if (waited != Waited::kTimedOut) return "";
    return deadline != nullptr && !deadline->Said().empty() ? " (when " + deadline->Said() + ")"
                                                            : " (when the time was up)";
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // Two past the parenthesis is field 3, the state; skipping eleven fields from there leaves
    // user and system time, fields 14 and 15. They are in clock ticks: 150 and 50 at 100 ticks a
    // second give 2 s.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;  // fields 3 to 13
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

// The scheduler state of a thread, from the field after the command name in its stat; '?' when
// the thread is gone.
char ThreadState(const std::string& task) {
    std::ifstream stat(task + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const auto paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

long VoluntarySwitches(const std::string& task) {
    std::ifstream status(task + "/status");
    for (std::string word; status >> word;) {
        if (word == "voluntary_ctxt_switches:") {
            long count = -1;
            status >> count;
            return count;
        }
    }
    return -1;
}

}  // namespace

ThreadActivity MainThreadActivity(pid_t pid, double seconds) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    ThreadActivity activity;
    const long before = VoluntarySwitches(task);
    int runnable = 0;
    const auto start = Clock::now();
    // Both minimums must be met, so slow sampling runs past the given seconds; only a thread that
    // has gone ends it sooner, with the samples taken so far.
    while (SecondsSince(start) < seconds || activity.samples < 100) {
        const char state = ThreadState(task);
        if (state == '?') break;
        ++activity.samples;
        if (state == 'R') ++runnable;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    activity.voluntarySwitches = VoluntarySwitches(task) - before;
    activity.runnable =
        activity.samples == 0 ? 0 : static_cast<double>(runnable) / activity.samples;
    return activity;
}

double StatusKiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string word; status >> word;) {
        if (word == key + ":") {
            double kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

namespace {

// Parent of every process, from /proc.
std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> parents;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only directories named by a number are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile("/proc/" + name + "/stat");
        const size_t close = stat.rfind(')');
        // A process can end between the listing and this read; it is then left out.
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    return parents;
}

// Whether a process is there and has not ended (a zombie has).
bool Alive(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0;
}

// Its command's name.
std::string NameOf(pid_t pid) {
    return Trimmed(ReadFile("/proc/" + std::to_string(pid) + "/comm"));
}

}  // namespace

// Repeats passes over one snapshot until none adds a pid, because a child can come before its
// parent in pid order. With root 10, 20 under 10 and 5 under 20, the first pass finds 20, the
// second 5, and the third ends it. A root is in the result only if it is itself below a root.
std::set<pid_t> Descendants(const std::vector<pid_t>& roots) {
    const std::map<pid_t, pid_t> parents = Parents();
    std::set<pid_t> found;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            const bool under = found.count(parent) != 0 ||
                               std::find(roots.begin(), roots.end(), parent) != roots.end();
            if (under && found.insert(pid).second) grew = true;
        }
    }
    return found;
}

std::vector<std::string> NamesOfThoseThere(const std::set<pid_t>& pids) {
    std::vector<std::string> names;
    for (const pid_t pid : pids) {
        if (Alive(pid)) names.push_back(NameOf(pid));
    }
    return names;
}

std::vector<std::string> StopByPid(const std::set<pid_t>& pids) {
    for (const pid_t pid : pids) kill(pid, SIGTERM);
    // The outcome is not needed: the loop below looks at each process again. With no pids this
    // returns at once.
    WaitFor(5, [&] { return std::none_of(pids.begin(), pids.end(), Alive); });
    std::vector<std::string> killed;
    for (const pid_t pid : pids) {
        if (!Alive(pid)) continue;
        // The name is read before the kill, while the process is still there to give it.
        killed.push_back(std::to_string(pid) + " " + NameOf(pid));
        kill(pid, SIGKILL);
    }
    return killed;
}
