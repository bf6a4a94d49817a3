#!/usr/bin/env bash
# Runs the browser edition's tests (tests/web/*.test.mjs, or the files
# named) in two lanes, a file at a time in each: at most two browsers' files
# at once on any machine, however many cores node sees, and under node 18,
# whose test runner has no --test-concurrency. Each file is bounded by
# timeout(1); the run fails when any file fails.
#   SITE=build-web/site SONGGEN=build/tools/songgen scripts/web-tests.sh [FILES...]
set -uo pipefail
cd "$(dirname "$0")/.."
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tests/web/*.test.mjs)

# Runs its files one after the other; fails when any failed.
lane() {
  local failed=0
  for file in "$@"; do
    echo "== $file"
    timeout 900 node --test "$file" || { echo "== FAILED: $file"; failed=1; }
  done
  return $failed
}

first=() second=()
for i in "${!files[@]}"; do
  if (( i % 2 == 0 )); then first+=("${files[$i]}"); else second+=("${files[$i]}"); fi
done
lane "${first[@]}" & one=$!
status=0
if [ ${#second[@]} -gt 0 ]; then
  lane "${second[@]}" || status=1
fi
wait "$one" || status=1
exit $status
