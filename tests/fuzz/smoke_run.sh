#!/usr/bin/env bash
# One fuzz target's smoke run: a few seconds of fuzzing that starts from its
# seed corpus (when the folder exists; from an empty input otherwise). New
# inputs and any crash go to a scratch folder of the build tree, never into
# the seeds. Fails when the target finds a fault or cannot run, and when a
# run that ended well leaves anything in its temporary folder (TMPDIR).
#
#   smoke_run.sh FUZZER SEED_FOLDER SCRATCH_FOLDER SECONDS
set -euo pipefail
fuzzer=$(realpath "$1") seeds=$(realpath -m "$2") scratch=$(realpath -m "$3") seconds=$4
rm -rf "$scratch"
mkdir -p "$scratch/corpus" "$scratch/tmp"
export TMPDIR="$scratch/tmp"
args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1
      -artifact_prefix="$scratch/" "$scratch/corpus")
if [ -d "$seeds" ]; then
    args+=("$seeds")
fi
cd "$scratch"
"$fuzzer" "${args[@]}"
left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1)
if [ -n "$left" ]; then
    echo "the run left in its temporary folder:" >&2
    echo "$left" >&2
    exit 1
fi
