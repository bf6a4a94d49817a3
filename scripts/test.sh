#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build,
# the browser edition's engine in node, then the Windows build (cross-built
# with mingw-w64) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages.txt scripts/packages-test.txt scripts/packages-web.txt
scripts/fetch-voice.sh
command -v npm >/dev/null || scripts/install-deps.sh scripts/packages-npm.txt
scripts/setup-locale.sh
# The web build and tests run under whichever node comes first on PATH; a
# newcomer's Debian 12 has its own 18.20.
echo "node: $(command -v node) $(node --version)"
cmake --preset default
cmake --build --preset default

# The browser edition, built with Emscripten; the build holds its CP932
# table to the digests of the desktop builds' converters.
cmake --preset web
scripts/web-libs.sh
cmake --build --preset web
# The engine in node: its songs, texts and refusals against those of the
# Linux songgen just built; its singer's WAV against songgen's. The page in Debian's headless Chromium, served
# under a sub-path: its songs against songgen's, the keyboard, offline use
# and the layout; playback and the score: the notes the player schedules and
# sounds, the score of all 12 keys, the follow-along, widths, print and
# offline; how the site is delivered: one download of each file, the
# servers' headers, the icons; axe-core's audit, the borders' contrast and
# silent audio. Then in Chromium, Firefox ESR and WebKitGTK alike: songs,
# the score, the keys and offline, and 再生 playing with the tests' own
# sound server. The singer's worker in Chromium. Two files at a time at most.
scripts/npm-ci.sh tests/web
SITE=build-web/site SONGGEN=build/tools/songgen scripts/web-tests.sh

# The whole suite again under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; songgen under valgrind's memcheck; and a short
# fuzz run of each fuzz target (scripts/fuzz.sh names them).
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
scripts/valgrind-songgen.sh
scripts/fuzz.sh 45

# The default suite includes the Debian package's test, the Windows one the
# zip's; both packages are also made where a release makes them.
ctest --preset default
cmake --build --preset default --target package
# The Windows build compares its songgen.exe with the Linux build's songgen.
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
cmake --build --preset windows --target package
