#!/usr/bin/env bash
# Instruction counts of one plug-in's process calls inside headless Ardour 7
# (../shared/ardour beside the checkout): callgrind collects Ardour's VSTPlugin or
# VST3Plugin::connect_and_run only; the chord is held for the whole export.
# --cache adds the cache simulation (L1 32 KiB, last level 512 KiB, 8-way; --ll SIZE,WAYS
# sets the last level, e.g. 1048576,8 for a 1 MiB L2 per core).
# Per period while rolling: callgrind_calls.py OUT 'Route::roll\(' gives the
# roll's inclusive count; divide by the plug-in's calls (half the roll calls).
# usage: ardour_callgrind.sh (--ours SO | --vst3 BUNDLE | --peer NAME) --buf N --voices V --seconds S --out FILE [--cache [--ll SIZE,WAYS]]
set -u
# Headless Ardour and the peers on a machine that lacks them.
"$(dirname "$0")/../../tools/setup-deps.sh" --host-runs >&2 || exit 1
# The shared headless-Ardour kit beside the checkout, or QXR_ARDOUR_KIT.
sh=${QXR_ARDOUR_KIT:-$(cd "$(dirname "$0")/../../../shared/ardour" 2>/dev/null && pwd)}
ours=""; vst3=""; peer=""; voices=8; secs=3; buf=16; out=callgrind.out; cache=""; ll=524288,8
while [ $# -gt 0 ]; do case "$1" in
  --ours) ours=$(realpath "$2"); shift 2;; --vst3) vst3=$(realpath "$2"); shift 2;; --peer) peer=$2; shift 2;;
  --voices) voices=$2; shift 2;; --seconds) secs=$2; shift 2;; --buf) buf=$2; shift 2;; --out) out=$2; shift 2;; --cache) cache=yes; shift;; --ll) ll=$2; shift 2;;
  *) echo "unknown $1"; exit 2;; esac; done
[ -n "$cache" ] && cache="--cache-sim=yes --I1=32768,8,64 --D1=32768,8,64 --LL=$ll,64"
work=$(mktemp -d); export HOME="$work/home"
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export" "$work/out"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>\n' > "$HOME/.config/ardour7/config"
cp "$sh/anchor_chord.lua" "$HOME/.config/ardour7/scripts/"; cp "$sh/anchor-f32.preset" "$HOME/.config/ardour7/export/"
ARDLIB=$(dirname "$(dpkg -L ardour | grep '/ardour-vst-scanner$')")
n=""; t=VST2; fn='ARDOUR::VSTPlugin::connect_and_run*'
if [ -n "$ours" ]; then
  mkdir -p "$work/vst"; cp "$ours" "$work/vst/"; d="$(dirname "$ours")/QuintarXR.data"; [ -d "$d" ] && cp -r "$d" "$work/vst/"
  sleep 1.2
  LD_LIBRARY_PATH=$ARDLIB "$ARDLIB/ardour-vst-scanner" -q -f "$work/vst/$(basename "$ours")" > "$work/scan.log" 2>&1
  export LXVST_PATH="$work/vst:/usr/lib/vst"; n=QuintarXR
elif [ -n "$vst3" ]; then
  mkdir -p "$HOME/.vst3"; cp -r "$vst3" "$HOME/.vst3/"; sleep 1.2
  LD_LIBRARY_PATH=$ARDLIB "$ARDLIB/ardour-vst3-scanner" -q -f "$HOME/.vst3/$(basename "$vst3")" > "$work/scan3.log" 2>&1
  n=QuintarXR; t=VST3; fn='ARDOUR::VST3Plugin::connect_and_run*'
else
  LD_LIBRARY_PATH=$ARDLIB "$ARDLIB/ardour-vst-scanner" -q -f "$(dpkg -L amsynth | grep '_vst.so$')" "$(dpkg -L zynaddsubfx-vst | grep '/ZynAddSubFX.so$')" >/dev/null 2>&1
  n=$peer
fi
SYNTH="$n" PTYPE=$t VOICES=$voices SECONDS=$secs OFF=$((secs+5)) BUF=$buf OUTDIR="$work/out" NAME=r SESS="$work/sess" \
  LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp \
  valgrind --tool=callgrind --toggle-collect="$fn" --callgrind-out-file="$out" --dump-instr=no $cache \
  /usr/lib/ardour7/luasession "$sh/render.lua" > "$work/lua.log" 2> "$work/vg.log"
grep -E '^(VST|LV2)' "$work/lua.log"
python3 "$(dirname "$0")/callgrind_calls.py" "$out" 'Route::roll\(' '^ARDOUR::VST3?Plugin::connect_and_run' 'processClassReplacing|Processor::process\('
rm -rf "$work"
