#!/usr/bin/env bash
# Runs songgen (default build) under valgrind's memcheck on a good source, one
# saved as UTF-8 with characters to leave out, a refused one, a source that is
# a FIFO, outputs that cannot be written, and a score and a UST written beside
# the song; any memory error, leaked block or file left open fails, and so
# does an unexpected exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
songgen="$(pwd)/build/tools/songgen"
example="$(pwd)/examples/source.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --track-fds=yes)

run() {  # run NAME EXPECTED-STATUS [OPTION...]: songgen in $work/NAME, already prepared
  local name=$1 expected=$2 status=0
  shift 2
  (cd "$work/$name" && "${memcheck[@]}" "$songgen" --tick 1000 "$@" >/dev/null 2>"$work/$name.log") || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "valgrind songgen, $name: exit status $status, expected $expected" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  # A descriptor still open at exit that songgen did not inherit is a leak.
  if ! awk '/Open file descriptor/ { getline next_line; if (next_line !~ /inherited from parent/) bad = 1 }
            END { exit bad }' "$work/$name.log"; then
    echo "valgrind songgen, $name: a file was left open" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  echo "valgrind songgen, $name: clean (exit status $status)"
}

mkdir "$work/good" && cp "$example" "$work/good/source.txt"
run good 0 --musicxml song.musicxml --ust song.ust
mkdir "$work/again" && cp "$example" "$work/again/source.txt" && cp "$work"/good/{tmp.txt,random.mid} "$work/again/"
run again 0
mkdir "$work/utf8" && printf 'さくら\nｶﾞ 〜\360\237\230\200\nはれ' > "$work/utf8/source.txt"
run utf8 0
mkdir "$work/missing"
run missing 1
mkdir "$work/fifo" && mkfifo "$work/fifo/source.txt"
run fifo 1
mkdir -p "$work/blocked/random.mid" && cp "$example" "$work/blocked/source.txt"
run blocked 3
mkdir -p "$work/score-blocked/song.musicxml" && cp "$example" "$work/score-blocked/source.txt"
run score-blocked 3 --musicxml song.musicxml --ust -
