#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says; changes nothing.
# Lists the files that differ, with the first place in each, and fails when there is one.
# `clang-format -i FILE` formats a file.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
  echo "format: no C++ files tracked here" >&2
  exit 1
fi

report=$(clang-format --dry-run -Werror --ferror-limit=1 "${files[@]}" 2>&1) && status=0 || status=$?
if ((status == 0)); then
  echo "format: all ${#files[@]} files match .clang-format"
  exit 0
fi
mapfile -t differing < <(grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"${report}" | cut -d: -f1 | sort -u)
if ((${#differing[@]} == 0)); then
  echo "${report}" >&2
  echo "format: clang-format failed (exit ${status})" >&2
  exit 1
fi
grep -E '\.(cpp|h):[0-9]+:[0-9]+: error' <<<"${report}" | sed 's/ \[-Wclang-format-violations\]//' >&2
echo "format: ${#differing[@]} of ${#files[@]} files differ from .clang-format" >&2
exit 1
