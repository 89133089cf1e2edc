#!/usr/bin/env bash
# Interleaved wall-clock runs in headless Ardour 7 (../shared/ardour beside the checkout): Ardour's own
# per-period average of each plug-in (get_stats), idle and with the 8-note chord held,
# at 16 and 256 frames, the entries one after the other in every repetition, Ardour
# pinned to the given cores. Lines: rep period notes label microseconds load.
# wall_table.py OUTFILE... gives the medians (of several runs together too).
# usage: ardour_wall.sh CORES REPS SECONDS OUTFILE ENTRY...   ENTRY = label:kind:path[:VAR=VALUE,...]
# (kind vst2|vst3|peer; the variables go into that entry's Ardour only, e.g. to switch a
# measuring build's paths: QXR_FAST_PATHS_OFF=0x4000).
# QXR_WALL_PERIODS (default "16 256") picks the periods.
set -u
# Headless Ardour and the peers on a machine that lacks them.
"$(dirname "$0")/../../tools/setup-deps.sh" --host-runs >&2 || exit 1
# The shared headless-Ardour kit beside the checkout, or QXR_ARDOUR_KIT.
sh=${QXR_ARDOUR_KIT:-$(cd "$(dirname "$0")/../../../shared/ardour" 2>/dev/null && pwd)}
cores=$1; reps=$2; secs=$3; outf=$4; shift 4
entries=("$@")
work=$(mktemp -d); export HOME="$work/home"
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export" "$work/out" "$HOME/.vst3"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>\n' > "$HOME/.config/ardour7/config"
cp "$sh/anchor_chord.lua" "$HOME/.config/ardour7/scripts/"; cp "$sh/anchor-f32.preset" "$HOME/.config/ardour7/export/"
ARDLIB=/usr/lib/ardour7
export LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp
: > "$outf"
for rep in $(seq 1 $reps); do
 for buf in ${QXR_WALL_PERIODS:-16 256}; do
  for v in 0 8; do
   for e in "${entries[@]}"; do
    label=${e%%:*}; rest=${e#*:}; kind=${rest%%:*}; path=${rest#*:}; vars=()
    case $path in *:*) IFS=, read -r -a vars <<< "${path#*:}"; path=${path%%:*};; esac
    # one folder per entry, so that the scan cache of one build does not serve another
    d="$work/$label"; n=QuintarXR; t=VST2
    if [ ! -d "$d" ]; then
      mkdir -p "$d/vst" "$d/home/.vst3"
      cp -r "$HOME/.config" "$d/home/"
      case $kind in
        vst2) cp "$path" "$d/vst/"; sleep 1.2; HOME="$d/home" "$ARDLIB/ardour-vst-scanner" -q -f "$d/vst/$(basename "$path")" >/dev/null 2>&1;;
        vst3) cp -r "$path" "$d/home/.vst3/"; sleep 1.2; HOME="$d/home" "$ARDLIB/ardour-vst3-scanner" -q -f "$d/home/.vst3/$(basename "$path")" >/dev/null 2>&1;;
        peer) HOME="$d/home" "$ARDLIB/ardour-vst-scanner" -q -f "$(dpkg -L amsynth | grep '_vst.so$')" "$(dpkg -L zynaddsubfx-vst | grep '/ZynAddSubFX.so$')" >/dev/null 2>&1;;
      esac
    fi
    case $kind in vst3) t=VST3;; peer) n=$path;; esac
    # luasession itself now and then dies of a heap fault in the export's
    # set-up, with the peers as with ours (glibc's "malloc assertion failure",
    # "munmap_chunk(): invalid pointer"): such a run is tried again, twice at
    # most, and FAIL stands only when all three die.
    avg=""
    for attempt in 1 2 3; do
      rm -rf "$d/sess"
      line=$(env "${vars[@]}" HOME="$d/home" LXVST_PATH="$d/vst:/usr/lib/vst" SYNTH="$n" PTYPE=$t VOICES=$v SECONDS=$secs OFF=$((secs+5)) BUF=$buf OUTDIR="$d" NAME=r SESS="$d/sess" \
        timeout 300 taskset -c "$cores" /usr/lib/ardour7/luasession "$sh/render.lua" 2>/dev/null | grep -E '^(VST|LV2)')
      avg=$(echo "$line" | sed -n 's/.*cycle: avg \([0-9.]*\) us.*/\1/p')
      [ -n "$avg" ] && break
    done
    echo "$rep $buf $v $label ${avg:-FAIL} load=$(cut -d' ' -f1 /proc/loadavg)" >> "$outf"
   done
  done
 done
done
rm -rf "$work"
