# SPDX-License-Identifier: Zlib
# Where the slow things made once are kept, for every later run: Debian roots and what apt
# downloaded into them, sysroots, SDL and GoogleTest built for other systems, npm's cache, Wine's
# prefix, and CI's compiler cache (ccache, .ci/run). Meant to be sourced.
cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/bresenham-line
