# SPDX-License-Identifier: Zlib
# Shared by the legs on an emulated CPU (scripts/test-big-endian, scripts/test-arm64 and
# scripts/test-armhf): a Debian sysroot of that CPU made once, the project cross-built against it
# with the CPU's toolchain file, and its tests run with ctest, each program of that CPU started
# through qemu's user-mode emulator, which the toolchain file names as CMake's emulator and the
# tests take as their launcher. Nothing of this machine changes: no binfmt entry is registered.
# Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"
. "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
. "$(dirname "${BASH_SOURCE[0]}")/tests.sh"

# make_sysroot ARCH DIR PACKAGES: makes a Debian 12 sysroot of ARCH holding PACKAGES (a comma-
# separated list) and what they depend on in DIR, from the mirror in this machine's own apt sources.
# debootstrap's first stage fetches the packages without running anything of ARCH; each one is
# then unpacked in place, which is all a sysroot for building and emulation needs. The list is kept
# in DIR/.packages: a sysroot made here for another list is made again (one made elsewhere, with
# no such file, is used as it is).
make_sysroot() {
    local arch=$1 sysroot=$2 packages=$3 partial=$2.partial deb
    rm -rf "$partial"
    mkdir -p "$(dirname "$sysroot")"
    step "Making the $arch sysroot in $sysroot, once (a minute or so)" \
        debootstrap --foreign --arch="$arch" --variant=minbase --include="$packages" \
        bookworm "$partial" "$(mirror_of_this_machine)" || exit 1
    for deb in "$partial"/var/cache/apt/archives/*.deb; do dpkg -x "$deb" "$partial"; done
    rm -f "$partial"/var/cache/apt/archives/*.deb
    echo "$packages" >"$partial/.packages"
    rm -rf "$sysroot"
    mv "$partial" "$sysroot"
}

# sysroot_dir ARCH: where the sysroot of ARCH is kept, unless its leg is given another.
sysroot_dir() { echo "$cache_dir/$1-bookworm"; }

# sysroot_packages ARCH: what the sysroot of ARCH holds: what the program and the tests link
# against, and where the window tests run too (every CPU but s390x), the X test extension and the
# sanitizers' runtimes for their second pass.
sysroot_packages() {
    case $1 in
    s390x) echo libsdl2-dev,libgtest-dev ;;
    *) echo libsdl2-dev,libgtest-dev,libxtst-dev,libasan8,libubsan1 ;;
    esac
}

# ensure_sysroot ARCH SYSROOT: makes the sysroot of ARCH in SYSROOT, unless it is there already for
# the same packages.
ensure_sysroot() {
    local arch=$1 sysroot=$2 packages
    packages=$(sysroot_packages "$arch")
    if [ ! -d "$sysroot" ] ||
        { [ -f "$sysroot/.packages" ] && [ "$(cat "$sysroot/.packages")" != "$packages" ]; }; then
        ensure_packages debootstrap
        make_sysroot "$arch" "$sysroot" "$packages"
    fi
}

# cross_test ARCH TRIPLET SYSROOT PRESET [-- CTEST ARGUMENTS...]: installs the cross compiler for
# TRIPLET and qemu's user-mode emulators, makes the sysroot once, cross-builds the project with
# the configure preset PRESET (cmake/TRIPLET.cmake, the sysroot given) and runs its tests with the
# test preset PRESET. Its status is ctest's. The install room's metainfo check runs this machine's
# AppStream validator.
cross_test() {
    local arch=$1 triplet=$2 sysroot=$3 preset=$4
    shift 4
    [ $# -gt 0 ] && shift
    ensure_packages cmake make "g++-$triplet" qemu-user-static appstream
    ensure_sysroot "$arch" "$sysroot"
    build_in "$preset" -DCROSS_SYSROOT="$sysroot"
    run_tests "$preset" "$@"
}

# x11_cross_test ARCH TRIPLET SYSROOT LEFT_OUT [CTEST ARGUMENTS...]: the leg of a CPU whose every
# program, the tests and the program and baseline they start, runs emulated while the X server,
# window manager and compositor the window tests start are this machine's own: the unit, read-back,
# import and X11 window tests with the configure and test preset named ARCH, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer with ARCH-sanitize, whose test preset leaves out
# the rows that LEFT_OUT names, which that pass shows. Ends with the closing line of both; its
# status is non-zero when either failed.
x11_cross_test() {
    local arch=$1 triplet=$2 sysroot=$3 left_out=$4 status=0
    shift 4
    # The window tests' X server with its keyboard maps, and the desktops' window managers and
    # compositor, run natively; valgrind is asked whether it can run the emulated program.
    ensure_packages xvfb x11-xkb-utils xkb-data openbox xcompmgr valgrind "${x11_desktop_packages[@]}"
    cross_test "$arch" "$triplet" "$sysroot" "$arch" -- "$@" || status=$?
    echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer, without leak checks and GL"
    echo "Left out there: $left_out"
    cross_test "$arch" "$triplet" "$sysroot" "$arch-sanitize" -- "$@" || status=$?
    tests_summary
    return $status
}
