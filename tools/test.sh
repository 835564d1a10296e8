#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in these stages:
#   release  gcc release build: every test, and the benchmarks are built
#   asan     gcc AddressSanitizer + UBSan build: every test
#   clang    Debian's clang, warnings as errors: every test but the app ones gcc runs
#   tsan     ThreadSanitizer build of the programs that start threads, and their tests
#   format   every tracked C++ file matches .clang-format (tools/format_check.sh)
# Every stage runs even when an earlier one failed; the summary lists each with its time,
# and the exit code is 1 when any failed.
#   tools/test.sh                  every stage
#   tools/test.sh release format   those stages only (also: debug)
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh || exit 1

stages=("$@")
if ((${#stages[@]} == 0)); then stages=(release asan clang tsan format); fi
jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null &&
    cmake --build --preset "${preset}" -j "${jobs}" &&
    echo "== ${preset}: tests" &&
    ctest --preset "${preset}" -j "${jobs}"
}

summary=()
failed=0
for stage in "${stages[@]}"; do
  start=${SECONDS}
  case ${stage} in
    format) echo "== format: check"; bash tools/format_check.sh ;;
    *) run_preset "${stage}" ;;
  esac
  status=$?
  result=ok
  if ((status != 0)); then result="FAILED (exit ${status})"; failed=1; fi
  summary+=("$(printf '%-8s %4ds  %s' "${stage}" $((SECONDS - start)) "${result}")")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit ${failed}
