// SPDX-License-Identifier: Zlib
// The program's desktop entry as a desktop reads it: the keys of its [Desktop Entry] group. A
// desktop matches a window to the entry by the window's class (X11) against StartupWMClass, and by
// its app id (Wayland) against the entry's file name without ".desktop".
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/frame.h"  // kDesktopEntryId: the entry's file name without ".desktop"

inline std::map<std::string, std::string> DesktopEntryKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The keys of the project's own entry, data/<id>.desktop under the source folder; empty where the
// file is not there.
inline std::map<std::string, std::string> ProjectDesktopEntry(const std::string& sourceDir) {
    std::ifstream in(sourceDir + "/data/" + kDesktopEntryId + ".desktop");
    std::stringstream text;
    text << in.rdbuf();
    return DesktopEntryKeys(text.str());
}
