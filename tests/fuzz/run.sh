#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build tree, each for a number of seconds,
# one after the other. Each target starts from its seeds in corpus/<name>
# (read only) and keeps what it finds in the build tree, where crash
# artifacts go as well; the tree's seed folders are never written.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS [JOBS] [NAME...]
#
# NAME is a target without its "fuzz_" prefix (all when none is given);
# JOBS > 1 runs that many fuzzing processes per target (libFuzzer's fork
# mode). Exits non-zero when a target failed to run or found a fault.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-1}
shift $(($# < 3 ? $# : 3))
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(input_decoder engine paths fenrox_input printer save)

status=0
for name in "${names[@]}"; do
    work=$build/fuzz-work/$name
    mkdir -p "$work/corpus" "$work/artifacts"
    args=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1
          -artifact_prefix="$work/artifacts/")
    [ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
    # Long enough for the inputs that matter: a page of keys, a text that
    # crosses the block sizes, a file over several read blocks.
    case $name in
    engine) args+=(-max_len=16384) ;;
    printer) args+=(-max_len=20000) ;;
    save) args+=(-max_len=8192) ;;
    *) args+=(-max_len=4096) ;;
    esac
    [ "$jobs" -gt 1 ] && args+=(-fork="$jobs")
    start=$(date +%s)
    if (cd "$work" && "$build/fuzz/fuzz_$name" "${args[@]}" "$work/corpus" "$here/corpus/$name") \
        >"$work/log" 2>&1; then
        runs=$(grep -o 'number_of_executed_units: [0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || true)
        echo "fuzz $name: clean, ${runs:-?} runs in $(($(date +%s) - start)) s"
    else
        echo "fuzz $name: FAILED (log $work/log, inputs in $work/artifacts)" >&2
        grep -m1 -E 'check failed|ERROR:|SUMMARY' "$work/log" >&2 || tail -5 "$work/log" >&2
        status=1
    fi
done
exit $status
