#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in a working
# folder (out/) that holds the bundled example source, so that the first
# press of "生成" makes a song there. Without a display it makes one song
# with songgen instead and prints its lyrics.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/fetch-voice.sh
cmake --preset default
cmake --build --preset default
mkdir -p out
[ -f out/source.txt ] || cp examples/source.txt out/source.txt
cd out
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display to show the dialog on; making one song with songgen instead"
  ../build/tools/songgen
  echo "written: $(pwd)/tmp.txt and $(pwd)/random.mid"
  exit 0
fi
echo "randomsong works in $(pwd): it reads source.txt and writes tmp.txt and random.mid there"
exec ../build/shell/randomsong
