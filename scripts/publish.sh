#!/usr/bin/env bash
# Lays out in DIR what a static host or CDN serves: the browser site, the week packs with
# their signatures and the signed pack index. deploy/nginx/ is the reference server for it.
#   bash scripts/publish.sh DIR
#   SITE               the built site (default build/web/app/site; none: packs only)
#   DESKTOP_BUILD_DIR  the build whose packs, signing key and brivo-pack are used
#                      (default build/release)
#   PACK_KEY           the secret key that signs the index (default its pack-keys/dev.secret)
# Publishing again into the same DIR updates it in place: a week whose pack changed gets
# the next version in the index; files of the previous build stay for pages still open.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${1:?usage: bash scripts/publish.sh DIR}
SITE=${SITE-build/web/app/site}
DESKTOP_BUILD_DIR=${DESKTOP_BUILD_DIR:-build/release}
PACKS=$DESKTOP_BUILD_DIR/content/server/Android
PACK_KEY=${PACK_KEY:-$DESKTOP_BUILD_DIR/pack-keys/dev.secret}
PACK_TOOL=$DESKTOP_BUILD_DIR/tools/pack_builder/brivo-pack
for need in "$PACKS" "$PACK_KEY" "$PACK_TOOL"; do
  [ -e "$need" ] || { echo "publish: no $need (build $DESKTOP_BUILD_DIR first)" >&2; exit 1; }
done
mkdir -p "$DIR/Android"

# --- The site: the big files named by a hash of their bytes, so that browsers may keep them
# for good; the start script is told those names and the service worker lists them.
if [ -n "$SITE" ]; then
  [ -f "$SITE/brivo.wasm" ] || { echo "publish: no site in $SITE (bash scripts/web.sh --build-only)" >&2; exit 1; }
  (cd "$SITE" && find . -path ./Android -prune -o -type f ! -name sw.js ! -name '*.br' ! -name '*.gz' -print) |
    while read -r f; do
      mkdir -p "$DIR/$(dirname "$f")"
      cp -p "$SITE/$f" "$DIR/$f"
    done
  map=""
  for f in brivo.js brivo.wasm brivo.data resources.js resources.data; do
    [ -f "$SITE/$f" ] || [ "${f%%.*}" = brivo ] || continue  # a build with no later resources
    hash=$(sha256sum "$SITE/$f" | cut -c1-16)
    named=${f%.*}.$hash.${f##*.}
    mv -f "$DIR/$f" "$DIR/$named"
    map+="${map:+, }\"$f\": \"$named\""
  done
  sed -i "s|{/\*@FILES@\*/}|{$map}|" "$DIR/boot.js"
  grep -q "\"brivo.js\": \"brivo\." "$DIR/boot.js" || { echo "publish: boot.js has no file list to fill" >&2; exit 1; }
  cmake -DSITE="$DIR" -DIN=src/backends/browser/site/sw.js -P src/backends/browser/site/stamp_worker.cmake
  # Precompressed copies for nginx's brotli_static / gzip_static, kept only where they save.
  find "$DIR" -path "$DIR/Android" -prune -o -type f \
      \( -name '*.js' -o -name '*.css' -o -name '*.html' -o -name '*.webmanifest' -o -name '*.wasm' \
         -o -name '*.data' -o -name '*.svg' \) -print |
    while read -r f; do
      [ "$f.br" -nt "$f" ] && [ "$f.gz" -nt "$f" ] && continue
      brotli -f -q 9 -o "$f.br" "$f"
      gzip -9 -n -c "$f" >"$f.gz"
      size=$(stat -c %s "$f")
      for c in "$f.br" "$f.gz"; do
        [ $(( $(stat -c %s "$c") * 100 )) -lt $(( size * 95 )) ] || rm -f "$c"
      done
    done
fi

# --- The packs and their signatures (mtimes kept: the ETag of an unchanged pack stays),
# then the index over them.
for p in "$PACKS"/[0-9][0-9]; do
  n=$(basename "$p")
  cmp -s "$p" "$DIR/Android/$n" && cmp -s "$p.sig" "$DIR/Android/$n.sig" && continue
  cp -p "$p.sig" "$DIR/Android/$n.sig.new" && cp -p "$p" "$DIR/Android/$n.new"
  # The pack before its signature: a client between the two refuses the pair and retries.
  mv -f "$DIR/Android/$n.new" "$DIR/Android/$n"
  mv -f "$DIR/Android/$n.sig.new" "$DIR/Android/$n.sig"
done
"$PACK_TOOL" index "$PACK_KEY" "$DIR/Android" | tail -1
echo "publish: $DIR is ready to serve (deploy/nginx/brivo.conf)"
