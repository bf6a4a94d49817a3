#!/usr/bin/env bash
# songgen.exe under Wine against the worked example: key Ｃ, tick count 1000.
# Its files must equal the example's expected files byte for byte, and, when
# a Linux songgen is at hand, that program's files, score, UST, sung WAV and printed
# lyrics too.
#   songgen_compare.sh WINE_RUN PREFIX SONGGEN_EXE FIXTURES [LINUX_SONGGEN]
set -euo pipefail
run=$1 prefix=$2 exe=$3 fixtures=$4 linux=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

generate() {  # folder, program...
  local folder=$1
  shift
  mkdir -p "$folder"
  cp "$fixtures/example-source.txt" "$folder/source.txt"
  (cd "$folder" && "$@" --tick 1000 --key 0 --musicxml song.musicxml --ust song.ust --wav song.wav >lyrics.out)
}

same() {  # what, expected, got
  if cmp -s "$2" "$3"; then
    echo "same: $1"
  else
    echo "FAIL: $1 differs ($2, $3)"
    cmp "$2" "$3" || true
    status=1
  fi
}

generate "$work/windows" "$run" "$prefix" "$exe"
same "tmp.txt, expected" "$fixtures/example-c-1000.txt" "$work/windows/tmp.txt"
same "random.mid, expected" "$fixtures/example-c-1000.mid" "$work/windows/random.mid"
if [ -n "$linux" ] && [ -x "$linux" ]; then
  generate "$work/linux" "$linux"
  for f in tmp.txt random.mid song.musicxml song.ust song.wav lyrics.out; do
    same "$f, Linux build" "$work/linux/$f" "$work/windows/$f"
  done
else
  echo "no Linux songgen at '$linux': compared with the expected files only"
fi
exit $status
