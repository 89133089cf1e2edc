#!/usr/bin/env bash
# Configures BUILD_DIR for a profile-guided Release build: builds the
# plug-in and its test hosts, the sound path with counting code, trains them
# (tools/pgo-train.sh) and configures the tree again to use the counts, with
# link-time optimisation of the sound path (QXR_LTO).
# The caller then builds what it needs in the tree; the extra CMake
# arguments go to both configures.
#
#   tools/pgo-build.sh BUILD_DIR [CMAKE_ARG...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: pgo-build.sh BUILD_DIR [CMAKE_ARG...]}
shift
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" -DQXR_PGO=generate -DQXR_LTO=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target QuintarXR qxhost vst3-testhost
"$root/tools/pgo-train.sh" "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" -DQXR_PGO=use -DQXR_LTO=ON > /dev/null
