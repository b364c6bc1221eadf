// SPDX-License-Identifier: Zlib
// The folder a Windows user gets, read as files: the program's icon and version information as
// Explorer shows them, its files stripped and linked to their debug information, no folder of the
// build named in them, and the readme and licence texts beside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scaled_frame.h"
#include "tests/support/text.h"
#include "tests/windows/pe_file.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kIconType = 3;        // RT_ICON: one image of an icon
constexpr uint32_t kIconGroupType = 14;  // RT_GROUP_ICON: an icon, the list of its images
constexpr uint32_t kVersionType = 16;    // RT_VERSION
constexpr int kIconSide = 32;            // the icon shows the frame's top-left 32 x 32 pixels

const fs::path kFolder = WINDOWS_FOLDER;
const fs::path kProgram = kFolder / "bin" / (std::string(PROJECT_NAME) + ".exe");

PeFile Program() {
    PeFile file(kProgram.string());
    EXPECT_EQ(file.error(), "");
    return file;
}

// An icon image (a bitmap of two colours with its mask, as an .ico file holds it) compared with the
// frame's top-left corner, each frame pixel a square of side / 32: "" where it shows it, opaque,
// else what differs first.
std::string CompareWithFrameCorner(const std::string& image, int side) {
    const int width = static_cast<int>(Le32(image, 4));
    const int height = static_cast<int>(Le32(image, 8));
    if (Le32(image, 0) != 40 || width != side || height != 2 * side || Le16(image, 14) != 1 ||
        Le32(image, 16) != 0) {
        return "not a " + Size(side, side) + " bitmap of one bit a pixel, with its mask";
    }
    const uint32_t palette[2] = {Le32(image, 40) & 0xffffffu, Le32(image, 44) & 0xffffffu};
    const size_t row_bytes = static_cast<size_t>((side + 31) / 32 * 4);
    const size_t plane = row_bytes * static_cast<size_t>(side);
    const size_t bits = 48;
    if (image.size() != bits + 2 * plane) return "not the size of its bitmap and mask";
    const int scale = side / kIconSide;
    for (int y = 0; y < side; ++y) {
        const size_t row = bits + row_bytes * static_cast<size_t>(side - 1 - y);  // from the bottom
        for (int x = 0; x < side; ++x) {
            const auto byte = static_cast<unsigned char>(image[row + static_cast<size_t>(x / 8)]);
            const uint32_t pixel = palette[(byte >> (7 - x % 8)) & 1];
            const uint32_t expected = FramePixel(x / scale, y / scale);
            if (pixel != expected) {
                std::ostringstream out;
                out << "pixel (" << x << ", " << y << ") is 0x" << std::hex << pixel << ", not 0x"
                    << expected;
                return out.str();
            }
        }
    }
    if (image.find_first_not_of('\0', bits + plane) != std::string::npos) {
        return "its mask hides pixels";
    }
    return "";
}

// Explorer shows a program by its first icon group: each of its images is the desktop entry's
// picture, the frame's top-left 32 x 32 pixels, at a whole multiple of that size, among them the
// 32 pixels of a list of files and the 256 of Explorer's largest view.
TEST(WindowsProgram, ItsIconIsTheFramesCorner) {
    const auto resources = Program().Resources();
    auto group = resources.lower_bound({kIconGroupType, 0});
    ASSERT_TRUE(group != resources.end() && group->first.first == kIconGroupType)
        << "the program has no icon";
    const std::string& list = group->second;
    ASSERT_EQ(Le16(list, 2), 1) << "the icon group is not one of icons";
    std::set<int> sides;
    for (size_t i = 0; i < Le16(list, 4); ++i) {
        const size_t entry = 6 + 14 * i;
        const int side = list[entry] == 0 ? 256 : static_cast<unsigned char>(list[entry]);
        const uint32_t id = Le16(list, entry + 12);
        SCOPED_TRACE("image " + std::to_string(id) + ", " + Size(side, side));
        ASSERT_EQ(resources.count({kIconType, id}), 1u) << "the group lists an image not there";
        const std::string& image = resources.at({kIconType, id});
        EXPECT_EQ(Le32(list, entry + 8), image.size()) << "the group gives another size";
        EXPECT_EQ(side % kIconSide, 0);
        EXPECT_EQ(CompareWithFrameCorner(image, side), "");
        sides.insert(side);
    }
    EXPECT_EQ(sides.count(32), 1u);
    EXPECT_EQ(sides.count(256), 1u);
}

std::vector<uint16_t> VersionNumbers(const std::string& version) {
    std::vector<uint16_t> numbers;
    std::istringstream parts(version);
    for (std::string part; std::getline(parts, part, '.');) {
        numbers.push_back(static_cast<uint16_t>(std::stoul(part)));
    }
    numbers.resize(4, 0);
    return numbers;
}

// What Explorer's properties show of the program, from the project's own name, version and
// description and LICENSE's copyright line, with where the licence is.
TEST(WindowsProgram, ItsVersionInformationIsTheProjects) {
    const auto resources = Program().Resources();
    ASSERT_EQ(resources.count({kVersionType, 1}), 1u) << "the program has no version information";
    const VersionInfo info = ParseVersionInfo(resources.at({kVersionType, 1}));
    ASSERT_EQ(info.error, "");
    EXPECT_EQ(info.file_version, VersionNumbers(PROJECT_VERSION));
    EXPECT_EQ(info.product_version, VersionNumbers(PROJECT_VERSION));
    auto strings = info.strings;
    EXPECT_EQ(strings["ProductName"], PROJECT_NAME);
    EXPECT_EQ(strings["ProductVersion"], PROJECT_VERSION);
    EXPECT_EQ(strings["FileVersion"], PROJECT_VERSION);
    EXPECT_EQ(strings["FileDescription"], PROJECT_DESCRIPTION);
    EXPECT_EQ(strings["OriginalFilename"], kProgram.filename().string());
    const std::string copyright = Lines(ReadFile(SOURCE_DIR "/LICENSE")).at(0);
    ASSERT_EQ(copyright.rfind("Copyright", 0), 0u) << "LICENSE opens with no copyright line";
    EXPECT_EQ(strings["LegalCopyright"].rfind(copyright, 0), 0u) << strings["LegalCopyright"];
    EXPECT_NE(strings["LegalCopyright"].find("LICENSE.txt"), std::string::npos)
        << strings["LegalCopyright"];
}

// The program and the DLL, each in the folder's bin/.
class StrippedFile : public testing::TestWithParam<const char*> {
protected:
    fs::path Path() const { return kFolder / "bin" / GetParam(); }
};

// Stripped of symbols and debug information, which lies in FILE.debug beside it, which the file
// names with its CRC-32, as a debugger finds and checks it.
TEST_P(StrippedFile, KeepsItsDebugInformationInTheFileItNames) {
    const PeFile file(Path().string());
    ASSERT_EQ(file.error(), "");
    EXPECT_EQ(file.SymbolCount(), 0u);
    for (const std::string& name : file.SectionNames()) {
        EXPECT_NE(name.rfind(".debug", 0), 0u) << "a section of debug information: " << name;
    }
    const auto link = file.Section(".gnu_debuglink");
    ASSERT_TRUE(link) << "no .gnu_debuglink";
    const std::string name = link->c_str();
    EXPECT_EQ(name, Path().filename().string() + ".debug");
    const std::string debug = ReadFile((Path().parent_path() / name).string());
    ASSERT_FALSE(debug.empty()) << name << " is not beside it";
    EXPECT_EQ(Le32(*link, (name.size() + 4) & ~size_t{3}), Crc32(debug))
        << "its checksum is not that of " << name;
    const PeFile debug_file((Path().parent_path() / name).string());
    const auto sections = debug_file.SectionNames();
    EXPECT_NE(std::find(sections.begin(), sections.end(), ".debug_info"), sections.end())
        << name << " holds no debug information";
}

// No folder it was built in (the source, the build folders, the cache of what is built once, the
// temporary folders those were built in) is named in the file or its debug information.
TEST_P(StrippedFile, NamesNoFolderOfTheBuild) {
    const std::vector<std::string> folders{SOURCE_DIR, WINDOWS_BUILD, CACHE_DIR,
                                           (fs::temp_directory_path() / "tmp.").string()};
    for (const fs::path& file : {Path(), fs::path(Path().string() + ".debug")}) {
        const std::string bytes = ReadFile(file.string());
        ASSERT_FALSE(bytes.empty()) << file << " cannot be read";
        for (const std::string& folder : folders) {
            const size_t at = bytes.find(folder);
            EXPECT_EQ(at, std::string::npos)
                << file.filename() << " names " << folder << ": "
                << bytes.substr(at == std::string::npos ? 0 : at, 120).c_str();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, StrippedFile, testing::Values(PROJECT_NAME ".exe", "SDL2.dll"));

// Plain text as Windows users read it: CR LF line ends, none bare.
bool CrLfText(const std::string& text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') return false;
    }
    return !text.empty();
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Its readme says what it is and how to start it, and the licences it owes are there, CR LF: the
// project's own, and SDL's licence, the file SDL asks to go with its runtime, and the notices of
// the code SDL2.dll is made of: the maths library's among them; and the mingw-w64 runtime's.
TEST(WindowsFolder, HoldsItsReadmeAndTheLicencesItOwes) {
    const std::string readme = ReadFile((kFolder / "README.txt").string());
    EXPECT_TRUE(CrLfText(readme)) << "README.txt is no CR LF text";
    EXPECT_NE(readme.find(PROJECT_DESCRIPTION), std::string::npos);
    EXPECT_NE(readme.find("bin\\" + kProgram.filename().string()), std::string::npos);
    EXPECT_EQ(ReadFile((kFolder / "LICENSE.txt").string()),
              WithCrLf(ReadFile(SOURCE_DIR "/LICENSE")));
    const std::vector<std::pair<std::string, std::string>> notices{
        {"licenses/SDL2/LICENSE.txt", "Sam Lantinga"},
        {"licenses/SDL2/README-SDL.txt", "Please distribute this file with the SDL runtime"},
        {"licenses/SDL2/copyright.txt", "Developed at SunPro"},
        {"licenses/SDL2/copyright.txt", "Erik Corry"},
        {"licenses/SDL2/hidapi-LICENSE-bsd.txt", "Redistributions in binary form"},
        {"licenses/SDL2/yuv2rgb-LICENSE.txt", "Adrien Descamps"},
        {"licenses/mingw-w64/copyright.txt", "mingw-w64"},
    };
    for (const auto& [file, words] : notices) {
        const std::string text = ReadFile((kFolder / file).string());
        EXPECT_TRUE(CrLfText(text)) << file << " is not there, or no CR LF text";
        EXPECT_NE(text.find(words), std::string::npos) << file << " does not say " << words;
    }
}

}  // namespace
