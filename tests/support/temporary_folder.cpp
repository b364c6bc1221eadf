// SPDX-License-Identifier: Zlib
// Temporary folders under TMPDIR, or where Windows keeps temporary files.

#include "tests/support/temporary_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32

// Makes a uniquely named folder and removes it, contents included, when the TemporaryFolder
// holding its path is destroyed. TempDir gives the parent without trailing slashes, and
// MakeTemporaryFolder creates the folder there. Failure comes back as an empty path, not an
// exception.
std::string TempDir() {
    char base[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof base, base);
    std::string dir = n > 0 && n <= MAX_PATH ? std::string(base, n) : std::string(".");
    for (char& c : dir) {
        if (c == '\\') c = '/';
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Windows has no mkdtemp: names are tried until one is not taken yet.
std::string MakeTemporaryFolder(const std::string& prefix) {
    const std::string base = TempDir() + "/" + prefix + "." + std::to_string(GetCurrentProcessId());
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string dir =
            base + "." + std::to_string(GetTickCount64()) + "." + std::to_string(attempt);
        // Creating the folder is itself the test that the name is free, so two processes cannot
        // both get it.
        if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return "";
}

#else

std::string TempDir() {
    const char* set = std::getenv("TMPDIR");
    std::string dir = set != nullptr && *set != '\0' ? set : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string MakeTemporaryFolder(const std::string& prefix) {
    std::string pattern = TempDir() + "/" + prefix + ".XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

#endif

TemporaryFolder::TemporaryFolder(const std::string& prefix) : path(MakeTemporaryFolder(prefix)) {}

TemporaryFolder::~TemporaryFolder() {
    if (path.empty()) return;
    // With an error_code remove_all reports failure there; an exception leaving a destructor would
    // end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
