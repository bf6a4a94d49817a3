#!/usr/bin/env bash
# Installs what is missing, builds, and makes a song from the bundled example
# in a working folder (out/), printing its lyrics.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
mkdir -p out
[ -f out/source.txt ] || cp examples/source.txt out/source.txt
cd out
../build/tools/songgen
echo "written: $(pwd)/tmp.txt and $(pwd)/random.mid"
