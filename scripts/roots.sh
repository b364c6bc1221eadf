# SPDX-License-Identifier: Zlib
# Brand-new Debian roots, each as a new machine of its release would be, for the legs that run the
# scripts there. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"

# Brand-new Debian roots, each as a new machine of its release would be. A pristine root is made once
# per release with debootstrap, from the mirror in this machine's own apt sources, and kept as a
# tarball in cache_dir, with the packages that apt downloads into the roots, so that later runs
# download nothing twice. Roots of one release may be used side by side. Needs root, for chroot
# and mounts.
make_pristine_root() {
    local release=$1 pristine=$cache_dir/root-$1.tar partial
    mkdir -p "$cache_dir"
    partial=$(mktemp -d "$cache_dir/root-$release.XXXXXX")
    step "Making a pristine Debian $release root in $pristine, once (a minute or two)" \
        debootstrap --variant=minbase "$release" "$partial/root" "$(mirror_of_this_machine)" ||
        { rm -rf "$partial"; exit 1; }
    tar -C "$partial/root" -cf "$pristine.part" . && mv "$pristine.part" "$pristine"
    rm -rf "$partial"
}

# new_root RELEASE: unpacks a brand-new root of RELEASE into $root, with this machine's resolver,
# /proc, a shared-memory folder and pseudo-terminals, and the packages that earlier runs downloaded
# in its apt cache. When the script (or subshell) ends it is unmounted and removed; keep_downloads
# keeps what apt downloaded into it.
new_root() {
    local release=$1
    ensure_packages debootstrap
    [ -s "$cache_dir/root-$release.tar" ] || make_pristine_root "$release"
    root_archives=$cache_dir/apt-$release
    mkdir -p "$root_archives"
    root=$(mktemp -d "${TMPDIR:-/tmp}/debian-$release.XXXXXX")
    root_mounts=()
    trap remove_root EXIT
    tar -C "$root" -xf "$cache_dir/root-$release.tar"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # dpkg in a root that lives only for this run need not wait for each file to reach the disk, as
    # in Debian's own container images: a quarter of each install's time.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
    mount_in_root proc proc -t proc
    mount_in_root tmpfs dev/shm -t tmpfs
    # Pseudo-terminals, as a terminal or script(1) opens them.
    mount_in_root devpts dev/pts -t devpts -o newinstance,ptmxmode=0666
    copy_debs "$root_archives" "$root/var/cache/apt/archives/"
}

# mount_in_root SOURCE DIR [MOUNT OPTIONS...]: mounts SOURCE on DIR of the root until it is removed.
mount_in_root() {
    mkdir -p "$root/$2"
    mount "${@:3}" "$1" "$root/$2"
    root_mounts+=("$root/$2")
}

# in_root COMMAND...: runs a command in the root, with a new machine's environment (and CI's word,
# the rooms that must run and the test presets' variant, when they are set) and no input.
in_root() {
    chroot "$root" /usr/bin/env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
        LANG=C.UTF-8 ${CI:+CI=$CI} DEBIAN_FRONTEND=noninteractive \
        ${BRESENHAM_MUST_RUN:+"BRESENHAM_MUST_RUN=$BRESENHAM_MUST_RUN"} \
        ${BRESENHAM_TEST_VARIANT:+"BRESENHAM_TEST_VARIANT=$BRESENHAM_TEST_VARIANT"} "$@" </dev/null
}

# share_compiler_cache: where CI shares its compiler cache with the legs (CCACHE_DIR naming it and
# CMAKE_CXX_COMPILER_LAUNCHER ccache, as .ci/run sets them for the legs that build for their
# tests), the root gets ccache from its release and that folder, mounted, and root_cache_env the
# variables its builds then need: the compilers' launcher, which CMake reads when it configures a
# new build, and the cache's folder. Elsewhere it does nothing and root_cache_env stays empty. The
# root's apt lists must be there. ccache hands out what the same compiler made of the same
# preprocessed source with the same options, so a root of one release builds what a new machine
# would, only sooner where another leg compiled it already.
root_cache_env=()
share_compiler_cache() {
    [ -n "${CCACHE_DIR:-}" ] && [ "${CMAKE_CXX_COMPILER_LAUNCHER:-}" = ccache ] || return 0
    mkdir -p "$CCACHE_DIR"
    mount_in_root "$CCACHE_DIR" var/cache/ccache --bind
    step "Installing ccache, CI's compiler cache" \
        in_root apt-get "${apt_wait[@]}" install -y --no-install-recommends ccache || return 1
    root_cache_env=(CCACHE_DIR=/var/cache/ccache CMAKE_C_COMPILER_LAUNCHER=ccache
        CMAKE_CXX_COMPILER_LAUNCHER=ccache)
}

# copy_tree DIR: the project's files as they are in this work tree (tracked and new, not ignored),
# into DIR, for a root.
copy_tree() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$1" -xf -
}

remove_root() {
    local i
    for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do umount "${root_mounts[i]}" 2>/dev/null || true; done
    if mount | grep -qF " $root/"; then
        echo "$0: $root still has mounts; left in place" >&2
    else
        rm -rf "$root"
    fi
}

# Hard links where the two folders share a file system, copies elsewhere; none replaced.
copy_debs() { cp -ln "$1"/*.deb "$2" 2>/dev/null || cp -n "$1"/*.deb "$2" 2>/dev/null || true; }
keep_downloads() { copy_debs "$root/var/cache/apt/archives" "$root_archives/"; }
