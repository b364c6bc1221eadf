// SPDX-License-Identifier: Zlib
#include "tests/windows/pe_file.h"

#include <algorithm>

#include "tests/support/text.h"

namespace {

// Loads a 64-bit PE file into one string and answers questions about it from that copy. The
// constructor checks the headers and fills the section list, which the later lookups by name or by
// image address search. The resource walk goes down from the resource table's address and turns
// each data address back into a file offset through that list. The version parser works separately
// on the bytes of one resource, reading nested blocks into a tree before picking values from it.
// Header fields go through the little-endian readers, which yield 0 past the end.
constexpr uint16_t kPe32Plus = 0x20b;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 18;
constexpr uint32_t kHighBit = 0x80000000u;

// Adding 3 and clearing the two low bits rounds up to a multiple of 4: 38 becomes 40, and 40 stays
// 40.
size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// UTF-16 text, up to its terminating zero or end, as UTF-8 (the tests' strings are ASCII; anything
// else shows as '?').
std::string Utf16(const std::string& bytes, size_t offset, size_t units, size_t* end = nullptr) {
    std::string text;
    size_t i = 0;
    for (; i < units; ++i) {
        const uint16_t unit = Le16(bytes, offset + 2 * i);
        if (unit == 0) break;
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    // One unit past the terminating zero: a two-letter key at offset 6 stops at i = 2 and gives
    // 12.
    if (end != nullptr) *end = offset + 2 * (i + 1);
    return text;
}

// One block of a version resource, and those inside it: key, value, children.
struct Block {
    std::string key;
    std::string value;  // text values as UTF-8, binary ones as their bytes
    std::vector<Block> children;
};

bool ReadBlock(const std::string& bytes, size_t offset, Block& block) {
    const size_t length = Le16(bytes, offset);
    const size_t value_length = Le16(bytes, offset + 2);
    const bool text = Le16(bytes, offset + 4) == 1;
    // The minimum of 6, the three header words, also makes the loop over children advance, since a
    // child of length 0 fails here instead of being stepped over by nothing.
    if (length < 6 || offset + length > bytes.size()) return false;
    size_t at = 0;
    block.key = Utf16(bytes, offset + 6, (length - 6) / 2, &at);
    // Values start on a 4-byte boundary: VS_VERSION_INFO takes 15 letters and a zero from offset
    // 6, so it ends at 38 and its value starts at 40.
    at = Align4(at);
    if (text) {
        block.value = Utf16(bytes, at, value_length);
        // The value length of a text block counts 16-bit units, that of a binary block counts
        // bytes.
        at += 2 * value_length;
    } else {
        block.value = bytes.substr(at, value_length);
        at += value_length;
    }
    for (at = Align4(at); at + 6 <= offset + length; at = Align4(at + Le16(bytes, at))) {
        Block child;
        if (!ReadBlock(bytes, at, child)) return false;
        block.children.push_back(child);
    }
    return true;
}

std::vector<uint16_t> Version(const std::string& fixed, size_t offset) {
    // Each 32-bit word packs two numbers, the upper half first: 0x00020001 and 0x00030000 give 2,
    // 1, 3, 0.
    const uint32_t high = Le32(fixed, offset);
    const uint32_t low = Le32(fixed, offset + 4);
    return {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high & 0xffff),
            static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low & 0xffff)};
}

}  // namespace

uint16_t Le16(const std::string& bytes, size_t offset) {
    if (offset + 2 > bytes.size()) return 0;
    // Without the unsigned casts, a byte of 0x80 or more could sign-extend and overwrite the other
    // half.
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                 static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

uint32_t Le32(const std::string& bytes, size_t offset) {
    // Checked for all four bytes, so a field cut off by the end reads as 0, not as its lower half.
    if (offset + 4 > bytes.size()) return 0;
    return static_cast<uint32_t>(Le16(bytes, offset)) |
           static_cast<uint32_t>(Le16(bytes, offset + 2)) << 16;
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        // The subtraction gives all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

PeFile::PeFile(const std::string& path) : bytes_(ReadFile(path)) {
    const size_t pe = Le32(bytes_, 0x3c);
    // The size check must precede the second compare, which throws for a start past the end; 24 is
    // the 4-byte signature plus the 20-byte COFF header.
    if (bytes_.compare(0, 2, "MZ") != 0 || pe + 24 > bytes_.size() ||
        bytes_.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        error_ = path + " is not a PE file";
        return;
    }
    const size_t coff = pe + 4;
    const size_t optional = coff + 20;
    // The offsets 108 and 112 used below fit only this layout of the optional header; the 32-bit
    // one places its directories elsewhere.
    if (Le16(bytes_, optional) != kPe32Plus) {
        error_ = path + " is not a 64-bit PE file";
        return;
    }
    // The string table directly follows the symbols: 10 symbols at 4096 put it at 4276, so the
    // name "/4" is read at 4280.
    const size_t string_table = Le32(bytes_, coff + 8) + Le32(bytes_, coff + 12) * kSymbolSize;
    symbol_count_ = Le32(bytes_, coff + 12);
    // The resource table is the third of the optional header's data directories.
    if (Le32(bytes_, optional + 108) > 2) resource_rva_ = Le32(bytes_, optional + 112 + 2 * 8);
    const size_t table = optional + Le16(bytes_, coff + 16);
    for (size_t i = 0; i < Le16(bytes_, coff + 2); ++i) {
        const size_t header = table + i * kSectionHeaderSize;
        SectionHeader section;
        // Shorter names are padded with zeros, which c_str() cuts off; a name of exactly 8
        // characters has none and is kept whole.
        section.name = bytes_.substr(header, 8).c_str();
        if (!section.name.empty() && section.name[0] == '/') {
            // A long name: "/offset" into the string table that follows the symbols.
            section.name =
                bytes_.c_str() +
                std::min(bytes_.size(), string_table + std::stoul(section.name.substr(1)));
        }
        section.virtual_size = Le32(bytes_, header + 8);
        section.virtual_address = Le32(bytes_, header + 12);
        section.raw_size = Le32(bytes_, header + 16);
        section.raw_offset = Le32(bytes_, header + 20);
        sections_.push_back(section);
    }
}

std::vector<std::string> PeFile::SectionNames() const {
    std::vector<std::string> names;
    for (const SectionHeader& section : sections_) names.push_back(section.name);
    return names;
}

std::optional<std::string> PeFile::Section(const std::string& name) const {
    for (const SectionHeader& section : sections_) {
        // The raw size includes any padding, so text in a section ends at its zero, not at the end
        // of this string.
        if (section.name == name) return bytes_.substr(section.raw_offset, section.raw_size);
    }
    return std::nullopt;
}

size_t PeFile::OffsetOf(uint32_t rva) const {
    for (const SectionHeader& section : sections_) {
        if (rva >= section.virtual_address &&
            rva < section.virtual_address + std::max(section.virtual_size, section.raw_size)) {
            // With a section at address 0x3000 stored at 0x1400, address 0x3010 gives 0x1410.
            return section.raw_offset + (rva - section.virtual_address);
        }
    }
    return 0;
}

std::map<std::pair<uint32_t, uint32_t>, std::string> PeFile::Resources() const {
    std::map<std::pair<uint32_t, uint32_t>, std::string> out;
    const size_t base = resource_rva_ == 0 ? 0 : OffsetOf(resource_rva_);
    if (base == 0) return out;
    std::vector<uint32_t> path;
    ReadResourceDirectory(base, base, 0, path, out);
    return out;
}

// A resource directory: its entries, named ones first, then those with numeric ids; three levels
// of them, type, id and language, lead to each resource's data.
void PeFile::ReadResourceDirectory(
    size_t base, size_t offset, int level, std::vector<uint32_t>& path,
    std::map<std::pair<uint32_t, uint32_t>, std::string>& out) const {
    const size_t named = Le16(bytes_, offset + 12);
    const size_t numbered = Le16(bytes_, offset + 14);
    // Starting at the count of named entries skips them, since the map's keys are numeric.
    for (size_t i = named; i < named + numbered; ++i) {
        const size_t entry = offset + 16 + i * 8;
        const uint32_t id = Le32(bytes_, entry);
        const uint32_t target = Le32(bytes_, entry + 4);
        path.push_back(id);
        if (target & kHighBit) {
            // The level limit also ends the recursion if a directory points back to an earlier
            // one.
            if (level < 2)
                ReadResourceDirectory(base, base + (target & ~kHighBit), level + 1, path, out);
        } else if (level == 2 && !out.count({path[0], path[1]})) {
            // The data entry is found relative to the table's base, but its first field is an
            // image address, hence OffsetOf.
            const size_t data = base + target;
            out[{path[0], path[1]}] =
                bytes_.substr(OffsetOf(Le32(bytes_, data)), Le32(bytes_, data + 4));
        }
        // Keeps the path as long as the current level, so its first two items are the type and id
        // when data is reached.
        path.pop_back();
    }
}

// VS_VERSIONINFO: the fixed file information (its signature 0xFEEF04BD, then the versions), and
// among its children StringFileInfo, whose string tables hold the strings Explorer shows.
VersionInfo ParseVersionInfo(const std::string& resource) {
    VersionInfo info;
    Block root;
    if (!ReadBlock(resource, 0, root) || root.key != "VS_VERSION_INFO") {
        info.error = "no VS_VERSION_INFO block";
        return info;
    }
    if (root.value.size() < 52 || Le32(root.value, 0) != 0xfeef04bdu) {
        info.error = "no fixed file information";
        return info;
    }
    info.file_version = Version(root.value, 8);
    info.product_version = Version(root.value, 16);
    for (const Block& child : root.children) {
        if (child.key != "StringFileInfo") continue;
        for (const Block& table : child.children) {
            // Tables of several languages merge into one map, a later one replacing equal keys.
            for (const Block& string : table.children) info.strings[string.key] = string.value;
        }
    }
    return info;
}
