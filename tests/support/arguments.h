// SPDX-License-Identifier: Zlib
#pragma once

// The arguments people try on a program, one table for every test that gives them to this one,
// which ignores them all: a row is a test name and the arguments.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

struct TriedArguments {
    std::string name;  // a test name: letters, digits and underscores
    std::vector<std::string> args;
};

inline void PrintTo(const TriedArguments& row, std::ostream* out) { *out << row.name; }

// A Windows command line holds at most 32,767 UTF-16 units, the program's path included, so a
// Windows program is given a little under that at most; elsewhere one argument may reach 128 KiB.
#ifdef _WIN32
constexpr std::size_t kLongArgumentBytes = 32000;
#else
constexpr std::size_t kLongArgumentBytes = 100 * 1024;
#endif

inline const std::vector<TriedArguments>& ArgumentsPeopleTry() {
    static const std::vector<TriedArguments> rows{
        {"Help", {"--help"}},
        {"ShortHelp", {"-h"}},
        {"Version", {"--version"}},
        {"Size", {"--size", "320", "200"}},
        {"WidthAndHeight", {"-w", "800", "-h", "600"}},
        {"AFilePath", {__FILE__}},  // a file that is there
        {"AnEmptyString", {""}},
        {"ALongArgument", {std::string(kLongArgumentBytes, 'x')}},
        {"BytesThatAreNotUtf8", {"\xFF\xFE", "caf\xE9", "\xC3\x28", "\xED\xA0\x80"}},
        {"SpacesOptionsAndUtf8", {"a b", "-x", "--width=1", "\xC3\xA9t\xC3\xA9"}},
    };
    return rows;
}

inline std::string RowName(const testing::TestParamInfo<TriedArguments>& row) {
    return row.param.name;
}
