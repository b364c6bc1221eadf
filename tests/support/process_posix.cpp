// SPDX-License-Identifier: Zlib
// Processes with fork and exec, their ends with waitpid, where there is fork.

#include "tests/support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/support/text.h"

// Children are forked with their output sent to files, and their end is collected by polling. The
// constructor with argv delegates to the forking one, giving it a body that applies the
// environment and calls exec, so the changes stay in the child. Running alone calls waitpid;
// WaitExit and the destructor go through it, and status is meaningful only once it has returned
// false.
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

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    : Process([&] {
          ApplyEnvironment(env);
          std::vector<char*> args;
          for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
          args.push_back(nullptr);
          // The entries are already applied, so a PATH among them decides where the program is
          // found. execvp returns only on failure.
          execvp(args[0], args.data());
          _exit(127);
      }) {}

// What is still buffered is written before the fork, so that the child does not write it again.
Process::Process(const std::function<void()>& body) {
    if (folder.Path().empty()) std::abort();
    const std::string out = folder.Path() + "/out";
    const std::string err = folder.Path() + "/err";
    std::fflush(nullptr);
    pid = fork();
    if (pid < 0) std::abort();
    if (pid != 0) return;

    // A blocked or ignored signal stays so across exec, so both the mask and the dispositions are
    // reset.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFile < 0 || errFile < 0 || dup2(outFile, 1) < 0 || dup2(errFile, 2) < 0) _exit(126);
    close(outFile);
    close(errFile);
    body();
    // _exit does not flush stdio, so body's output is flushed first; it also skips the exit
    // handlers copied from the parent.
    std::fflush(nullptr);
    _exit(0);
}

Process::~Process() {
    if (Running()) {
        kill(pid, SIGKILL);
        // Reaps the child before the folder member, destroyed after this body, goes.
        WaitExit(10);
    }
}

// The one place where a wait status becomes the exit status the tests compare.
bool Process::Running() {
    if (ended) return false;
    int wstatus = 0;
    if (waitpid(pid, &wstatus, WNOHANG) != pid) return true;
    ended = true;
    // A child ended by SIGKILL gives 128 + 9 = 137.
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return false;
}

bool Process::WaitExit(double seconds) {
    return WaitFor(seconds, [&] { return !Running(); });
}

void Process::Signal(int sig) { kill(pid, sig); }

std::string Process::Out() const { return ReadFile(folder.Path() + "/out"); }

std::string Process::Err() const { return ReadFile(folder.Path() + "/err"); }
