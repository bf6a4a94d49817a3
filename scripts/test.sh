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
cmake --preset default
cmake --build --preset default

# The browser edition, built with Emscripten: its CP932 table against the
# digests of the desktop builds' converters, its songs, texts and refusals
# against those of the Linux songgen just built, and its sung WAV against
# songgen's.
cmake --preset web
cmake --build --preset web
timeout 120 node build-web/web/codec_check.js
timeout 300 node tests/web/engine_test.mjs build-web/site build/tools/songgen
timeout 300 node tests/web/singer_test.mjs build-web/site build/tools/songgen
# The page in Debian's headless Chromium, served under a sub-path: its songs
# against songgen's, the keyboard, offline use and the layout; playback and
# the score: the notes the player schedules and sounds, the score of all 12
# keys, the follow-along, widths, print and offline; the singer's worker.
npm ci --prefix tests/web --no-audit --no-fund
SITE=build-web/site SONGGEN=build/tools/songgen \
  timeout 600 node --test tests/web/songs.test.mjs tests/web/page.test.mjs tests/web/listen.test.mjs \
  tests/web/singer.test.mjs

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
