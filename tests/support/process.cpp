// SPDX-License-Identifier: Zlib
// Starting programs with their output in files, waiting for them with timeouts, and stopping them.

#include "tests/support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/runtime_folder.h"

// Starts programs as child processes, polls them against time limits and reads their state from
// /proc. A Process sends its child's output to files in a temporary folder; Running is where the
// child's end is noticed and its status kept, and WaitExit, RunToEnd and the destructor all go
// through it. The waits call a condition every 5 ms until it holds or a limit passes, either on
// the clock or, with a Deadline, on the CPU time of a watched process. To stop a whole process
// tree, Descendants collects the pids and StopByPid ends them.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The condition is tried before the clock is read, so it runs at least once even with a limit of
// 0.
bool WaitFor(double seconds, const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Deadline Deadline::After(double seconds) {
    Deadline deadline;
    deadline.seconds = seconds;
    return deadline;
}

// Here seconds limits the time without progress, not the whole wait. CPU time used before this
// call is not counted: with cpuSeconds 10 and a process that has already used 3, the limit is
// reached at 13.
Deadline Deadline::WhileWorking(pid_t pid, double cpuSeconds, double stalledSeconds) {
    Deadline deadline;
    deadline.pid = pid;
    deadline.cpuSeconds = cpuSeconds;
    deadline.seconds = stalledSeconds;
    deadline.cpuAtStart = deadline.cpuLast = CpuSeconds(pid);
    return deadline;
}

// Progress is noticed only in this call, so it has to be made regularly. The CPU reading is
// compared with the last one before the stall is judged; otherwise a process that has just worked
// again could be taken for stalled.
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

// Gives up early on a wrong drawing that no longer changes. A new drawing, or a look with nothing
// drawn, restarts the count and the time. Settling takes the first look and at least two more
// equal ones as well as kSettledSeconds, so one slow look cannot use up the time by itself.
Waited WaitForPicture(Deadline& deadline, const std::function<Look()>& look) {
    std::string settling;  // the drawing seen on every look since settlingSince, if any
    auto settlingSince = Clock::now();
    int looks = 0;
    for (;;) {
        const Look seen = look();
        if (seen.done) return Waited::kDone;
        if (!seen.drawn || seen.picture != settling) {
            settling = seen.drawn ? seen.picture : std::string();
            settlingSince = Clock::now();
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

// Entries apply in order, so a later one overrides an earlier one. Only the first "=" separates:
// "A=b=c" sets A to "b=c", and "A=" sets it to the empty string rather than removing it.
void ApplyEnvironment(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos) {
            unsetenv(entry.c_str());
        } else {
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
    }
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces and parentheses itself, so counting starts
    // after the last ")", at field 3. The loop leaves fields 14 and 15, user and system time in
    // clock ticks: 250 and 50 at 100 ticks a second make 3 seconds.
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

// Counts how often the thread gave up the CPU by itself, as when it blocks or sleeps; -1 where the
// count cannot be found.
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

// Tells a thread that waits from one that spins: a spinning one is in state R on nearly every
// sample and rarely switches voluntarily. The main thread's id equals the pid, hence the path. At
// least 100 samples are taken however short seconds is, unless the thread goes away; 25 of 100 in
// state R give 0.25.
ThreadActivity MainThreadActivity(pid_t pid, double seconds) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    ThreadActivity activity;
    const long before = VoluntarySwitches(task);
    int runnable = 0;
    const auto start = Clock::now();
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

// The key is matched as a whole word with its colon: "VmRSS" finds "VmRSS: 5120 kB" and gives
// 5120. The result is -1 where the key is not there.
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

// The folder is made before the fork so that both processes know its path. The parent returns at
// once, without learning whether the program could be started; that shows later as status 126 or
// 127.
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    char folder[] = "/tmp/process.XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    dir = folder;
    pid = fork();
    if (pid < 0) std::abort();
    if (pid != 0) return;

    // Blocked and ignored signals stay so across exec. Without this reset, a program started from
    // a test that blocks or ignores SIGINT or SIGTERM would not react to them.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Applied before execvp, so a PATH among the entries also decides where the program is looked
    // for.
    ApplyEnvironment(env);
    const int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
    // would run and flush a second time.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

Process::~Process() {
    if (Running()) {
        kill(pid, SIGKILL);
        // Waiting after the kill reaps the child, which would otherwise remain as a zombie while
        // the test process runs.
        WaitExit(10);
    }
    unlink((dir + "/out").c_str());
    unlink((dir + "/err").c_str());
    rmdir(dir.c_str());
}

// waitpid can report an end only once, so ended and status keep it for later calls. An exit code
// is kept as it is; a signal becomes 128 plus its number, so SIGKILL gives 137.
bool Process::Running() {
    if (ended) return false;
    int wstatus = 0;
    if (waitpid(pid, &wstatus, WNOHANG) != pid) return true;
    ended = true;
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return false;
}

bool Process::WaitExit(double seconds) {
    return WaitFor(seconds, [&] { return !Running(); });
}

void Process::Signal(int sig) { kill(pid, sig); }

std::string Process::Out() const { return ReadFile(dir + "/out"); }

std::string Process::Err() const { return ReadFile(dir + "/err"); }

// A command still running after 10 seconds gives status -1, with the output it has written so far.
// The output is read before command's destructor kills the process and removes the files.
std::string RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     int* status) {
    Process command(argv, env);
    const bool ended = command.WaitExit(10);
    if (status != nullptr) *status = ended ? command.status : -1;
    return command.Out();
}

namespace {

// Parent of every process, from /proc.
std::map<pid_t, pid_t> Parents() {
    // A snapshot: processes may come and go during the walk, and one without a readable stat is
    // left out.
    std::map<pid_t, pid_t> parents;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile("/proc/" + name + "/stat");
        const size_t close = stat.rfind(')');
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
    // A zombie keeps its /proc entry until its parent reaps it; counting it as alive would make
    // StopByPid wait for something that has already ended.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0;
}

// Its command's name.
std::string NameOf(pid_t pid) {
    return Trimmed(ReadFile("/proc/" + std::to_string(pid) + "/comm"));
}

}  // namespace

// Repeats over one snapshot until a pass adds nothing, because a child may have a lower pid than
// its parent. With root 10, its child 50 and that one's child 20, the first pass finds 50 and the
// second 20. A root is included only if it descends from another root. Call it before the roots
// end, since orphans get a new parent.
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

// All the processes share one wait of 5 seconds after SIGTERM, which ends as soon as none is
// alive, at once for an empty set. Those left are named before SIGKILL, while /proc still has
// their names; their end is not waited for.
std::vector<std::string> StopByPid(const std::set<pid_t>& pids) {
    for (const pid_t pid : pids) kill(pid, SIGTERM);
    WaitFor(5, [&] { return std::none_of(pids.begin(), pids.end(), Alive); });
    std::vector<std::string> killed;
    for (const pid_t pid : pids) {
        if (!Alive(pid)) continue;
        killed.push_back(std::to_string(pid) + " " + NameOf(pid));
        kill(pid, SIGKILL);
    }
    return killed;
}
