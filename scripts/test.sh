#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build,
# then the Windows build (cross-built with mingw-w64) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages.txt scripts/packages-test.txt
scripts/setup-locale.sh
cmake --preset default
cmake --build --preset default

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
