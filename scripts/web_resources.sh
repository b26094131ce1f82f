#!/usr/bin/env bash
# The browser's copy of the built-in resources (what the page downloads before it can start):
# the desktop's, less what the browser never reads, with pictures re-encoded smaller.
#   bash scripts/web_resources.sh SRC DST [FIRST]
#   SRC    the desktop build's resources (BUILD/content/resources), left as they are
#   DST    the copy: DST/first is preloaded, DST/rest is fetched once the app runs; only
#          files older than their source are made again
#   FIRST  the files (relative to SRC) the first screens read; without it all go in first
# Left out: the weeks' own files (the browser plays the week packs) and the content
# generator's list of what it made (manifest.txt, read by the content tests only).
# Pictures: a palette of up to 256 colours with alpha, kept only at a quality where the
# picture looks the same (pngquant's 90 at least) and only when smaller; else the original.
# Sounds: Opus (in Ogg), smaller than the desktop's Vorbis and WAV.
set -euo pipefail
SRC=${1:?usage: bash scripts/web_resources.sh SRC DST}
DST=${2:?usage: bash scripts/web_resources.sh SRC DST [FIRST]}
FIRST=${3:-}
[ -d "$SRC" ] || { echo "web resources: no $SRC" >&2; exit 1; }
command -v pngquant >/dev/null || { echo "web resources: pngquant is missing (scripts/web.sh installs it)" >&2; exit 1; }
SRC=$(cd "$SRC" && pwd)
mkdir -p "$DST"
DST=$(cd "$DST" && pwd)
# Made by another version of this recipe: everything again. Beside the copy, not in it
# (the whole folder is preloaded): DST.recipe, and DST.stamp, touched whenever the copy
# changed, which the browser app's link depends on (cmake/web.cmake).
recipe=$(sha256sum "$0" | cut -c1-16)
if [ "$(cat "$DST.recipe" 2>/dev/null)" != "$recipe" ]; then
  find "$DST" -mindepth 1 -delete
  echo "$recipe" >"$DST.recipe"
fi

list=$(cd "$SRC" && find . -path ./WeekPacks -prune -o -type f ! -name manifest.txt -print | sed 's|^\./||' | sort)
made=0
outs=""
while IFS= read -r f; do
  [ -n "$f" ] || continue
  name=$f
  part=first
  [ -z "$FIRST" ] || grep -qxF -- "$f" "$FIRST" || part=rest
  # A sound becomes KEY.ogg whatever it was (the loader takes .ogg first), unless the
  # desktop has both.
  case "$f" in *.wav) [ -e "$SRC/${f%.wav}.ogg" ] || name=${f%.wav}.ogg ;; esac
  outs+="$part/$name"$'\n'
  out=$DST/$part/$name
  [ "$out" -nt "$SRC/$f" ] && continue
  mkdir -p "$(dirname "$out")"
  rm -f "$out.tmp"
  case "$f" in
    *.png)
      # 98: not smaller, 99: not at that quality; either way the original is kept.
      pngquant --quality=90-100 --speed 1 --strip --skip-if-larger --output "$out.tmp" -- "$SRC/$f" 2>/dev/null ||
        { rm -f "$out.tmp"; cp "$SRC/$f" "$out.tmp"; } ;;
    *.ogg|*.wav)
      # Opus at 24 kbit/s, one channel: voices and short tunes, played through a tablet's
      # speaker. Bit-exact so that the same sound makes the same bytes.
      ffmpeg -nostdin -v error -y -i "$SRC/$f" -vn -map_metadata -1 -fflags +bitexact -flags:a +bitexact \
        -c:a libopus -b:a 24k -ac 1 -f ogg "$out.tmp"
      # Kept only where it saves (a renamed .wav always goes: its name changed).
      if [ "$name" = "$f" ] && [ "$(stat -c %s "$out.tmp")" -ge "$(stat -c %s "$SRC/$f")" ]; then
        cp "$SRC/$f" "$out.tmp"
      fi ;;
    *) cp "$SRC/$f" "$out.tmp" ;;
  esac
  mv -f "$out.tmp" "$out"
  made=$((made + 1))
done <<<"$list"
# Every key the desktop has is in the copy, under a name the loader takes.
while IFS= read -r name; do
  [ -z "$name" ] || [ -s "$DST/$name" ] || { echo "web resources: $name was not made" >&2; exit 1; }
done <<<"$outs"
# What the desktop no longer has goes from the copy too.
(cd "$DST" && find . -type f | sed 's|^\./||' | sort) | comm -13 <(printf '%s' "$outs" | sort) - |
  while IFS= read -r f; do rm -f "$DST/$f"; echo "$f"; done >"$DST.removed"
find "$DST" -mindepth 1 -type d -empty -delete
if [ "$made" -gt 0 ] || [ -s "$DST.removed" ] || [ ! -e "$DST.stamp" ]; then touch "$DST.stamp"; fi
rm -f "$DST.removed"
echo "web resources: $made file(s) made in $DST, $(du -sb "$DST" | cut -f1) bytes (desktop: $(du -sb --exclude=WeekPacks "$SRC" | cut -f1))"
