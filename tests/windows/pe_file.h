// SPDX-License-Identifier: Zlib
#pragma once

// What the Windows tests read of a program or DLL file (the PE format, 64-bit) without running it:
// its sections, its resources and the debug link a stripped file names, as the Windows loader,
// Explorer and a debugger read them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PeFile {
public:
    // Reads the file; error() says why it is not a 64-bit PE file, when it is not.
    explicit PeFile(const std::string& path);

    const std::string& error() const { return error_; }

    // The sections' names, long ones (such as .debug_info) resolved through the string table.
    std::vector<std::string> SectionNames() const;
    // The bytes of the section of that name, if there is one.
    std::optional<std::string> Section(const std::string& name) const;
    // How many symbols the file's symbol table holds (none once stripped).
    uint32_t SymbolCount() const { return symbol_count_; }

    // Every resource with a numeric type and id, the first language's of each: (type, id) -> bytes.
    std::map<std::pair<uint32_t, uint32_t>, std::string> Resources() const;

private:
    struct SectionHeader {
        std::string name;
        uint32_t virtual_address = 0;
        uint32_t virtual_size = 0;
        uint32_t raw_size = 0;
        uint32_t raw_offset = 0;
    };
    // The file offset of an address of the loaded image, or 0 where no section holds it.
    size_t OffsetOf(uint32_t rva) const;
    void ReadResourceDirectory(size_t base, size_t offset, int level, std::vector<uint32_t>& path,
                               std::map<std::pair<uint32_t, uint32_t>, std::string>& out) const;

    std::string bytes_;
    std::string error_;
    std::vector<SectionHeader> sections_;
    uint32_t symbol_count_ = 0;
    uint32_t resource_rva_ = 0;
};

// Little-endian fields of a byte string, 0 past its end.
uint16_t Le16(const std::string& bytes, size_t offset);
uint32_t Le32(const std::string& bytes, size_t offset);

// The CRC-32 that .gnu_debuglink gives for its file (the zlib polynomial).
uint32_t Crc32(const std::string& bytes);

// The strings of a version resource (VS_VERSIONINFO): the values of its string table by key, and
// its fixed file and product versions (each as four 16-bit numbers, most significant first).
struct VersionInfo {
    std::map<std::string, std::string> strings;
    std::vector<uint16_t> file_version;
    std::vector<uint16_t> product_version;
    std::string error;
};
VersionInfo ParseVersionInfo(const std::string& resource);
