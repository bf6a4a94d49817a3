#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

# The whole suite again under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; songgen under valgrind's memcheck; and a short
# fuzz run of the source extraction and of a whole generation.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
scripts/valgrind-songgen.sh
scripts/fuzz.sh 45

ctest --preset default
