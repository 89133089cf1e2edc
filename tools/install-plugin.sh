#!/usr/bin/env bash
# Installs the built plug-in for the user: the VST2 library ~/.vst/QuintarXR.so
# with its data folder ~/.vst/QuintarXR.data (with its "Data" folder, which
# marks it as the product's data folder, the skin's image folder
# "Data/Images" that the editor reads, and the editor's fallback font
# "Fonts/Vera.ttf", Debian's DejaVu Sans, and the content of
# content/QuintarXR.data: the factory bank in "Presets/QuintarXR/MIDI
# Programs" and the patch library's tag definition and NKS map in
# "Data/Scripts"), the VST3 bundle ~/.vst3/QuintarXR.vst3, and the user's
# DataPath setting, through which the bundle finds the same data folder (an
# existing setting is kept). An installed content file that differs from the
# new one is kept beside it with ".bak" added.
#
#   tools/install-plugin.sh BUILD_DIR
#
# A build folder without the library or the bundle installs nothing: an
# earlier install stays as it was (exit 2, as for bad usage).
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: install-plugin.sh BUILD_DIR" >&2
    exit 2
fi
build=$1
for built in "$build/QuintarXR.so" "$build/QuintarXR.vst3/Contents"; do
    if [ ! -e "$built" ]; then
        echo "install-plugin.sh: $build holds no built plug-in ($built is missing); nothing was installed" >&2
        exit 2
    fi
done
target="$HOME/.vst"
mkdir -p "$target/QuintarXR.data/Data/Images" "$target/QuintarXR.data/Fonts"
install -m 644 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$target/QuintarXR.data/Fonts/Vera.ttf"
install -m 755 "$build/QuintarXR.so" "$target/QuintarXR.so.tmp"
mv -f "$target/QuintarXR.so.tmp" "$target/QuintarXR.so"
echo "Installed $target/QuintarXR.so"
content="$(cd "$(dirname "$0")/.." && pwd)/content/QuintarXR.data"
(cd "$content" && find . -type f) | while IFS= read -r file; do
    from="$content/$file"
    to="$target/QuintarXR.data/$file"
    mkdir -p "$(dirname "$to")"
    if [ -e "$to" ] && ! cmp -s "$from" "$to"; then
        mv -f "$to" "$to.bak"
    fi
    install -m 644 "$from" "$to.tmp"
    mv -f "$to.tmp" "$to"
done
echo "Installed the factory bank into $target/QuintarXR.data"
# A fresh copy replaces the installed bundle as a whole, once it is whole:
# a copy that fails leaves the installed bundle in place.
mkdir -p "$HOME/.vst3"
fresh="$HOME/.vst3/QuintarXR.vst3.tmp$$"
trap 'rm -rf "$fresh"' EXIT
rm -rf "$fresh"
cp -R "$build/QuintarXR.vst3" "$fresh"
rm -rf "$HOME/.vst3/QuintarXR.vst3"
mv "$fresh" "$HOME/.vst3/QuintarXR.vst3"
echo "Installed $HOME/.vst3/QuintarXR.vst3"
config="${XDG_CONFIG_HOME:-$HOME/.config}/VEXO/QuintarXR"
if [ ! -s "$config/DataPath" ]; then
    mkdir -p "$config"
    printf '%s\n' "$target/QuintarXR.data" > "$config/DataPath.tmp"
    mv -f "$config/DataPath.tmp" "$config/DataPath"
    echo "Set $config/DataPath to $target/QuintarXR.data"
fi
