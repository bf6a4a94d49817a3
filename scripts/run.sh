#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in a working
# folder (out/, or the one given) that holds the bundled example source, so
# that the first press of "生成" makes a song there. Without a display it
# makes one song with songgen instead and prints its lyrics.
#
#   scripts/run.sh [FOLDER]
set -euo pipefail
# A folder given is taken from where the script was started.
folder=$(realpath -m "${1:-$(dirname "$0")/../out}")
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/fetch-voice.sh
cmake --preset default
cmake --build --preset default
mkdir -p "$folder"
[ -f "$folder/source.txt" ] || cp examples/source.txt "$folder/source.txt"
cd "$folder"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display to show the dialog on; making one song with songgen instead"
  "$root/build/tools/songgen"
  echo "written: $(pwd)/tmp.txt and $(pwd)/random.mid"
  exit 0
fi
echo "randomsong works in $(pwd): it reads source.txt and writes tmp.txt and random.mid there"
exec "$root/build/shell/randomsong"
