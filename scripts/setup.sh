# Shared by scripts/run and scripts/test: installs missing Debian packages and configures and
# builds the project in a build folder. Meant to be sourced.

# What the program needs to build, and what its tests need besides: GoogleTest; for the window
# tests an X server of their own (Xvfb with its keyboard maps), Xlib and XTest to look and to act,
# Mesa's software GL for SDL's GL renderers, and valgrind.
build_packages=(cmake make g++ libsdl2-dev)
test_packages=(libgtest-dev xvfb x11-xkb-utils xkb-data libx11-dev libxtst-dev libgl1-mesa-dri
    libegl-mesa0 valgrind)

# Warnings are errors in CI.
werror=OFF
[ -n "${CI:-}" ] && werror=ON

# Installs those of the named Debian packages that are missing; without apt, names them and stops.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "This system has no apt-get. Install these packages (or your system's equivalents):" >&2
        echo "  ${missing[*]}" >&2
        exit 1
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || {
            echo "Run as root, or install sudo, to install: ${missing[*]}" >&2
            exit 1
        }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build_in DIR [CMAKE OPTIONS...]: configures DIR with these options (quick once configured), then
# builds what changed.
build_in() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" -- --no-print-directory >/dev/null ||
        cmake --build "$dir" -- --no-print-directory
}
