#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in these stages:
#   release  gcc release build: every test, and the benchmarks are built
#   asan     gcc AddressSanitizer + UBSan build: every test
#   clang    Debian's clang, warnings as errors: every test but the app ones gcc runs
#   tsan     ThreadSanitizer build of the programs that start threads, and their tests
#   format   every tracked C++ file matches .clang-format (tools/format_check.sh)
# Every stage runs even when an earlier one failed; the summary lists each with its time
# and the names of the tests that failed, after those tests have run once more with their
# output (so the end of the log tells what broke and whether it breaks again); the exit code
# is 1 when any stage failed, whatever the second run gave.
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

# At most this many failed tests of a stage are named and run once more.
most_named=10
failed_list() { echo "build/$1/Testing/Temporary/LastTestsFailed.log"; }
failed_count() { if [[ -s $(failed_list "$1") ]]; then wc -l < "$(failed_list "$1")"; else echo 0; fi; }
# One line: the names of the stage's first failed tests, and how many more failed.
failed_names() {
  local count=$2 names
  names=$(cut -d: -f2- "$(failed_list "$1")" | head -n "${most_named}" | paste -sd, - | sed 's/,/, /g')
  if ((count > most_named)); then names+=" and $((count - most_named)) more"; fi
  echo "${names}"
}

summary=()
failed=0
again=()
for stage in "${stages[@]}"; do
  start=${SECONDS}
  rm -f "$(failed_list "${stage}")"
  case ${stage} in
    format) echo "== format: check"; bash tools/format_check.sh ;;
    *) run_preset "${stage}" ;;
  esac
  status=$?
  result=ok
  if ((status != 0)); then
    result="FAILED (exit ${status})"
    failed=1
    count=$(failed_count "${stage}")
    if ((count > 0)); then result+=": $(failed_names "${stage}" "${count}")"; fi
    if ((count > 0 && count <= most_named)); then again+=("${stage}"); fi
  fi
  summary+=("$(printf '%-8s %4ds  %s' "${stage}" $((SECONDS - start)) "${result}")")
done

for stage in "${again[@]}"; do
  echo "== ${stage}: the failed tests once more, alone"
  ctest --preset "${stage}" --rerun-failed --output-on-failure -j 1 2>&1 | tail -n 60
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit ${failed}
