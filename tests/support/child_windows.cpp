// SPDX-License-Identifier: Zlib
// RunChild and RunProgram on Windows, which has no fork. RunChild starts this test program again,
// filtered down to the running test, with an environment entry that tells the new process which
// RunChild of the test is the one to carry out: that process runs the test from its beginning, so
// the state it sets up before the call is the same, and at that call it runs the body with its
// output in files, then exits. RunProgram starts the program directly with CreateProcess.

#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/child.h"
#include "tests/support/text.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
// What the POSIX build reports for a child ended by its alarm: 128 + SIGALRM.
constexpr DWORD kTimedOut = 128 + 14;
constexpr const char* kMarker = "BRESENHAM_TEST_CHILD";  // "<ordinal> <folder>"

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return L"";
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// One argument quoted the way the C runtime's and CommandLineToArgvW's parsers take it apart.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// A fresh folder under the temporary folder, with '/' between its parts.
std::string MakeFolder() {
    char base[MAX_PATH];
    if (GetTempPathA(MAX_PATH, base) == 0) std::abort();
    for (unsigned attempt = 0;; ++attempt) {
        std::string dir = std::string(base) + "child." + std::to_string(GetCurrentProcessId()) +
                          "." + std::to_string(GetTickCount64()) + "." + std::to_string(attempt);
        for (char& c : dir) {
            if (c == '\\') c = '/';
        }
        if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
    }
}

void RemoveFolder(const std::string& dir) {
    for (const char* name : {"/out", "/err", "/trace"}) DeleteFileA((dir + name).c_str());
    RemoveDirectoryA(dir.c_str());
}

HANDLE OpenForChild(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    return file;
}

// Runs the command line with its output in out and err; waits for the end, or ends it after the
// time allowed. The environment is this process's, with the entries set for the child alone.
DWORD Run(const std::wstring& commandLine, const std::string& out, const std::string& err,
          const std::vector<std::string>& env) {
    std::vector<std::pair<std::wstring, std::wstring>> saved;  // name, value ("\1" for none)
    for (const std::string& entry : env) {
        const auto eq = entry.find('=');
        const std::wstring name = Wide(entry.substr(0, eq));
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(name.c_str(), old, 32768);
        saved.emplace_back(name, n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND ? L"\1" : old);
        SetEnvironmentVariableW(
            name.c_str(), eq == std::string::npos ? nullptr : Wide(entry.substr(eq + 1)).c_str());
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = OpenForChild(out);
    startup.hStdError = OpenForChild(err);
    std::wstring line = commandLine;
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        SetEnvironmentVariableW(it->first.c_str(),
                                it->second == L"\1" ? nullptr : it->second.c_str());
    }
    if (!started) return 127;

    DWORD status = kTimedOut;
    if (WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
    } else {
        TerminateProcess(process.hProcess, kTimedOut);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

ChildResult Collect(DWORD status, const std::string& dir) {
    ChildResult result;
    result.status = static_cast<int>(status);
    result.out = ReadFile(dir + "/out");
    result.err = ReadFile(dir + "/err");
    result.calls = Lines(ReadFile(dir + "/trace"));
    RemoveFolder(dir);
    return result;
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

    const std::string dir = MakeFolder();
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring line =
        Quoted(self) + L" " +
        Quoted(Wide(std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()));
    const DWORD status = Run(line, dir + "/runner-out", dir + "/runner-err",
                             {std::string(kMarker) + "=" + std::to_string(ordinal) + " " + dir});
    DeleteFileA((dir + "/runner-out").c_str());
    DeleteFileA((dir + "/runner-err").c_str());
    return Collect(status, dir);
}

// Under Windows, or Wine, the program starts directly: the launcher of a cross build is what runs
// this test program, not something to put before the programs it starts.
ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    const std::string dir = MakeFolder();
    std::wstring line = Quoted(Wide(path));
    for (const std::string& arg : args) line += L" " + Quoted(Wide(arg));
    std::vector<std::string> entries{"FAKE_SDL_TRACE=" + dir + "/trace"};
    entries.insert(entries.end(), env.begin(), env.end());
    const DWORD status = Run(line, dir + "/out", dir + "/err", entries);
    return Collect(status, dir);
}
