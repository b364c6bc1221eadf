// SPDX-License-Identifier: Zlib
// RunChild and RunProgram with fork, on the systems that have it.

#include "tests/support/child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/text.h"

namespace {

constexpr unsigned kTimeoutSeconds = 20;

void Redirect(int fd, const std::string& path) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, fd) < 0) _exit(126);
    close(file);
}

}  // namespace

// The child writes its output into files of a fresh folder; the parent waits and reads them.
ChildResult RunChild(const std::function<void(const std::string& trace)>& body) {
    char folder[] = "/tmp/child.XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    const std::string dir = folder;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        alarm(kTimeoutSeconds);
        Redirect(STDOUT_FILENO, dir + "/out");
        Redirect(STDERR_FILENO, dir + "/err");
        body(dir + "/trace");
        std::fflush(nullptr);
        _exit(0);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    ChildResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = ReadFile(dir + "/out");
    result.err = ReadFile(dir + "/err");
    result.calls = Lines(ReadFile(dir + "/trace"));
    for (const char* name : {"/out", "/err", "/trace"}) unlink((dir + name).c_str());
    rmdir(folder);
    return result;
}

ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    return RunChild([&](const std::string& trace) {
        // A cross build's programs run through the emulator that runs the tests.
        std::vector<std::string> words{path};
        words.insert(words.end(), args.begin(), args.end());
        words = Emulated(words);
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const std::string traceEntry = "FAKE_SDL_TRACE=" + trace;
        putenv(const_cast<char*>(traceEntry.c_str()));
        for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
        execvp(argv[0], argv.data());
        _exit(127);
    });
}
