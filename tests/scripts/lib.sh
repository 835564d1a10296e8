# Shared by the app test scripts: arguments, a work folder, and small checks.
set -euo pipefail
BIN=$1
PROBE=$2
WORK=$3
# The picture checks below know the demo scene's layout; the game's own scene is checked
# by its headless tests.
DEMO_SCENE="$PWD/Assets/demo/scene.json"
rm -rf "$WORK"
mkdir -p "$WORK"
# Sanitizer builds run several times slower: every wait budget is multiplied by this.
SLOWDOWN=${SS_TEST_SLOWDOWN:-1}
# A run without --data-dir keeps its settings in the player's folder: the checks keep theirs
# in the work folder, so they neither read nor change a player's progress or window.
export XDG_DATA_HOME="$WORK/data-home"
mkdir -p "$XDG_DATA_HOME"
# SDL asks for a runtime folder and complains on every start without one.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# Mesa's GL driver keeps allocations it never frees and is unloaded before the leak check
# runs, so its leaks cannot be told apart from ours (leak checking stays on in app_tests);
# its LLVM frees with free() what it got from operator new.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:alloc_dealloc_mismatch=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# probe_value FILE KEY [probe args...]: the value(s) after KEY in png_probe's output.
probe_value() {
  local file=$1 key=$2
  shift 2
  "$PROBE" "$file" "$@" | awk -v k="$key" '$1 == k { $1 = ""; sub(/^ /, ""); print }'
}

# check_picture FILE W H: a real picture of the demo scene, not a blank or broken frame.
check_picture() {
  local file=$1 w=$2 h=$3
  [[ -s $file ]] || fail "no picture at $file"
  local size colours label button
  size=$(probe_value "$file" size)
  [[ $size == "$w $h" ]] || fail "$file is $size, expected $w $h"
  colours=$(probe_value "$file" colours)
  ((colours >= 50)) || fail "$file has only $colours colours"
  # The title label at the top: text over the sky has many shades (anti-aliased glyphs).
  label=$(probe_value "$file" region_colours --region 0.2 0.05 0.8 0.115)
  ((label >= 10)) || fail "$file: the label area has only $label colours"
  # The button's label at the bottom.
  button=$(probe_value "$file" region_colours --region 0.4 0.85 0.6 0.9)
  ((button >= 5)) || fail "$file: the button area has only $button colours"
  echo "ok: $file is ${w}x${h} with $colours colours (label area $label, button $button)"
}
