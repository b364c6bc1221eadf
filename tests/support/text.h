// SPDX-License-Identifier: Zlib
#pragma once

// Text as the tests read it from files and from what programs print.

#include <string>
#include <vector>

// How a program's text output ends a line: the C runtime on Windows writes "\n" as CR LF.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// The whole file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The lines of a text, without their line ends (LF, or CR LF as Windows writes them).
std::vector<std::string> Lines(const std::string& text);

// The text without the line ends and spaces that end it.
std::string Trimmed(std::string text);

// A size as messages give it: "640 x 480".
std::string Size(int width, int height);
