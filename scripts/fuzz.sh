#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang) and runs each for the
# given number of seconds (default 45) from the seed corpus. Fails on any
# crash, sanitizer report, leak, input slower than 5 s, or memory blow-up;
# the input that did it is kept under build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
scripts/fetch-voice.sh
cmake --preset fuzz
cmake --build --preset fuzz
root=$(pwd)
artifacts="$root/build-fuzz/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets as tests/fuzz/CMakeLists.txt names them.
for target in $(cat build-fuzz/tests/fuzz/targets.txt); do
  mkdir -p "$work/$target"
  # The voice check's seed is a voice; the singing one's edits of the real
  # voice; the others' a tick, a key and a source.
  corpus="$root/tests/fuzz/corpus"
  [ "$target" != fuzz_voice ] || corpus="$root/tests/fuzz/voice-corpus"
  [ "$target" != fuzz_sing ] || corpus="$root/tests/fuzz/sing-corpus"
  echo "== $target for ${seconds}s"
  # -close_fd_mask=2 hides the targets' own message box lines; libFuzzer and
  # the sanitizers still report on their own descriptor.
  timeout $((seconds + 120)) "build-fuzz/tests/fuzz/$target" \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=10008 \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$work/$target" "$corpus" 2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)' || {
    echo "$target failed; inputs kept in $artifacts" >&2
    exit 1
  }
done
