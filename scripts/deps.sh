#!/usr/bin/env bash
# Installs the Debian packages the build, the content generator and the tests need.
# Only missing packages are installed; prints what it does.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config python3
  # engine backends
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpugixml-dev libzip-dev libcurl4-openssl-dev libsodium-dev libssl-dev nlohmann-json3-dev libcli11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth openssl
  # trying the TCP client tool by hand against a listening nc
  netcat-openbsd
  # the reference web server for the site and the packs (tests run it on loopback), and
  # the brotli tool that precompresses what it serves
  nginx libnginx-mod-http-brotli-static libnginx-mod-http-brotli-filter brotli
  # sample content: font, narration, sounds, clips, pictures
  fonts-comic-neue espeak-ng sox libsox-fmt-all ffmpeg librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#PACKAGES[@]} Debian packages are present"
  exit 0
fi

echo "deps: installing ${#missing[@]} missing Debian packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "deps: done"
