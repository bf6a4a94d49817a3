#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build,
# then the Windows build (cross-built with mingw-w64) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/setup-locale.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
# The Windows build compares its songgen.exe with the Linux build's songgen.
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
