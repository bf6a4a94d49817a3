#!/usr/bin/env bash
# Runs songgen (default build) under valgrind's memcheck on a good source, one
# saved as UTF-8 with characters to leave out, a refused one, a source that is
# a FIFO, outputs that cannot be written, and a score and a UST written beside
# the song; any memory error, leaked block or file left open fails, and so
# does an unexpected exit status. The voice is checked on a file cut short
# through songgen, and sings one utterance through the same steps as songgen
# (tests/voice/sing_first_utterance), since the whole song would take minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
songgen="$(pwd)/build/tools/songgen"
sing_first_utterance="$(pwd)/build/tests/voice/sing_first_utterance"
voice="$(pwd)/build/tools/nitech_jp_atr503_m001.htsvoice"
example="$(pwd)/examples/source.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --track-fds=yes)

run() {  # run NAME EXPECTED-STATUS [OPTION...]: songgen in $work/NAME, already prepared
  local name=$1 expected=$2
  shift 2
  run_program "$name" "$expected" "$songgen" --tick 1000 "$@"
}

run_program() {  # run_program NAME EXPECTED-STATUS PROGRAM [ARGUMENT...], in $work/NAME
  local name=$1 expected=$2 status=0
  shift 2
  (cd "$work/$name" && "${memcheck[@]}" "$@" >/dev/null 2>"$work/$name.log") || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "valgrind $(basename "$1"), $name: exit status $status, expected $expected" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  # A descriptor still open at exit that songgen did not inherit is a leak.
  if ! awk '/Open file descriptor/ { getline next_line; if (next_line !~ /inherited from parent/) bad = 1 }
            END { exit bad }' "$work/$name.log"; then
    echo "valgrind $(basename "$1"), $name: a file was left open" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  echo "valgrind $(basename "$1"), $name: clean (exit status $status)"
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
mkdir "$work/voice-cut" && cp "$example" "$work/voice-cut/source.txt"
head -c 600000 "$voice" > "$work/voice-cut/cut.htsvoice"
run voice-cut 3 --wav song.wav --voice cut.htsvoice --ust song.ust
mkdir "$work/utterance" && cp "$example" "$work/utterance/source.txt"
run_program utterance 0 "$sing_first_utterance" "$voice"
