// SPDX-License-Identifier: Zlib
// The emulator that a cross build's programs run in, as the tests start them.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <sstream>

#include "tests/support/child.h"

namespace {

// The first executable file named name in the folders of path, as execvp finds it; name itself
// where there is none, so that the start fails as it would without an emulator.
std::string FindOnPath(const std::string& name, const std::string& path) {
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat file {};
        if (stat(candidate.c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
}

}  // namespace

// The emulator is found on this process's PATH, so that a program started with a PATH of its own
// still runs behind it.
const std::vector<std::string>& Launcher() {
    static const std::vector<std::string> words = [] {
        std::istringstream launcher(TEST_LAUNCHER);
        std::vector<std::string> found{std::istream_iterator<std::string>(launcher), {}};
        const char* path = std::getenv("PATH");
        if (!found.empty() && found[0].find('/') == std::string::npos) {
            found[0] = FindOnPath(found[0], path != nullptr ? path : "");
        }
        return found;
    }();
    return words;
}

double HangBound(double seconds) {
    return Launcher().empty() ? seconds : seconds * kEmulatedHangScale;
}

std::vector<std::string> Emulated(std::vector<std::string> argv, const char* path) {
    if (Launcher().empty()) return argv;
    if (argv[0].find('/') == std::string::npos) {
        if (path == nullptr) path = std::getenv("PATH");
        argv[0] = FindOnPath(argv[0], path != nullptr ? path : "");
    }
    argv.insert(argv.begin(), Launcher().begin(), Launcher().end());
    return argv;
}

std::string ProgramsOwnPart(const std::string& cmdline) {
    std::string launcher;
    for (const std::string& word : Launcher()) launcher += word + '\0';
    if (cmdline.compare(0, launcher.size(), launcher) != 0) return "";
    return cmdline.substr(launcher.size());
}
