// SPDX-License-Identifier: Zlib
#pragma once

// Where the tests keep what they write for a while: the folder for temporary files that the user
// chose, and fresh folders of a test's own in it.

#include <string>

// The folder for temporary files, with '/' between its parts and none at its end: TMPDIR where it
// is set and not empty, else /tmp; on Windows the folder GetTempPath names (TMP, TEMP, ...).
std::string TempDir();

// A fresh folder TempDir()/PREFIX.XXXXXX that no one else can enter (mode 0700 where there are
// modes); "" when none could be made. The caller removes it.
std::string MakeTemporaryFolder(const std::string& prefix);

// A fresh folder as MakeTemporaryFolder makes it, removed with everything in it when dropped. Its
// path is "" when none could be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};
