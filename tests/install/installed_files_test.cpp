// SPDX-License-Identifier: Zlib
// Every file that cmake --install puts in place, each looked at where it lies in the prefix: the
// executable, the manual page, the desktop entry, the icon and the AppStream metainfo. Each must
// be there, hold what makes it work where it is read (the manual page's name, the entry's Exec and
// Icon, the icon's pixels, the metainfo's links to the entry and the program), and nothing else
// may be installed.

#include "tests/support/desktop_entry.h"
#include "tests/support/installed_prefix.h"
#include "tests/support/scaled_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FirstMatch(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

const std::string kMetainfo = std::string("share/metainfo/") + METAINFO_ID + ".metainfo.xml";
const std::string kEntry = std::string("share/applications/") + kDesktopEntryId + ".desktop";

struct InstalledFile {
    std::string path;  // under the prefix
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& prefix)>
        check;
};

void PrintTo(const InstalledFile& file, std::ostream* out) { *out << file.path; }

// Installed once for all the rows.
class InstalledFiles : public testing::TestWithParam<InstalledFile> {
protected:
    static void SetUpTestSuite() { installed = std::make_unique<InstalledPrefix>(); }
    static void TearDownTestSuite() { installed.reset(); }
    void SetUp() override {
        ASSERT_TRUE(installed->error.empty()) << installed->error;
        prefix = installed->path;
    }
    static std::unique_ptr<InstalledPrefix> installed;
    std::string prefix;
};
std::unique_ptr<InstalledPrefix> InstalledFiles::installed;

void ExpectExecutable(const fs::path& file) {
    EXPECT_EQ(access(file.c_str(), X_OK), 0) << file << " is not executable";
    EXPECT_EQ(ReadAll(file).substr(0, 4),
              "\x7f"
              "ELF")
        << file << " is not an ELF program";
}

// A manual page as man and whatis read it: its title line names the program in section 1, and
// its NAME section starts with the program's name, a dash and what it is.
void ExpectManualPage(const fs::path& file) {
    const std::string text = ReadAll(file);
    EXPECT_EQ(FirstMatch(text, R"((?:^|\n)\.TH ([^ \n]+ [^ \n]+))"), "BRESENHAM-LINE 1") << text;
    EXPECT_NE(FirstMatch(text, R"(\n\.SH NAME\n(bresenham-line \\- [^\n]+)\n)"), "")
        << "no NAME line 'bresenham-line \\- ...' in " << file;
    EXPECT_NE(text.find("\n.SH DESCRIPTION\n"), std::string::npos) << file;
}

// The desktop entry starts the installed program by its name (on the PATH of the prefix's bin/),
// with an icon that is installed, under the window's own title, and matches the window by the
// class SDL gives it, the program's name.
void ExpectDesktopEntry(const fs::path& file, const fs::path& prefix) {
    auto keys = DesktopEntryKeys(ReadAll(file));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Bresenham Line");
    const std::string exec = keys["Exec"].substr(0, keys["Exec"].find(' '));
    EXPECT_EQ(exec, "bresenham-line");
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / exec))
        << "Exec=" << keys["Exec"] << " is not installed in bin/";
    EXPECT_TRUE(
        fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg")))
        << "Icon=" << keys["Icon"] << " is not installed";
    EXPECT_EQ(keys["StartupWMClass"], "bresenham-line");
    EXPECT_EQ(keys["Terminal"], "false");
}

// The icon is the frame's top-left 32 x 32 pixels: a black square, and one white unit square for
// each of the frame's white pixels there, none elsewhere.
void ExpectIcon(const fs::path& file) {
    const std::string svg = ReadAll(file);
    EXPECT_EQ(FirstMatch(svg, R"re(viewBox="([^"]*)")re"), "0 0 32 32");
    EXPECT_NE(svg.find(R"(<rect width="32" height="32" fill="#000000"/>)"), std::string::npos)
        << "no black background: " << svg;
    std::set<std::pair<int, int>> white, expected;
    const std::regex square(
        R"re(<rect x="(\d+)" y="(\d+)" width="1" height="1" fill="#ffffff"/>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), square), end; it != end; ++it) {
        white.insert({std::stoi((*it)[1]), std::stoi((*it)[2])});
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (FramePixel(x, y) == 0xFFFFFFu) expected.insert({x, y});
        }
    }
    EXPECT_EQ(white, expected);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '<') - 3, static_cast<long>(expected.size()) + 1)
        << "elements besides the background and the line's squares: " << svg;
}

// The metainfo names the installed desktop entry as how to start it and the program as what it
// provides, and says what the program is for.
void ExpectMetainfo(const fs::path& file, const fs::path& prefix) {
    const std::string xml = ReadAll(file);
    const std::string id = FirstMatch(xml, R"(<id>([^<]+)</id>)");
    EXPECT_EQ(file.filename().string(), id + ".metainfo.xml");
    const std::string launchable =
        FirstMatch(xml, R"(<launchable type="desktop-id">([^<]+)</launchable>)");
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/applications" / launchable))
        << "the launchable '" << launchable << "' is not installed";
    const std::string binary = FirstMatch(xml, R"(<binary>([^<]+)</binary>)");
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / binary)) << "<binary>" << binary;
    EXPECT_NE(FirstMatch(xml, R"(<summary>([^<]+)</summary>)"), "");
    EXPECT_NE(xml.find("frame buffer"), std::string::npos) << "says nothing of what it shows";
}

const std::vector<InstalledFile>& Files() {
    static const std::vector<InstalledFile> files = {
        {"bin/bresenham-line", [](const fs::path& f, const fs::path&) { ExpectExecutable(f); }},
        {"share/man/man1/bresenham-line.1",
         [](const fs::path& f, const fs::path&) { ExpectManualPage(f); }},
        // Pointers, not the functions themselves: on 32-bit ARM in Thumb mode a function's address
        // has its lowest bit set, which UndefinedBehaviorSanitizer's alignment check, where a
        // reference is bound to the function, reports as a misaligned address.
        {kEntry, &ExpectDesktopEntry},
        {"share/icons/hicolor/scalable/apps/bresenham-line.svg",
         [](const fs::path& f, const fs::path&) { ExpectIcon(f); }},
        {kMetainfo, &ExpectMetainfo},
    };
    return files;
}

TEST_P(InstalledFiles, IsInPlaceAndHoldsWhatItsReadersNeed) {
    const fs::path path = fs::path(prefix) / GetParam().path;
    ASSERT_TRUE(fs::is_regular_file(path)) << GetParam().path << " is not installed";
    GetParam().check(path, prefix);
}
INSTANTIATE_TEST_SUITE_P(Every, InstalledFiles, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<InstalledFile>& row) {
                             std::string name = fs::path(row.param.path).filename().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The table above is every file: a file installed that no row checks fails here.
using InstalledFilesOnly = InstalledFiles;
TEST_F(InstalledFilesOnly, NothingElseIsInstalled) {
    std::set<std::string> files, expected;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), prefix).string());
    }
    for (const auto& file : Files()) expected.insert(file.path);
    EXPECT_EQ(files, expected);
}

}  // namespace
