#!/usr/bin/env bash
# Measures the two ways to play the quiz's clips in a browser, in headless Chromium:
#  - element: the browser's own decoder, a <video> per clip, pictures copied through a 2D
#    canvas (what the app ships);
#  - wasm: the desktop's FFmpeg decoder path compiled to WebAssembly (a minimal FFmpeg from
#    Debian's source package: H.264, AAC, the MP4 demuxer, swscale, swresample; no threads,
#    no assembly), decoding and converting every frame on the page's main thread.
# On the sample clips (640x360) and a 1080p clip made from one with the ffmpeg command line.
#
#   bash bench/web/video_decoders.sh            (after scripts/web.sh --build-only)
#
# FFmpeg for the browser is built once into $BUILD_DIR/deps/ffmpeg-wasm.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD_DIR=$(cd "${BUILD_DIR:-build/web}" && pwd)
DESKTOP_BUILD_DIR=${DESKTOP_BUILD_DIR:-build/release}
PORT=${PORT:-8102}
JOBS=${JOBS:-4}
OUT=$BUILD_DIR/bench-video
FF=$BUILD_DIR/deps/ffmpeg-wasm
APT=$BUILD_DIR/apt
SRC=$BUILD_DIR/deps-src
export NODE_PATH=/usr/share/nodejs
mkdir -p "$OUT" "$SRC"

NODE_DIR=${NODE_DIR:-${BRIVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brivo}/node}
[ -d "$NODE_DIR/node_modules/puppeteer-core" ] || { echo "bench: run scripts/web.sh --deps-only once (puppeteer-core)" >&2; exit 1; }
CLIPS=$DESKTOP_BUILD_DIR/content/resources
[ -f "$CLIPS/WeekPacks/07/Memory/pergunta.mp4" ] || { echo "bench: no sample content in $DESKTOP_BUILD_DIR (scripts/web.sh builds it)" >&2; exit 1; }

# --- Debian's FFmpeg source, through a private apt folder with deb-src lines (as scripts/web.sh)
APT_OPTS=(-o "Dir::Etc::sourcelist=$APT/sources.list" -o "Dir::Etc::sourceparts=$APT/sources.list.d"
          -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")
if [ ! -f "$FF/.done" ]; then
  dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "ffmpeg-[0-9]*" | head -1)
  if [ -z "$dir" ]; then
    if [ ! -f "$APT/updated" ]; then
      mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/sources.list.d"
      : >"$APT/sources.list"; : >"$APT/sources.list.d/debian-src.sources"
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN{RS="";ORS="\n\n"} /debian/ && !/debian-security/ {gsub(/Types: deb/,"Types: deb-src"); print}' \
          "$f" >>"$APT/sources.list.d/debian-src.sources"
      done
      [ -f /etc/apt/sources.list ] && { grep -E '^deb .*debian' /etc/apt/sources.list | grep -v security \
        | sed 's/^deb /deb-src /' >>"$APT/sources.list" || true; }
      apt-get "${APT_OPTS[@]}" update -qq
      touch "$APT/updated"
    fi
    echo "bench: fetching Debian's source package ffmpeg"
    (cd "$SRC" && apt-get "${APT_OPTS[@]}" source -qq ffmpeg)
    dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "ffmpeg-[0-9]*" | head -1)
  fi
  echo "bench: building a minimal FFmpeg for the browser (log: $BUILD_DIR/deps-ffmpeg-wasm.log)"
  rm -rf "$BUILD_DIR/deps-build/ffmpeg-wasm"; mkdir -p "$BUILD_DIR/deps-build/ffmpeg-wasm"
  ( cd "$BUILD_DIR/deps-build/ffmpeg-wasm" &&
    emconfigure "$dir/configure" --prefix="$FF" --target-os=none --arch=x86_32 --enable-cross-compile \
      --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=emnm \
      --disable-everything --disable-programs --disable-doc --disable-network --disable-autodetect \
      --disable-asm --disable-x86asm --disable-inline-asm --disable-pthreads --disable-w32threads \
      --disable-os2threads --disable-runtime-cpudetect --disable-debug --disable-avdevice \
      --disable-avfilter --disable-postproc --enable-static --disable-shared \
      --enable-avcodec --enable-avformat --enable-swscale --enable-swresample \
      --enable-decoder=h264,aac --enable-parser=h264,aac --enable-demuxer=mov \
      --extra-cflags="-O3" &&
    emmake make -j "$JOBS" && emmake make install ) >"$BUILD_DIR/deps-ffmpeg-wasm.log" 2>&1 \
    || { tail -30 "$BUILD_DIR/deps-ffmpeg-wasm.log"; echo "bench: FFmpeg failed" >&2; exit 1; }
  touch "$FF/.done"
fi

# --- The clips: two samples, and the question made 1080p with the ffmpeg command line
cp "$CLIPS/WeekPacks/07/Memory/pergunta.mp4" "$OUT/sample.mp4"
cp "$CLIPS/WeekSelection/congratulations.mp4" "$OUT/congratulations.mp4"
if [ ! -f "$OUT/hd.mp4" ]; then
  ffmpeg -v error -y -i "$OUT/sample.mp4" -vf scale=1920:1080:flags=bicubic -c:v libx264 -profile:v high \
    -pix_fmt yuv420p -preset medium -crf 20 -c:a copy -movflags +faststart "$OUT/hd.mp4"
fi

# --- The desktop's decoding path for the browser, against that FFmpeg
echo "bench: building the WebAssembly decoder"
em++ -std=c++20 -O3 -fexceptions -I src -I "$FF/include" -o "$OUT/ffmpeg_decode.js" bench/web/ffmpeg_decode.cpp \
  src/backends/ffmpeg/av_input.cpp src/backends/ffmpeg/stream_decoder.cpp src/backends/ffmpeg/frame_converter.cpp \
  src/backends/ffmpeg/audio_resampler.cpp src/backends/ffmpeg/video_source.cpp \
  "$FF/lib/libavformat.a" "$FF/lib/libavcodec.a" "$FF/lib/libswscale.a" "$FF/lib/libswresample.a" "$FF/lib/libavutil.a" \
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sEXPORTED_FUNCTIONS=_brivo_bench_decode,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=HEAPU8,HEAPF64 -sENVIRONMENT=web
cp bench/web/video_bench.html "$OUT/index.html"

# --- Download sizes (gzip -9, as a server would send them)
gz() { gzip -9 -c "$1" | wc -c | awk '{printf "%.2f MB", $1 / 1048576}'; }
APP_WASM=$BUILD_DIR/app/site/brivo.wasm
echo "bench: download: FFmpeg decoder wasm $(du -b "$OUT/ffmpeg_decode.wasm" | awk '{printf "%.2f MB", $1 / 1048576}') ($(gz "$OUT/ffmpeg_decode.wasm") compressed)"
[ -f "$APP_WASM" ] && echo "bench: download: the app's wasm $(du -b "$APP_WASM" | awk '{printf "%.2f MB", $1 / 1048576}') ($(gz "$APP_WASM") compressed)"

# --- Both decoders in headless Chromium
python3 - "$OUT" "$PORT" <<'PY' &
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".mp4": "video/mp4"}
    def log_message(self, *a): pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), functools.partial(Handler, directory=sys.argv[1])).serve_forever()
PY
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
sleep 0.5
NODE_PATH=$NODE_DIR/node_modules node bench/web/video_bench.cjs "http://127.0.0.1:$PORT/" "$OUT/results.json" \
  sample.mp4 congratulations.mp4 hd.mp4
echo "bench: figures in $OUT/results.json"
