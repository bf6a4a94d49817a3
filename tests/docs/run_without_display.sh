#!/usr/bin/env bash
# scripts/run.sh as a newcomer without a display meets it: it makes one song
# in the folder given, from the bundled example it copies there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/scripts/run.sh" "$work/song")
cmp "$root/examples/source.txt" "$work/song/source.txt"
[ -s "$work/song/tmp.txt" ] && [ -s "$work/song/random.mid" ]
grep -q "written: $work/song/tmp.txt and $work/song/random.mid" <<<"$out"
echo "scripts/run.sh made a song in $work/song"
