#!/usr/bin/env bash
# Makes the Japanese locale that the Windows tests run Wine under, if missing.
set -euo pipefail
locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
  echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
fi
$sudo locale-gen
