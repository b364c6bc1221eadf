# SPDX-License-Identifier: Zlib
# SDL2 for another system (Windows, the web), built from Debian's own source of the SDL2 this
# machine has, fetched with apt-get source, and kept in the cache folder. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"

# apt-get source through a sources list of its own: the entries of this machine's apt sources as
# deb-src, with their own package lists, so that nothing of the machine's apt set-up changes.
fetch_source() {
    local package=$1 version=$2 into=$3 apt
    apt=$(mktemp -d)
    chmod 755 "$apt"  # apt fetches as its own user
    mkdir -p "$apt/lists/partial" "$apt/parts"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
    else
        : >"$apt/sources.list"
    fi
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/parts/$(basename "$file")"
    done
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$apt/parts/$(basename "$file")"
    done
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "APT::Get::List-Cleanup=0")
    apt-get "${options[@]}" "${apt_wait[@]}" update -qq || { rm -rf "$apt"; return 1; }
    mkdir -p "$into"
    chown _apt "$into" 2>/dev/null || chmod 1777 "$into"  # apt downloads as its own user
    (cd "$into" && apt-get "${options[@]}" source -qq "$package=$version" >/dev/null) ||
        { rm -rf "$apt"; return 1; }
    rm -rf "$apt"
}

# The Debian version of the SDL2 this machine's libsdl2-dev was built from, for building the same
# SDL2 for another system; stops where libsdl2-dev does not come from SDL2's own libsdl2 sources.
sdl2_source_version() {
    local source
    source=$(dpkg-query -W -f='${source:Package}' libsdl2-dev)
    if [ "$source" != libsdl2 ]; then
        # sdl2-compat is the SDL2 API over SDL 3, which would have to be built as well.
        echo "This machine's libsdl2-dev comes from $source, not SDL2's own libsdl2 sources" >&2
        exit 1
    fi
    dpkg-query -W -f='${source:Version}' libsdl2-dev
}

# build_sdl_for SYSTEM PREFIX CONFIGURE...: builds Debian's source of the SDL2 this machine has for
# another system, once, into PREFIX, which is put in place only when every step went well.
# CONFIGURE is the configure command with that system's options (cmake, or a wrapper such as
# emcmake's, and a toolchain file).
build_sdl_for() {
    local system=$1 prefix=$2 sdl_version work src
    shift 2
    sdl_version=$(sdl2_source_version)
    echo "Building SDL2 $sdl_version for $system into $prefix, once: several minutes"
    mkdir -p "$cache_dir"
    work=$(mktemp -d)
    step "Fetching SDL2 $sdl_version's source" fetch_source libsdl2 "$sdl_version" "$work" || exit 1
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
    install_from "SDL2 for $system" "$src" "$prefix" "$@" -DSDL_TEST=OFF
    keep_sdl_notices "$src" "$prefix/share/licenses/SDL2"
    rm -rf "$work"
}

# keep_sdl_notices SOURCE FOLDER: what SDL's source asks to go with the library built from it, as
# text files in FOLDER, written last (sdl_notices_kept tells a prefix that has them): SDL's licence;
# README-SDL.txt, which asks to be distributed with SDL; the licences of the code of others that
# SDL compiles in, which ask for their notices to go with it: hidapi's (used under its BSD or its
# original licence, which LICENSE.txt there lets one choose) and yuv2rgb's; and Debian's record of
# every part of the source with its licence (copyright.txt), which holds the notices that lie in
# the sources alone: the maths library's (src/libm, SunPro), SDL_yuv_sw.c's, SDL_qsort.c's.
keep_sdl_notices() {
    local src=$1 folder=$2
    mkdir -p "$folder"
    cp "$src/LICENSE.txt" "$src/README-SDL.txt" "$folder/"
    cp "$src/src/hidapi/LICENSE.txt" "$folder/hidapi-LICENSE.txt"
    cp "$src/src/hidapi/LICENSE-bsd.txt" "$folder/hidapi-LICENSE-bsd.txt"
    cp "$src/src/hidapi/LICENSE-orig.txt" "$folder/hidapi-LICENSE-orig.txt"
    cp "$src/src/video/yuv2rgb/LICENSE" "$folder/yuv2rgb-LICENSE.txt"
    cp "$src/debian/copyright" "$folder/copyright.txt"
}

# sdl_notices_kept PREFIX: whether SDL in PREFIX was built to the end, its notices kept.
sdl_notices_kept() {
    [ -f "$1/share/licenses/SDL2/copyright.txt" ]
}
