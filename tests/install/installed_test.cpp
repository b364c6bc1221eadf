// SPDX-License-Identifier: Zlib
// The program a user installs: this build installed with cmake --install into a prefix of the
// test's own, and bresenham-line found by its name on a PATH of that prefix's bin/ alone, started
// in an X server of the test's own: the frame pixel-exact, and the close with status 0.

#include "tests/x11/real_window.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;

class InstalledProgram : public RealWindow {
protected:
    void SetUp() override {
        RealWindow::SetUp();
        char folder[] = "/tmp/prefix.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        prefix = folder;
    }
    void TearDown() override {
        RealWindow::TearDown();
        std::error_code ignored;
        fs::remove_all(prefix, ignored);
    }

    // Every file under the prefix, for a failure message.
    std::string Installed() const {
        std::string files;
        for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
            if (!entry.is_directory()) files += " " + fs::relative(entry.path(), prefix).string();
        }
        return files.empty() ? " nothing" : files;
    }

    std::string prefix;
};

TEST_F(InstalledProgram, IsFoundByNameInThePrefixBinShowsTheFrameAndClosesWithStatusZero) {
    Process install({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix}, {});
    ASSERT_TRUE(install.WaitExit(60)) << "cmake --install did not end";
    ASSERT_EQ(install.status, 0) << install.Out() << install.Err();

    const std::string path = prefix + "/bin";
    const auto program = Start(Emulated({"bresenham-line"}, path.c_str()), {"PATH=" + path});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(program->Running())
        << (program->status == 127 ? "no bresenham-line on PATH=" + path
                                   : "ended with status " + std::to_string(program->status))
        << "; installed:" << Installed();
    const std::string installed = path + "/bresenham-line";
    const std::string proc = "/proc/" + std::to_string(program->pid);
    std::error_code error;
    const fs::path exe = fs::read_symlink(proc + "/exe", error);
    if (Launcher().empty()) {
        EXPECT_EQ(exe, fs::path(installed)) << error.message();
    } else {
        // Behind an emulator the process is the emulator, which was given the installed file
        // and has it mapped as the program it runs.
        std::cout << "[ follows  ] the process is the emulator, " << exe << std::endl;
        EXPECT_EQ(exe.filename(), fs::path(Launcher()[0]).filename()) << error.message();
        EXPECT_EQ(ProgramsOwnPart(ReadFile(proc + "/cmdline")), installed + '\0');
        EXPECT_NE(ReadFile(proc + "/maps").find(" " + installed + "\n"), std::string::npos)
            << installed << " is not among the files mapped into the process";
    }
    ASSERT_TRUE(seen.shown);
    CloseAndExpectCleanExit(*program, seen.window, "installed");
}

}  // namespace
