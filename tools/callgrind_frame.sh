#!/usr/bin/env bash
# Instructions per frame of scene W (bench/scene_w.cpp) under callgrind: 60 frames of the
# scene after its warm-up, only the frames collected (MeasuredFrame), divided by 60; then
# the functions that cost most, inclusive, per frame.
#
#   tools/callgrind_frame.sh [bullets soldiers index]   (default: 2000 200 1)
#
# index 1: rays use the physics service's ray index; 0: they walk Bullet's broadphase.
# Needs the release build (cmake --preset release && cmake --build --preset release) and
# valgrind. Callgrind's counts repeat from run to run, unlike times on a shared machine.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bench="$root/build/release/bench/bench_scene_w"
bullets="${1:-2000}"
soldiers="${2:-200}"
index="${3:-1}"
frames=60
top="${TOP:-25}"

if [[ ! -x "$bench" ]]; then
    echo "callgrind_frame.sh: $bench is missing; build the release preset first" >&2
    exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The fixed-frame benchmark runs scene W; other sizes run as a one-frame-at-a-time sweep
# entry limited to the same number of frames.
if [[ "$bullets/$soldiers/$index" == "2000/200/1" ]]; then
    filter="BM_SceneW/60frames"
    extra=()
else
    filter="BM_(SceneW|BulletSweep|SoldierSweep)/bullets:$bullets/soldiers:$soldiers/index:$index\$"
    extra=(--benchmark_min_time="${frames}x")
fi

valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*' \
    --callgrind-out-file="$out/callgrind.out" \
    "$bench" --benchmark_filter="$filter" "${extra[@]}" >"$out/bench.txt" 2>"$out/valgrind.txt"

collected="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/valgrind.txt" | tail -1)"
if [[ -z "$collected" ]]; then
    echo "callgrind_frame.sh: no count from callgrind:" >&2
    cat "$out/valgrind.txt" >&2
    exit 1
fi
echo "scene W: $bullets bullets, $soldiers soldiers, ray index $index"
echo "instructions per frame: $((collected / frames))"
echo
# Rows above the frame (main, the benchmark library, the frame itself) are left out.
costs() {
    callgrind_annotate --inclusive="$1" --threshold=100 "$out/callgrind.out" 2>/dev/null |
        awk -v frames="$frames" -v top="$top" '
            /^-+$/ { rule++; next }
            rule >= 3 && $1 ~ /^[0-9,]+$/ && shown < top {
                count = $1; gsub(",", "", count)
                name = $0; sub(/^ *[0-9,]+ +(\([^)]*\) +)?/, "", name); sub(/ \[[^]]*\]$/, "", name)
                if (name ~ /PROGRAM TOTALS|libc_start|below main|benchmark::|\?\?\?:0x|\?\?\?:main$|MeasuredFrame|BM_SceneW/) next
                sub(/^\?\?\?:/, "", name)
                if (length(name) > 100) name = substr(name, 1, 97) "..."
                printf "%12d  %s\n", count / frames, name
                shown++
            }'
}
echo "top costs per frame, inclusive (the function and what it calls):"
costs yes
echo
echo "top costs per frame, exclusive (the function's own instructions):"
costs no
