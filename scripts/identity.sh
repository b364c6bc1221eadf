# SPDX-License-Identifier: Zlib
# The project's identity, as cmake/identity.cmake writes it once. Meant to be sourced.

# identity KEY: the value of BRESENHAM_KEY (VERSION, NAME, ID, ...); fails where there is none.
identity() {
    local file value
    file="$(dirname "${BASH_SOURCE[0]}")/../cmake/identity.cmake"
    value=$(sed -n "s/^set(BRESENHAM_$1 \"\(.*\)\")\$/\1/p" "$file")
    [ -n "$value" ] || { echo "cmake/identity.cmake sets no BRESENHAM_$1" >&2; return 1; }
    echo "$value"
}
