#!/usr/bin/env bash
# Installs the page's npm libraries, pinned by web/listen/package-lock.json,
# in the folder that the configured web build bundles them from (its
# RS_WEB_LIBS), so that the build itself fetches nothing and the source tree
# stays as it is. Run after `cmake --preset web`; does nothing when that
# folder already holds this lock file's libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
libs=$(sed -n 's/^RS_WEB_LIBS:PATH=//p' build-web/CMakeCache.txt)
[ -n "$libs" ] || { echo "web-libs.sh: no RS_WEB_LIBS in build-web/CMakeCache.txt (run cmake --preset web)" >&2; exit 1; }
scripts/npm-ci.sh web/listen "$libs"
