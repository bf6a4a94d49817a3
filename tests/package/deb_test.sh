#!/usr/bin/env bash
# Makes the Debian package as a release does, has lintian judge it, installs
# it into a scratch root with dpkg and makes the example song with the
# installed songgen, which must write what the build's songgen writes:
#   deb_test.sh CPACK CPACK_CONFIG WORK_DIR BUILD_SONGGEN
set -euo pipefail
cpack=$1 config=$2 work=$3 build_songgen=$4
failures=0

check() {  # what, expected, got
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$config" -B "$work" >/dev/null
deb=$(ls "$work"/randomsong_*_amd64.deb)
echo "package: $(basename "$deb")"

# lintian's whole verdict is shown; only errors fail the test.
status=0
lintian --pedantic --display-info "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
check "lintian ran (status 0 or 1)" yes "$([ "$status" -le 1 ] && echo yes || echo no)"
check "lintian errors" 0 "$(grep -c '^E: ' "$work/lintian.txt" || true)"

depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-ipafont-gothic libgtk-3-0 libc6; do
  check "depends on $package" yes "$([[ ", $depends" == *", $package"* ]] && echo yes || echo no)"
done
# A program with packed relative relocations starts only with glibc 2.36's loader.
if readelf -V "$build_songgen" | grep -q GLIBC_ABI_DT_RELR; then
  check "depends on libc6 (>= 2.36)" yes \
    "$([[ ", $depends" == *", libc6 (>= 2.36)"* ]] && echo yes || echo no)"
fi

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --admindir="$root/var/lib/dpkg" --log=/dev/null --force-depends \
  --force-not-root --force-script-chrootless -i "$deb" >"$work/dpkg.txt" 2>&1 ||
  { cat "$work/dpkg.txt"; exit 1; }
share=$root/usr/share
for path in usr/bin/randomsong usr/bin/songgen usr/share/applications/randomsong.desktop \
            usr/share/icons/hicolor/48x48/apps/randomsong.png \
            usr/share/icons/hicolor/scalable/apps/randomsong.svg \
            usr/share/doc/randomsong/copyright usr/share/doc/randomsong/changelog.gz \
            usr/share/man/man1/songgen.1.gz usr/share/man/man1/randomsong.1.gz \
            usr/share/randomsong/nitech_jp_atr503_m001.htsvoice; do
  check "installed $path" yes "$([ -f "$root/$path" ] && echo yes || echo no)"
done
check "the copyright file grants the MIT licence" "Files: * / License: Expat" \
  "$(grep -A2 '^Files: \*' "$share/doc/randomsong/copyright" | grep -o '^License: Expat' |
     sed 's|^|Files: * / |')"
check "the copyright file names the engine and the voice" "BSD-3-clause CC-BY-3.0" \
  "$(grep -o '^License: \(BSD-3-clause\|CC-BY-3.0\)$' "$share/doc/randomsong/copyright" |
     sed 's/^License: //' | sort | tr '\n' ' ' | sed 's/ $//')"
check "installed programs are stripped" "" \
  "$(file "$root/usr/bin/randomsong" "$root/usr/bin/songgen" | grep -v ', stripped' || true)"

# The installed example through the installed songgen, which sings with the
# installed voice, and the build's one.
for who in installed build; do
  mkdir -p "$work/$who"
  cp "$share/doc/randomsong/examples/source.txt" "$work/$who/source.txt"
done
status=0
(cd "$work/installed" && "$root/usr/bin/songgen" --tick 1000 --key 0 --wav song.wav >lyrics.out) || status=$?
check "installed songgen's exit status" 0 "$status"
(cd "$work/build" && "$build_songgen" --tick 1000 --key 0 --wav song.wav >lyrics.out)
for f in tmp.txt random.mid song.wav lyrics.out; do
  check "$f as the build's songgen writes it" yes \
    "$(cmp -s "$work/installed/$f" "$work/build/$f" && echo yes || echo no)"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
