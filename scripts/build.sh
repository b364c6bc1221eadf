# SPDX-License-Identifier: Zlib
# Configures and builds the project with the presets of CMakePresets.json, each in its build folder,
# and builds other projects the legs need (SDL, GoogleTest) into a prefix of the cache. With CI set
# (to a true value), warnings are errors: the presets read it. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/progress.sh"

# build_in PRESET [CMAKE OPTIONS...] [-- TARGET...]: configures the build of PRESET with these
# options besides (quick once configured), then builds what changed: everything, or the targets
# named. Sets build_dir to its build folder, the preset's binaryDir as CMake says it wrote it there
# (relative to the current folder, within which the presets put every build).
build_in() {
    local preset=$1 options=() targets=() log
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ $# -eq 0 ] || { shift; targets=(--target "$@"); }
    log=$(mktemp "${TMPDIR:-/tmp}/bresenham-line-configure.XXXXXX")
    STEP_LOG=$log step "Configuring the $preset build" cmake --preset "$preset" "${options[@]}" ||
        { rm -f "$log"; exit 1; }
    build_dir=$(sed -n 's/^-- Build files have been written to: //p' "$log")
    rm -f "$log"
    build_dir=$(realpath --relative-base=. "$build_dir")
    step "Building $build_dir" cmake --build --preset "$preset" "${targets[@]}" \
        --parallel "$(nproc)" -- --no-print-directory || exit 1
}

# install_from NAME SOURCE PREFIX CONFIGURE...: another project, from its source folder, configured
# by CONFIGURE (cmake, or a wrapper such as emscripten's emcmake, with the options of the system it
# is for), built and installed into PREFIX, which is put in place only when every step went well.
# What it builds names its source folder by the folder's name alone and its temporary build folder
# as build, so that the same source gives the same files wherever it was built. CFLAGS and CXXFLAGS,
# where set, are passed on too.
install_from() {
    local name=$1 src=$2 prefix=$3 work maps
    shift 3
    work=$(mktemp -d)
    maps="-ffile-prefix-map=$src=$(basename "$src") -ffile-prefix-map=$work=build"
    step "Configuring $name" env CFLAGS="${CFLAGS:-} $maps" CXXFLAGS="${CXXFLAGS:-} $maps" \
        "$@" -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix.partial" || exit 1
    step "Building $name" cmake --build "$work" --parallel "$(nproc)" || exit 1
    step "Installing $name" cmake --install "$work" || exit 1
    rm -rf "$prefix" "$work"
    mv "$prefix.partial" "$prefix"
}
