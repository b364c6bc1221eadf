// SPDX-License-Identifier: Zlib
// Processes with CreateProcess on Windows, which has no fork: the command line quoted the way the
// C runtime takes it apart, the environment entries set for the child alone.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tests/support/process.h"
#include "tests/support/text.h"

namespace {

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

HANDLE OpenForChild(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    return file;
}

// The values of the variables that entries name, to put back: "\1" for one that was not set.
std::vector<std::pair<std::wstring, std::wstring>> Saved(const std::vector<std::string>& entries) {
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    for (const std::string& entry : entries) {
        const std::wstring name = Wide(entry.substr(0, entry.find('=')));
        std::vector<wchar_t> old(32768);
        const DWORD n = GetEnvironmentVariableW(name.c_str(), old.data(), 32768);
        saved.emplace_back(name, n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND
                                     ? std::wstring(L"\1")
                                     : std::wstring(old.data()));
    }
    return saved;
}

}  // namespace

void ApplyEnvironment(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const auto eq = entry.find('=');
        SetEnvironmentVariableW(
            Wide(entry.substr(0, eq)).c_str(),
            eq == std::string::npos ? nullptr : Wide(entry.substr(eq + 1)).c_str());
    }
}

// The child inherits this process's environment as it is while it starts: the entries are set
// for that moment and put back after. A program that cannot be started ends at once with 127, as
// exec's failure does elsewhere, with CreateProcess's error on its standard error.
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    if (folder.Path().empty()) std::abort();
    std::wstring line;
    for (const std::string& arg : argv) line += (line.empty() ? L"" : L" ") + Quoted(Wide(arg));
    const auto saved = Saved(env);
    ApplyEnvironment(env);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = OpenForChild(folder.Path() + "/out");
    startup.hStdError = OpenForChild(folder.Path() + "/err");
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    const DWORD error = started ? 0 : GetLastError();
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        SetEnvironmentVariableW(it->first.c_str(),
                                it->second == L"\1" ? nullptr : it->second.c_str());
    }
    if (!started) {
        if (std::FILE* err = std::fopen((folder.Path() + "/err").c_str(), "w")) {
            std::fprintf(err, "CreateProcess failed: error %lu\n",
                         static_cast<unsigned long>(error));
            std::fclose(err);
        }
        ended = true;
        status = 127;
        return;
    }
    CloseHandle(process.hThread);
    handle = process.hProcess;
    pid = static_cast<pid_t>(process.dwProcessId);
}

Process::~Process() {
    if (Running()) {
        Signal(9);
        WaitExit(10);
    }
    if (handle != nullptr) CloseHandle(handle);
}

// The one place where a Windows process's end becomes the exit status the tests compare.
bool Process::Running() {
    if (ended) return false;
    if (WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) return true;
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    ended = true;
    status = static_cast<int>(code);
    return false;
}

bool Process::WaitExit(double seconds) {
    if (!ended) WaitForSingleObject(handle, static_cast<DWORD>(seconds * 1000));
    return !Running();
}

void Process::Signal(int sig) {
    if (!ended) TerminateProcess(handle, static_cast<UINT>(128 + sig));
}

std::string Process::Out() const { return ReadFile(folder.Path() + "/out"); }

std::string Process::Err() const { return ReadFile(folder.Path() + "/err"); }
