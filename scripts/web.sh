#!/usr/bin/env bash
# Builds the browser edition and serves it on http://localhost:PORT (8000
# unless given), installing what is missing first. build-web/site/ is the
# whole site: any static host can serve it, at any path.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
scripts/install-deps.sh scripts/packages.txt scripts/packages-web.txt
scripts/fetch-voice.sh
cmake --preset web
cmake --build --preset web
echo "ホロミナ2.0: http://localhost:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
