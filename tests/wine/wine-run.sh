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
} 9>"$prefix.lock"
exec wine "$@"
