#!/usr/bin/env bash
# Builds the browser edition and serves it on http://localhost:PORT (8000
# unless given), installing what is missing first. build-web/site/ is the
# whole site: any static host can serve it, at any path (the README says
# how to send its .br and .gz copies and its ETags, as this server does).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
scripts/install-deps.sh scripts/packages.txt scripts/packages-web.txt
command -v npm >/dev/null || scripts/install-deps.sh scripts/packages-npm.txt
scripts/fetch-voice.sh
cmake --preset web
scripts/web-libs.sh
cmake --build --preset web
# The program's title, as the build wrote it into the site's manifest.
title=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["name"])' \
        build-web/site/manifest.webmanifest)
echo "$title: http://localhost:$port/ (Ctrl+C stops the server)"
exec python3 scripts/serve-site.py --port "$port" build-web/site
