#!/usr/bin/env bash
# Installs the Debian packages the build needs; runs apt-get update only when
# something is missing, so a prepared machine is left alone.
#   tools/setup-deps.sh              what the build and the tests need
#   tools/setup-deps.sh --host-runs  also headless Ardour, the two peer
#                                    instruments and valgrind, for the
#                                    measurements in bench/ardour (too large a
#                                    download for every CI run)
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev zlib1g-dev libpng-dev libfreetype-dev libagg-dev
  libboost-dev libboost-filesystem-dev libboost-thread-dev
  libboost-date-time-dev libboost-system-dev
  libfmt-dev nlohmann-json3-dev libmsgpack-cxx-dev libgig-dev libzip-dev
  libutf8proc-dev libutfcpp-dev libkissfft-dev libhwy-dev libx11-dev libxext-dev libxrandr-dev libxtst-dev xvfb x11-utils
  fonts-dejavu-core
  # what the conformance test pluginval needs at run time besides the above
  libasound2 libjpeg62-turbo
  python3 clang-format clang-tidy binutils
  # the fuzz targets' smoke runs: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
)
case "${1:-}" in
  "") ;;
  --host-runs) packages+=(ardour amsynth zynaddsubfx-vst valgrind) ;;
  *) echo "usage: setup-deps.sh [--host-runs]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
