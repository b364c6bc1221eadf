// SPDX-License-Identifier: Zlib
// RunChild on Windows, which has no fork. RunChild starts this test program again as a Process,
// filtered down to the running test, with an environment entry that tells the new process which
// RunChild of the test is the one to carry out: that process runs the test from its beginning, so
// the state it sets up before the call is the same, and at that call it runs the body with its
// output in files, then exits.

#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/child.h"
#include "tests/support/process.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/text.h"

namespace {

constexpr const char* kMarker = "BRESENHAM_TEST_CHILD";  // "<ordinal> <folder>"

// The path of this test program, in UTF-8.
std::string Self() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const int n = WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(length), utf8.data(), n, nullptr,
                        nullptr);
    return utf8;
}

// The calls of RunChild so far in the running test, to tell the child which one is its own.
int Ordinal() {
    static std::string test;
    static int count = 0;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (name != test) {
        test = name;
        count = 0;
    }
    return ++count;
}

void RedirectInChild(int fd, const std::string& path) {
    const int file = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0600);
    if (file < 0 || _dup2(file, fd) < 0) std::_Exit(126);
    _close(file);
}

}  // namespace

// The test program run again writes its own output (GoogleTest's) into the Process's files, and
// the body's into the folder's.
ChildResult RunChild(const std::function<void(const std::string& trace)>& body) {
    const int ordinal = Ordinal();
    if (const char* marker = std::getenv(kMarker)) {
        std::istringstream fields(marker);
        int wanted = 0;
        std::string dir;
        fields >> wanted;
        std::getline(fields >> std::ws, dir);
        if (ordinal != wanted) return ChildResult{};  // an earlier child's: not this process's part
        std::fflush(nullptr);
        RedirectInChild(1, dir + "/out");
        RedirectInChild(2, dir + "/err");
        body(dir + "/trace");
        std::fflush(nullptr);
        std::_Exit(0);
    }

    const TemporaryFolder folder("child");
    if (folder.Path().empty()) std::abort();
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    Process runner(
        {Self(), std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
        {std::string(kMarker) + "=" + std::to_string(ordinal) + " " + folder.Path()});
    EndWithin(runner, kChildSeconds);
    ChildResult result;
    result.status = runner.status;
    result.out = ReadFile(folder.Path() + "/out");
    result.err = ReadFile(folder.Path() + "/err");
    result.calls = Lines(ReadFile(folder.Path() + "/trace"));
    return result;
}
