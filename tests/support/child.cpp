// SPDX-License-Identifier: Zlib
// RunProgram on every system, and RunChild with fork where there is fork (on Windows,
// child_windows.cpp): both are a Process, waited for with the same bound.

#include "tests/support/child.h"

#include <cstdlib>

#include "tests/support/process.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/text.h"

namespace {

// Waits for the child, killing it once the time is up, and reads what it left.
ChildResult Collect(Process& child, const std::string& trace) {
    EndWithin(child, kChildSeconds);
    ChildResult result;
    result.status = child.status;
    result.out = child.Out();
    result.err = child.Err();
    result.calls = Lines(ReadFile(trace));
    return result;
}

}  // namespace

#ifndef _WIN32
ChildResult RunChild(const std::function<void(const std::string& trace)>& body) {
    const TemporaryFolder folder("child");
    if (folder.Path().empty()) std::abort();
    const std::string trace = folder.Path() + "/trace";
    Process child([&] { body(trace); });
    return Collect(child, trace);
}
#endif

// A cross build's programs run through the emulator that runs the tests; under Windows, or Wine,
// the program starts directly: there the launcher is what runs this test program, not something to
// put before the programs it starts.
ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    const TemporaryFolder folder("child");
    if (folder.Path().empty()) std::abort();
    const std::string trace = folder.Path() + "/trace";
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
#ifndef _WIN32
    argv = Emulated(argv);
#endif
    std::vector<std::string> entries{"FAKE_SDL_TRACE=" + trace};
    entries.insert(entries.end(), env.begin(), env.end());
    Process program(argv, entries);
    return Collect(program, trace);
}
