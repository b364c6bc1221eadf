// SPDX-License-Identifier: Zlib
// Runtime folders of the tests' own, and the sockets that compositors make in them.

#include "tests/support/runtime_folder.h"

#include <cstdlib>
#include <filesystem>

RuntimeFolder::RuntimeFolder(const std::string& prefix) : TemporaryFolder(prefix) {
    if (Path().empty()) std::abort();
}

std::string RuntimeFolder::Socket(const std::string& prefix, const std::string& suffix) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Path(), error)) {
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
