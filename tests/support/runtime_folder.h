// SPDX-License-Identifier: Zlib
#pragma once

// A runtime folder of a test's own (XDG_RUNTIME_DIR for a compositor and its clients): a fresh
// temporary folder, mode 0700, removed with everything in it when dropped.

#include <string>

#include "tests/support/temporary_folder.h"

class RuntimeFolder : public TemporaryFolder {
public:
    // A folder named PREFIX.XXXXXX in TempDir().
    explicit RuntimeFolder(const std::string& prefix);

    // The name of the one socket in the folder whose name starts with prefix and ends with suffix,
    // or "" while there is none.
    std::string Socket(const std::string& prefix, const std::string& suffix = "") const;
};
