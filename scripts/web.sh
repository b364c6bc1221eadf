# SPDX-License-Identifier: Zlib
# The web build: emscripten and SDL2 for the web, built once from Debian's source of the SDL2 this
# machine has and kept in the cache folder; the project's web build (the web preset); and the
# browser tests' npm packages. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/sdl.sh"

# The web build: emscripten, with dpkg-dev for SDL's source and node to serve the page; its tests
# also need Chromium, Firefox ESR and npm, and its benchmark Chromium and npm.
web_packages=(cmake make libsdl2-dev dpkg-dev emscripten nodejs)
web_test_packages=(chromium firefox-esr npm)

# prepare_web: makes emscripten usable and builds SDL2 for the web once, from Debian's source of
# the SDL2 this machine has, kept in the cache by SDL and emscripten version; sets web_sdl_dir to
# its CMake package folder. Configuring SDL takes minutes, since each of its checks is an emcc link.
prepare_web() {
    # emscripten's JavaScript tools need Debian's acorn, where a node from elsewhere may not look.
    if ! node -e 'require("acorn")' >/dev/null 2>&1; then
        export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    fi
    local sdl_version emscripten_version prefix
    sdl_version=$(sdl2_source_version)
    emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
    prefix=$cache_dir/sdl2-emscripten-$emscripten_version-$sdl_version
    web_sdl_dir=$prefix/lib/cmake/SDL2
    # The emscripten sysroot has SDL 1 headers on its default path and a CMake package for SDL 2
    # that means emscripten's network ports: the build uses this one by its folder alone. Each of
    # the configuration's checks is an emcc link, so it takes minutes.
    # The web folder carries SDL's licence and the notices it asks to keep, kept with it.
    sdl_notices_kept "$prefix" || build_sdl_for "the web (emscripten $emscripten_version)" \
        "$prefix" emcmake cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON
}

# build_web PRESET [CMAKE OPTIONS...]: configures and builds the web build of PRESET (web, or
# release-web without the tests) after prepare_web, and installs the folder a static host serves
# into its build folder's folder/; sets web_dir to that build folder.
build_web() {
    local preset=$1
    shift
    build_in "$preset" -DSDL2_DIR="$web_sdl_dir" "$@"
    web_dir=$build_dir
    rm -rf "$web_dir/folder"
    cmake --install "$web_dir" --prefix "$PWD/$web_dir/folder" >/dev/null
}

# The browser tests' npm packages, as tests/browser/package-lock.json locks them: from npm's cache
# in the cache folder alone when it has them all, else from the registry into that cache.
install_browser_packages() {
    local options=(--no-audit --no-fund --loglevel=error --cache "$cache_dir/npm")
    (cd tests/browser &&
        { npm ci --offline "${options[@]}" 2>/dev/null || npm ci "${options[@]}"; })
}
