#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, which it makes on
# first use (one at a time, under a lock):
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# The prefix maps the dialog font "ＭＳ ゴシック" to IPAGothic, so that the
# dialog has its font under any locale.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers
mkdir -p "$(dirname "$prefix")"
{
  flock 9
  if [ ! -f "$prefix/.randomsong-ready" ]; then
    rm -rf "$prefix"
    LC_ALL=C.UTF-8 wineboot -i >/dev/null 2>&1
    LC_ALL=C.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic /f >/dev/null 2>&1
    wineserver -w  # the registry is written when the server ends
    touch "$prefix/.randomsong-ready"
  fi
  # Wine's own processes (services, explorer...) start with the first
  # program of a server and inherit its output, whose readers would then wait
  # for them to end. So the server is started here with none of that output,
  # kept 30 s after its last program, and its own processes started at once.
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
} 9>"$prefix.lock"
# Wine's arguments and file names go through the Unix locale's character set.
[ -n "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ] || export LC_ALL=C.UTF-8

# Once in a few thousand starts, with many programs starting at once on one
# server, Wine fails to start a program: exit status 1 and not a byte of
# output. None of the programs run here ends that way (songgen and the tests
# say why they fail), so such a start is tried once more.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
  if [ "$status" -eq 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$attempt" -eq 1 ]; then
    continue
  fi
  break
done
cat "$out"
cat "$err" >&2
exit "$status"
