// SPDX-License-Identifier: Zlib
// The Debian package as a user gets it: installed with apt into a brand-new Debian root, which
// scripts/test-package makes and names on the command line. bresenham-line is started there by its
// name on the root's PATH, in an X server of the test's own on this machine, which the program
// reaches through the socket that both share (X's abstract one); its frame must be pixel-exact and
// its close end it with status 0, nothing printed. Its home, with the cache of a desktop session
// (XDG_CACHE_HOME, where Mesa keeps its shaders), is /tmp/home, which the script makes.
// usage: package_tests ROOT [GoogleTest options]

#include "tests/x11/real_window.h"

#include <filesystem>
#include <iostream>

namespace {

std::string root;

TEST_F(RealWindow, PackagedProgramStartsByNameShowsTheFrameAndClosesWithStatusZero) {
    ASSERT_FALSE(root.empty()) << "usage: package_tests ROOT";
    const auto program =
        Start({"chroot", root, "/usr/bin/env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin",
               "HOME=/tmp/home", "XDG_CACHE_HOME=/tmp/home/.cache",
               "DISPLAY=" + xvfb->Server().display, "bresenham-line"},
              {});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(program->Running())
        << "ended with status " << program->status << ": " << program->Err();
    std::error_code error;
    const auto exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(program->pid) + "/exe", error);
    EXPECT_EQ(exe, std::filesystem::path(root) / "usr/bin/bresenham-line") << error.message();
    ASSERT_TRUE(seen.shown);
    CloseAndExpectCleanExit(*program, seen.window, "packaged");
    EXPECT_EQ(program->Err(), "");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc == 2) root = argv[1];
    return RUN_ALL_TESTS();
}
