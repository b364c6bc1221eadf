# SPDX-License-Identifier: Zlib
# The Windows cross build, shared by scripts/test-windows and scripts/release: Debian's mingw-w64
# (cmake/x86_64-w64-mingw32.cmake, the windows presets) and SDL2 for Windows, built once from
# Debian's own source of the SDL2 this machine has and kept in the cache folder. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/sdl.sh"

windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev)
# And for its tests GoogleTest's sources, which Debian's googletest package ships.
windows_test_packages=(googletest)
windows_toolchain=$PWD/cmake/x86_64-w64-mingw32.cmake

# prepare_windows: builds SDL2 for Windows once; sets sdl_prefix to where it lies.
prepare_windows() {
    local sdl_version
    sdl_version=$(sdl2_source_version)
    sdl_prefix=$cache_dir/sdl2-mingw64-${sdl_version}
    [ -f "$sdl_prefix/bin/SDL2.dll" ] && return 0
    build_sdl_for Windows "$sdl_prefix" cmake -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF
}

# prepare_windows_gtest: builds GoogleTest for Windows once, from Debian's googletest package; sets
# gtest_prefix to where it lies.
prepare_windows_gtest() {
    local gtest_version
    gtest_version=$(dpkg-query -W -f='${Version}' googletest)
    gtest_prefix=$cache_dir/googletest-mingw64-${gtest_version}
    [ -f "$gtest_prefix/lib/libgtest.a" ] && return 0
    install_from "GoogleTest $gtest_version for Windows" /usr/src/googletest "$gtest_prefix" \
        cmake -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DBUILD_GMOCK=OFF
}

# build_windows PRESET [CMAKE OPTIONS...]: the Release cross build of PRESET (windows, or
# release-windows without the tests) after prepare_windows, the folder a Windows user gets
# installed into its build folder's folder/, and its zip made there; sets windows_zip to the zip's
# path.
build_windows() {
    local preset=$1 dir
    shift
    build_in "$preset" "$@"
    dir=$(preset_dir "$preset")
    rm -rf "$dir/folder"
    cmake --install "$dir" --prefix "$PWD/$dir/folder" >/dev/null
    (cd "$dir" && cpack -G ZIP >/dev/null)
    windows_zip=$(ls "$dir"/bresenham-line-*-win64.zip)
}
