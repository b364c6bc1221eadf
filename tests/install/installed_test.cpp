// SPDX-License-Identifier: Zlib
// The program a user installs: this build installed with cmake --install into a prefix of the
// test's own, and bresenham-line found by its name on a PATH of that prefix's bin/ alone, started
// in an X server of the test's own: the frame pixel-exact, and the close with status 0.

#include "tests/x11/real_window.h"

#include <unistd.h>

#include <filesystem>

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

    const auto program = Start({"bresenham-line"}, {"PATH=" + prefix + "/bin"});
    const Frame frame = WaitForFrame(*program);
    ASSERT_TRUE(program->Running())
        << (program->status == 127 ? "no bresenham-line on PATH=" + prefix + "/bin"
                                   : "ended with status " + std::to_string(program->status))
        << "; installed:" << Installed();
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(program->pid) + "/exe", error);
    EXPECT_EQ(exe, fs::path(prefix) / "bin" / "bresenham-line") << error.message();
    ASSERT_EQ(frame.wrong, 0);
    CloseAndExpectCleanExit(*program, frame, "installed");
}

}  // namespace
