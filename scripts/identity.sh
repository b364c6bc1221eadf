# SPDX-License-Identifier: Zlib
# The project's identity, as cmake/identity.cmake writes it once, and the program's window as
# everything that checks or shows it expects it, as cmake/window.cmake writes it once. Meant to be
# sourced.

# cmake_set FILE NAME: the value that cmake/FILE's line set(NAME VALUE) gives NAME, its quotes
# dropped; fails where there is none.
cmake_set() {
    local value
    value=$(sed -n "s/^set($2 \"\{0,1\}\([^\"]*\)\"\{0,1\})\$/\1/p" \
        "$(dirname "${BASH_SOURCE[0]}")/../cmake/$1")
    [ -n "$value" ] || { echo "cmake/$1 sets no $2" >&2; return 1; }
    echo "$value"
}

# identity KEY: the value of BRESENHAM_KEY (VERSION, NAME, ID, ...).
identity() { cmake_set identity.cmake "BRESENHAM_$1"; }

# window NAME: the value of NAME (WINDOW_TITLE, FRAME_WIDTH, ...).
window() { cmake_set window.cmake "$1"; }

# window_c_defines: the window's definition for a C compiler, one -DNAME=VALUE a line, each value
# as written there (a text with its quotes): the macros CMakeLists.txt gives C sources.
window_c_defines() {
    sed -n 's/^set(\([A-Z_]*\) \(.*\))$/-D\1=\2/p' "$(dirname "${BASH_SOURCE[0]}")/../cmake/window.cmake"
}
