#!/bin/sh
# Runs one fuzz target for a while, niced, on a work corpus grown from the
# kept seeds; each output line is stamped with the seconds since the start.
#   fuzz/run.sh <target> [seconds]    (from the top folder, after building)
# Findings land in build-fuzz/runs/<target>-crash-*, -timeout-*, -oom-*.
set -eu
target=$1
seconds=${2:-600}
top=$(cd "$(dirname "$0")/.." && pwd)
runs="$top/build-fuzz/runs"
work="$runs/$target-corpus"
mkdir -p "$work"
cp -n "$top/fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
dict=""
[ -f "$top/fuzz/$target.dict" ] && dict="-dict=$top/fuzz/$target.dict"
start=$(date +%s)
nice -n 10 "$top/build-fuzz/fuzz/fuzz_$target" $dict -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 -artifact_prefix="$runs/$target-" "$work" 2>&1 |
    while IFS= read -r line; do printf '%5d %s\n' $(( $(date +%s) - start )) "$line"; done
