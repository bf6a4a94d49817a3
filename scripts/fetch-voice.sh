#!/usr/bin/env bash
# Fetches what songgen sings with, from Debian by package name, into one
# folder outside the source tree: the C sources of the HTS Engine API and the
# .htsvoice of the voice, each pinned by version and SHA-256. apt works there
# on a sources file, lists and cache of that folder's own (the system's
# mirror and key, with contrib and deb-src added), so the system's own apt
# sources stay as they are. Nothing fetched here is part of the project.
#
#   scripts/fetch-voice.sh           fetch (again only what is missing)
#   scripts/fetch-voice.sh --where   print the folder, for CMake
set -euo pipefail

# The one place that names the folder; RANDOMSONG_VOICE_DIR overrides it.
dest=${RANDOMSONG_VOICE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/randomsong-voice}
if [ "${1:-}" = --where ]; then
  echo "$dest"
  exit 0
fi

engine_version=1.10-6
engine_dir=htsengine-1.10
engine_files=(
  "744ee263dff0b834cb1fb72e0f2dd2fcd4b73bb2b71cef4f854afeb14f96c4ef  htsengine_1.10-6.dsc"
  "e2132be5860d8fb4a460be766454cfd7c3e21cf67b509c48e1804feab14968f7  htsengine_1.10.orig.tar.gz"
  "419eef1c4bd45ebcebd6a000527ec5cae72fd916ef56a0b9523333559892e11e  htsengine_1.10-6.debian.tar.xz"
)
voice_version=1.05-7
voice_deb=hts-voice-nitech-jp-atr503-m001_1.05-7_all.deb
voice_sha256=b93783792cc0cf0eeeed0df43ff710c6eb16170f0fa2ab55f39cae49b398e328
voice_member=./usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice
voice_file=nitech_jp_atr503_m001.htsvoice

mkdir -p "$dest"
cd "$dest"
# One run at a time in the folder: a second waits, then finds it ready.
exec 9>.lock
flock 9
# The patches below are part of the stamp: a change to them fetches again.
stamp="engine $engine_version, voice $voice_version, patches 2"
if [ -f ready ] && [ "$(cat ready)" = "$stamp" ] && [ -f "$voice_file" ] && [ -d "$engine_dir/lib" ]; then
  exit 0
fi
rm -f ready

# The system's main mirror and key, from the first stanza of its .sources
# files that is not the security archive's.
mirror_field() {  # mirror_field NAME: the first value of NAME in that stanza
  awk -v name="$1" 'BEGIN { RS = ""; FS = "\n" }
    $0 !~ /security/ { for (i = 1; i <= NF; i++) if ($i ~ "^" name ":") {
      sub("^" name ":[ \t]*", "", $i); split($i, word, /[ \t]+/); print word[1]; exit } }' \
    /etc/apt/sources.list.d/*.sources
}
# A system with the older one-line /etc/apt/sources.list instead: its first
# "deb" line that is not the security archive's, and Debian's archive key
# where the line names none.
list_field() {  # list_field uri|suite|key
  awk -v want="$1" '$1 == "deb" && $0 !~ /security/ {
      key = ""; n = 2
      if ($2 ~ /^\[/) { while ($n !~ /\]$/) { if ($n ~ /signed-by=/) key = $n; n++ }
                         if ($n ~ /signed-by=/) key = $n; n++ }
      sub(/.*signed-by=/, "", key); sub(/\]$/, "", key)
      if (key == "") key = "/usr/share/keyrings/debian-archive-keyring.gpg"
      print (want == "uri" ? $n : want == "suite" ? $(n + 1) : key); exit }' \
    /etc/apt/sources.list
}
if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
  uri=$(mirror_field URIs)
  suite=$(mirror_field Suites)
  key=$(mirror_field Signed-By)
elif [ -f /etc/apt/sources.list ]; then
  uri=$(list_field uri)
  suite=$(list_field suite)
  key=$(list_field key)
fi
if [ -z "$uri" ] || [ -z "$suite" ] || [ -z "$key" ]; then
  echo "fetch-voice: no Debian mirror in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list" >&2
  exit 1
fi
mkdir -p apt/sources.list.d apt/lists/partial apt/cache/archives/partial
cat > apt/sources.list.d/voice.sources <<EOF
Types: deb deb-src
URIs: $uri
Suites: $suite
Components: main contrib
Signed-By: $key
EOF
apt_options=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$dest/apt/sources.list.d"
             -o "Dir::State::Lists=$dest/apt/lists" -o "Dir::Cache=$dest/apt/cache"
             -qq)
# As root, apt would hand the downloads to its _apt user, who may not write here.
[ "$(id -u)" -ne 0 ] || apt_options+=(-o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update

rm -rf download "$engine_dir"
mkdir download
(cd download &&
  apt-get "${apt_options[@]}" source --download-only "htsengine=$engine_version" &&
  apt-get "${apt_options[@]}" download "hts-voice-nitech-jp-atr503-m001=$voice_version")
printf '%s\n' "${engine_files[@]}" "$voice_sha256  $voice_deb" | (cd download && sha256sum --check --quiet)

(cd download && dpkg-source --no-check -x "${engine_files[0]##* }" "../$engine_dir" >/dev/null)
# Emscripten's C library has no fpos_t.__pos: the position comes from ftell
# in every build, so that all of them compile the same sources.
sed -i 's/return (size_t) pos\.__pos;/return (size_t) ftell((FILE *) fp->pointer);/' "$engine_dir/lib/HTS_misc.c"
# The engine's messages go to the caller's HTS_error (voice/singer.cpp,
# which keeps them silent), not to standard error.
sed -i 's/^void HTS_error(int error, const char \*message, \.\.\.)$/static void HTS_error_printed(int error, const char *message, ...)/' \
  "$engine_dir/lib/HTS_misc.c"
# The voice comes from the bytes that voice/voice_file checked, which the
# caller's HTS_fopen_from_fn hands the engine (voice/singer), not from a
# second open of the file.
sed -i 's/^HTS_File \*HTS_fopen_from_fn(const char \*name, const char \*opt)$/static HTS_File *HTS_fopen_from_fn_unused(const char *name, const char *opt)/' \
  "$engine_dir/lib/HTS_misc.c"
# HTS_calloc multiplied unchecked and filled the memory before testing it
# for null: an overflow now asks for nothing, and a failure is never written.
sed -i -e 's/^   size_t n = num \* size;$/   size_t n = size != 0 \&\& num > (size_t) -1 \/ size ? 0 : num * size;/' \
  -e 's/^   memset(mem, 0, n);$/   if (mem != NULL) memset(mem, 0, n);/' "$engine_dir/lib/HTS_misc.c"
grep -q 'ftell((FILE \*) fp->pointer)' "$engine_dir/lib/HTS_misc.c"
grep -q '^static void HTS_error_printed' "$engine_dir/lib/HTS_misc.c"
grep -q '^static HTS_File \*HTS_fopen_from_fn_unused' "$engine_dir/lib/HTS_misc.c"
grep -q 'num > (size_t) -1 / size ? 0' "$engine_dir/lib/HTS_misc.c"
grep -q '^   if (mem != NULL) memset(mem, 0, n);$' "$engine_dir/lib/HTS_misc.c"

dpkg-deb --fsys-tarfile "download/$voice_deb" | tar -xO "$voice_member" > "$voice_file.new"
mv "$voice_file.new" "$voice_file"
echo "$stamp" > ready
echo "fetch-voice: the engine's sources and the voice are in $dest"
