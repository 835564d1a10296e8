#!/usr/bin/env bash
# Instructions per frame of scene W under callgrind: 60 frames of the scene after its
# warm-up, only the frames collected (MeasuredFrame), divided by 60; then the functions that
# cost most per frame, inclusive and exclusive.
#
#   tools/callgrind_frame.sh [bullets soldiers index]   scene W built in code (bench/scene_w.cpp),
#                                                       default 2000 200 1
#   tools/callgrind_frame.sh stress [index]             the shipped scene on the stress map
#                                                       (bench/stress_w.cpp), default 1
#
# index 1: rays use the physics service's ray index; 0: they walk Bullet's broadphase.
# Needs the release build (cmake --preset release && cmake --build --preset release) and
# valgrind. Callgrind's counts repeat from run to run, unlike times on a shared machine.
# SS_BENCH_DIR names another folder of the benchmark programs (a build kept from before a
# change, to compare).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bench_dir="${SS_BENCH_DIR:-$root/build/release/bench}"
frames=60
if [[ "${1:-}" == "stress" ]]; then
    bench="$bench_dir/bench_stress_w"
    index="${2:-1}"
    title="stress map W (shipped scene), ray index $index"
    filter="BM_StressW/index:$index/"
else
    bench="$bench_dir/bench_scene_w"
    bullets="${1:-2000}"
    soldiers="${2:-200}"
    index="${3:-1}"
    title="scene W: $bullets bullets, $soldiers soldiers, ray index $index"
    filter="BM_(SceneW|BulletSweep|SoldierSweep)/bullets:$bullets/soldiers:$soldiers/index:$index/"
fi
top="${TOP:-25}"

if [[ ! -x "$bench" ]]; then
    echo "callgrind_frame.sh: $bench is missing; build the release preset first" >&2
    exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Every entry the filter picks, held to exactly $frames frames.

SS_BENCH_FRAMES="$frames" valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*' \
    --callgrind-out-file="$out/callgrind.out" \
    "$bench" --benchmark_filter="$filter" >"$out/bench.txt" 2>"$out/valgrind.txt" || {
    echo "callgrind_frame.sh: the benchmark failed:" >&2
    cat "$out/bench.txt" "$out/valgrind.txt" >&2
    exit 1
}
# Sweep entries of the same sizes share one scene; each ran the frames.
entries="$(grep -c "/iterations:$frames " "$out/bench.txt" || true)"
if [[ "$entries" -lt 1 ]]; then
    echo "callgrind_frame.sh: no entry ran $frames frames for filter $filter:" >&2
    cat "$out/bench.txt" >&2
    exit 1
fi
frames=$((frames * entries))

collected="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/valgrind.txt" | tail -1)"
if [[ -z "$collected" ]]; then
    echo "callgrind_frame.sh: no count from callgrind:" >&2
    cat "$out/valgrind.txt" >&2
    exit 1
fi
echo "$title"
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
