#!/usr/bin/env bash
# Remakes the README's pictures, docs/images/dialog.png and page.png: the
# GTK dialog on a virtual display after one press of 「生成」 on the bundled
# example, and the page in headless Chromium after the same. Run by hand
# when the dialog or the page changes; no test compares them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages.txt scripts/packages-test.txt scripts/packages-web.txt
command -v npm >/dev/null || scripts/install-deps.sh scripts/packages-npm.txt
scripts/fetch-voice.sh
cmake --preset default
cmake --build --preset default
cmake --preset web
scripts/web-libs.sh
cmake --build --preset web
scripts/npm-ci.sh tests/web
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
  /usr/bin/python3 scripts/picture_dialog.py build/shell/randomsong docs/images/dialog.png
node scripts/picture_page.mjs build-web/site docs/images/page.png
echo "written: docs/images/dialog.png and docs/images/page.png"
