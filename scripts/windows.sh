# SPDX-License-Identifier: Zlib
# The Windows cross build, shared by scripts/test-windows and scripts/release: Debian's mingw-w64
# (cmake/x86_64-w64-mingw32.cmake, the windows presets) and SDL2 for Windows, built once from
# Debian's own source of the SDL2 this machine has and kept in the cache folder. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/sdl.sh"

windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev zip)
# And for its tests GoogleTest's sources, which Debian's googletest package ships, and zipinfo.
windows_test_packages=(googletest unzip)
windows_toolchain=$PWD/cmake/x86_64-w64-mingw32.cmake

# prepare_windows: builds SDL2 for Windows once; sets sdl_prefix to where it lies. With debug
# information (which the release keeps apart from the stripped DLL), and no time in the DLL, so that
# the same source gives the same DLL (the folder's name says so: "-2" over the first builds).
prepare_windows() {
    local sdl_version
    sdl_version=$(sdl2_source_version)
    sdl_prefix=$cache_dir/sdl2-mingw64-${sdl_version}-2
    sdl_notices_kept "$sdl_prefix" && return 0
    CFLAGS=-g build_sdl_for Windows "$sdl_prefix" cmake -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp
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
# installed into its build folder's folder/ (with the debug information beside the program and the
# DLL, and the readme of its own zip), and from it the two zips made there: the program's, and its
# debug information's (windows_zips). Sets windows_zip and windows_debug_zip to their paths.
build_windows() {
    local preset=$1 dir
    shift
    build_in "$preset" "$@"
    dir=$build_dir
    rm -rf "$dir/folder"
    cmake --install "$dir" --prefix "$PWD/$dir/folder" >/dev/null
    windows_zips "$dir/folder" "$dir/$(cat "$dir/windows/package-name")"
    windows_zip=$PWD/$dir/$(cat "$dir/windows/package-name").zip
    windows_debug_zip=${windows_zip%.zip}-debug.zip
}

# windows_zips FOLDER NAME: NAME.zip, the installed FOLDER without the debug information, and
# NAME-debug.zip, the debug information (bin/*.debug) with its readme and the same licences; each
# unpacks into the folder of its name, made beside them.
windows_zips() {
    local folder=$1 name=$2
    rm -rf "$name" "$name-debug"
    mkdir -p "$name-debug/bin"
    cp -R "$folder" "$name"
    mv "$name"/bin/*.debug "$name-debug/bin/"
    mv "$name/README-debug.txt" "$name-debug/README.txt"
    cp -R "$name/LICENSE.txt" "$name/licenses" "$name-debug/"
    zip_folder "$name"
    zip_folder "$name-debug"
}

# zip_folder FOLDER: FOLDER.zip, holding FOLDER under its name, the same files giving the same zip:
# the entries in name order, each dated from the release (SOURCE_DATE_EPOCH, else the newest entry
# of debian/changelog), folders 755 and files 644, and no extra fields (owners, other times).
zip_folder() {
    local folder=$1 epoch
    epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -S Timestamp)}
    find "$folder" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
    find "$folder" -exec touch -d "@$epoch" {} +
    rm -f "$folder.zip"
    (cd "$(dirname "$folder")" && find "$(basename "$folder")" | LC_ALL=C sort |
        TZ=UTC zip -X -9 -q -@ "$(basename "$folder").zip")
}
