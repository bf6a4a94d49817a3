#!/usr/bin/env bash
# Installs the npm packages that FOLDER's package-lock.json pins, into
# INTO (FOLDER itself unless given), with `npm ci`; does nothing when INTO
# already holds this lock file's packages, so that a second run with the
# same lock file fetches nothing.
#
#   scripts/npm-ci.sh FOLDER [INTO]
set -euo pipefail
from=$1
into=${2:-$1}
stamp="$into/node_modules/.randomsong-lock"
if cmp -s "$from/package-lock.json" "$stamp"; then
  exit 0
fi
mkdir -p "$into"
[ "$into" = "$from" ] || cp "$from/package.json" "$from/package-lock.json" "$into/"
npm ci --no-audit --no-fund --prefix "$into"
cp "$from/package-lock.json" "$stamp"
