#!/usr/bin/env bash
# randomsong.exe under Wine on a virtual display, used as a user would use
# it: under a Japanese locale (code page 932) and under C.UTF-8 (code page
# 1252), where the labels must read the same. Screenshots go to ARTIFACTS.
# Runs inside an X display, e.g. under xvfb-run:
#   e2e.sh WINE_RUN PREFIX RANDOMSONG_EXE DLGPROBE_EXE SOURCE ARTIFACTS
set -euo pipefail
run=$1 prefix=$2 exe=$3 probe_exe=$4 source=$5 artifacts=$6
helpers=$(cd "$(dirname "$0")" && pwd)
dialog='ホロミナ2.0'
refusal='source.txt読み込み失敗'
start_scale='57 60 62 64 67 69 72 74 '
down_scale='59 61 63 66 68 71 73 75 '
failures=0

probe() { "$run" "$prefix" "$probe_exe" "$@"; }

check() {  # what, expected, got
  if [ "$2" == "$3" ]; then
    echo "ok: $session: $1"
  else
    echo "FAIL: $session: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

# The text of control $1 once it reads $2, or its last text after 10 s:
# a posted click is handled when the dialog gets to it.
label_becomes() {
  local text
  for _ in $(seq 100); do
    text=$(probe text "$dialog" "$1")
    [ "$text" == "$2" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
}

# The text of control $1 once it no longer reads $2.
label_leaves() {
  local text
  for _ in $(seq 100); do
    text=$(probe text "$dialog" "$1")
    [ "$text" != "$2" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
}

start_program() {
  (cd "$work" && exec "$run" "$prefix" "$exe") &
  app=$!
  probe wait "$dialog" 30000
}

# Waits for the program to end; $1 says how it was closed.
check_exit() {
  local code=0
  wait "$app" || code=$?
  check "exit code after $1" 0 "$code"
}

screenshot() {
  import -window root "$artifacts/$session-$1.png"
}

check_start() {
  check "key label at start" "Ｃ" "$(probe text "$dialog" 1000)"
  check "scale label at start" "$start_scale" "$(probe text "$dialog" 1004)"
  check "result box at start" "結果出力" "$(probe text "$dialog" 1010)"
  check "focus at start on -" 1002 "$(probe focus "$dialog")"
  check_visual_style
}

# The manifest's dependency on the version 6 common controls makes the
# buttons of their versioned class, drawn in the system's visual style. The
# DPI awareness is only shown: Wine makes every process per-monitor aware.
check_visual_style() {
  local id name
  for id in 1002 1003 1009; do
    name=$(probe classname "$dialog" "$id")
    check "button $id of the version 6 controls ($name)" yes \
      "$([[ $name == 6.0.*\!Button ]] && echo yes || echo no)"
  done
  echo "dialog DPI awareness and DPI: $(probe dpi "$dialog")"
}

# "-" and "+" pressed with BM_CLICK.
step_keys_by_click() {
  probe click "$dialog" 1002
  check "key after -" "Ｂ" "$(label_becomes 1000 "Ｂ")"
  check "scale after -" "$down_scale" "$(probe text "$dialog" 1004)"
  probe click "$dialog" 1009
  check "key after +" "Ｃ" "$(label_becomes 1000 "Ｃ")"
  check "scale after +" "$start_scale" "$(probe text "$dialog" 1004)"
}

# "-" and "+" pressed from the keyboard of the X display: space presses the
# focused "-", two tabs reach "+" past "生成".
step_keys_by_keyboard() {
  local window
  window=$(xdotool search --name "^$dialog\$" | head -n 1)
  check "X window named after the caption" yes "$([ -n "$window" ] && echo yes || echo no)"
  xdotool windowfocus --sync "$window" key space
  check "key after space on -" "Ｂ" "$(label_becomes 1000 "Ｂ")"
  check "scale after space on -" "$down_scale" "$(probe text "$dialog" 1004)"
  xdotool key Tab Tab space
  check "key after space on +" "Ｃ" "$(label_becomes 1000 "Ｃ")"
  check "scale after space on +" "$start_scale" "$(probe text "$dialog" 1004)"
}

# "生成" with no source.txt: the refusal box, and nothing else changes.
generate_refused() {
  local shown_before
  shown_before=$(probe text "$dialog" 1010)
  probe click "$dialog" 1003
  check "refusal box shown" yes "$(probe wait "$refusal" 10000 2>&1 && echo yes || echo no)"
  [ "${1:-}" == screenshot ] && screenshot refusal
  check "result box kept with the box open" "$shown_before" "$(probe text "$dialog" 1010)"
  probe click "$refusal" 1  # OK
  check "refusal box closed by OK" yes "$(probe gone "$refusal" 10000 2>&1 && echo yes || echo no)"
  check "result box kept" "$shown_before" "$(probe text "$dialog" 1010)"
}

generate_song() {
  cp "$source" "$work/source.txt"
  probe click "$dialog" 1003
  label_leaves 1010 "結果出力" >"$work/shown.txt"
  if /usr/bin/python3 "$helpers/check_song.py" "$work" "$work/shown.txt"; then
    check "song written and shown" yes yes
  else
    check "song written and shown" yes no
  fi
  screenshot dialog
}

session_checks() {  # keys: click or keyboard
  check_start
  "step_keys_by_$1"
  generate_refused screenshot
  check "no tmp.txt after a refusal" no "$([ -e "$work/tmp.txt" ] && echo yes || echo no)"
  check "no random.mid after a refusal" no "$([ -e "$work/random.mid" ] && echo yes || echo no)"
  generate_song
  rm "$work/source.txt"
  cp "$work/tmp.txt" "$work/tmp.before"
  cp "$work/random.mid" "$work/random.before"
  generate_refused
  check "tmp.txt kept after a refusal" yes "$(cmp -s "$work/tmp.txt" "$work/tmp.before" && echo yes || echo no)"
  check "random.mid kept after a refusal" yes "$(cmp -s "$work/random.mid" "$work/random.before" && echo yes || echo no)"
}

run_session() {  # name, locale, keys, closer
  session=$1
  export LC_ALL=$2
  work=$artifacts/$session
  rm -rf "$work"
  mkdir -p "$work"
  start_program
  session_checks "$3"
  "$4"
}

close_by_xdotool_escape() {
  xdotool windowfocus --sync "$(xdotool search --name "^$dialog\$" | head -n 1)" key Escape
  check_exit "Escape from the X keyboard"
}

close_by_posted_escape() {
  probe key "$dialog" 27  # VK_ESCAPE
  check_exit "Escape"
}

close_by_close_box() {
  probe close "$dialog"
  check_exit "the close box"
}

mkdir -p "$artifacts"
run_session ja ja_JP.UTF-8 keyboard close_by_xdotool_escape
run_session c C.UTF-8 click close_by_posted_escape

session=close-box
work=$artifacts/$session
mkdir -p "$work"
start_program
close_by_close_box

WINEPREFIX=$prefix wineserver -k || true
echo "screenshots: $artifacts/*.png"
if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
