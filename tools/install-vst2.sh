#!/usr/bin/env bash
# Installs the built plug-in for the user and renders a short chord with the
# test host: ~/.vst/QuintarXR.so, its data folder ~/.vst/QuintarXR.data (with
# its "Data" folder, which marks it as the product's data folder, and the
# editor's fallback font "Fonts/Vera.ttf", Debian's DejaVu Sans) and demo.wav
# in the current folder.
#
#   tools/install-vst2.sh BUILD_DIR [DEMO_WAV]
set -euo pipefail
build=${1:?usage: install-vst2.sh BUILD_DIR [DEMO_WAV]}
demo=${2:-demo.wav}
target="$HOME/.vst"
mkdir -p "$target/QuintarXR.data/Data" "$target/QuintarXR.data/Fonts"
install -m 644 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$target/QuintarXR.data/Fonts/Vera.ttf"
install -m 755 "$build/QuintarXR.so" "$target/QuintarXR.so.tmp"
mv -f "$target/QuintarXR.so.tmp" "$target/QuintarXR.so"
"$build/tools/qxhost" render "$target/QuintarXR.so" --out "$demo" \
    --notes 60,64,67 --velocity 100 --seconds 3 --rate 48000 --block 512 2>/dev/null
echo "Installed $target/QuintarXR.so and rendered $demo"
