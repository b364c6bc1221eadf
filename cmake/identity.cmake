# SPDX-License-Identifier: Zlib
# The project's identity, written here alone: CMakeLists.txt's project() and the files made at
# build time take it from here (the AppStream metainfo, named by the id; the web page; the Windows
# version information through project()'s fields), and the files that cannot be made because their
# tools read them as they lie in the tree are checked against it by tests/install/identity.cmake:
# debian/control, debian/copyright, debian/changelog (its newest entry), the desktop entry and the
# metainfo's newest release. Shell scripts read a value with scripts/identity.sh. One set() a line,
# its value quoted.
#
# PLACEHOLDERS. The project has no public home yet. The id, the developer's id, the homepage and
# the maintainers' address below are placeholders on the reserved .example domain, which no one can
# register, so that none of them points at someone else's: nothing answers there and no mail sent
# there arrives. A packager who publishes the program sets these four to a real home and a
# reachable address (the id is that home's domain reversed, as AppStream asks, and names the
# installed metainfo file) and BRESENHAM_PLACEHOLDER to "OFF", then runs the install room's tests,
# which say which other file still holds the old value.
set(BRESENHAM_PLACEHOLDER "ON")
set(BRESENHAM_ID "example.c_seed_a16a9f55.bresenham_line")
set(BRESENHAM_DEVELOPER_ID "example.c_seed_a16a9f55")
set(BRESENHAM_HOMEPAGE "https://c-seed-a16a9f55.example/bresenham-line/")
set(BRESENHAM_MAINTAINER_EMAIL "maintainers@users.noreply.c-seed-a16a9f55.example")

# The name of the program, its package and its files; the name people see; who makes it.
set(BRESENHAM_PACKAGE "bresenham-line")
set(BRESENHAM_NAME "Bresenham Line")
set(BRESENHAM_SUMMARY "Show a short white line drawn into a software frame buffer")
set(BRESENHAM_MAINTAINER "bresenham-line maintainers")

# This release: its version and the day it was made (which also dates every file in the
# downloads' archives).
set(BRESENHAM_VERSION "1.0")
set(BRESENHAM_RELEASE_DATE "2026-12-22")
