#!/usr/bin/env bash
# The training run of a profile-guided build (a tree configured with
# -DQXR_PGO=generate, its plug-in and test hosts built): plays the plug-in
# through its VST2 face in host periods of 16 to 512 samples, at rest and
# with one, eight and sixteen notes, with the transport standing and
# playing, and through its VST3 face, in a home folder of its own. The
# counts land beside the tree's objects; earlier counts are removed first,
# so that a training run counts only itself.
#
#   tools/pgo-train.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: pgo-train.sh BUILD_DIR}" && pwd)
find "$build" -name '*.gcda' -delete
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
wav="$home/train.wav"
for block in 16 64 256 512; do
    for notes in "" 60 48,52,55,60,64,67,71,74 36,40,43,48,52,55,60,64,67,71,74,76,79,83,86,88; do
        for play in "" --play; do
            "$build/tools/qxhost" render "$build/QuintarXR.so" --out "$wav" --notes "$notes" \
                --seconds 2 --block "$block" $play 2>/dev/null
        done
    done
done
"$build/tools/vst3-testhost/vst3-testhost" --render "$wav" "$build/QuintarXR.vst3" >/dev/null 2>&1
