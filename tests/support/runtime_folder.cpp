// SPDX-License-Identifier: Zlib
// Runtime folders of the tests' own, and the sockets that compositors make in them.

#include "tests/support/runtime_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

RuntimeFolder::RuntimeFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    chmod(path.c_str(), 0700);
}

RuntimeFolder::~RuntimeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string RuntimeFolder::Socket(const std::string& prefix, const std::string& suffix) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= prefix.size() + suffix.size() &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            entry.is_socket(error)) {
            return name;
        }
    }
    return "";
}
