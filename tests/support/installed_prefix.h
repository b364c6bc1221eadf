// SPDX-License-Identifier: Zlib
// This build installed with cmake --install into a new folder of the test's own, removed with it.
// The including target defines CMAKE_COMMAND and BUILD_DIR.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temporary_folder.h"

class InstalledPrefix {
public:
    InstalledPrefix() {
        path = MakeTemporaryFolder("prefix");
        if (path.empty()) {
            error = "no folder for the prefix";
            return;
        }
        Process install({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", path}, {});
        if (!install.WaitExit(60)) {
            error = "cmake --install did not end";
        } else if (install.status != 0) {
            error = "cmake --install failed: " + install.Out() + install.Err();
        }
    }
    ~InstalledPrefix() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    InstalledPrefix(const InstalledPrefix&) = delete;
    InstalledPrefix& operator=(const InstalledPrefix&) = delete;

    std::string path;
    std::string error;  // empty where the install went well
};
