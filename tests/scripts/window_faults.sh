# The window under faults, under Xvfb: a storm of resizes (down to a single pixel and far
# beyond the screen) leaves it drawing at its last size; hiding it in the middle of a press
# (focus lost during a drag) lifts the press, so it is not stuck down when the window
# returns; a missing font, a display without an OpenGL 3.3 context and an X server that
# refuses the context (indirect GLX) each end the program with one clear line on standard
# error and a non-zero exit.
source "$(dirname "$0")/lib.sh"
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (tools/deps.sh installs it)"

cat > "$WORK/session.sh" << 'INNER'
set -euo pipefail
BIN=$1
WORK=$2
SLOWDOWN=$3
SCENE=$4
LIB=$5
source "$LIB"

# The storm: 120 sizes in quick succession, then 600x800 to settle on.
wait_for_display
"$BIN" --scene "$SCENE" --data-dir "$WORK/storm-data" --quit-after $((6 * SLOWDOWN)) \
  --screenshot $((4 * SLOWDOWN)) "$WORK/storm.png" \
  > "$WORK/storm.txt" 2>&1 &
game=$!
window=$(wait_for_window "$game")
sleep 0.5
for i in $(seq 120); do
  case $((i % 4)) in
    0) xdotool windowsize "$window" 1 1 ;;
    1) xdotool windowsize "$window" 4000 3000 ;;
    2) xdotool windowsize "$window" $((100 + i * 7)) $((900 - i * 5)) ;;
    3) xdotool windowsize "$window" 300 1 ;;
  esac
done
xdotool windowsize "$window" 600 800
kill -0 "$game" || { echo "the program died in the resize storm" >&2; exit 1; }
wait "$game"

# A press on the demo's button, then the window hidden and shown again with the button
# still held: the press must be lifted, as the button's colour shows.
wait_for_display
"$BIN" --scene "$SCENE" --data-dir "$WORK/focus-data" --quit-after $((8 * SLOWDOWN)) \
  --screenshot $((4 * SLOWDOWN)) "$WORK/refocused.png" \
  > "$WORK/focus.txt" 2>&1 &
game=$!
window=$(wait_for_window "$game")
sleep 1
xdotool mousemove --window "$window" 270 840 mousedown 1
sleep 0.5
xdotool windowunmap --sync "$window"
sleep 0.5
xdotool windowmap --sync "$window"
wait "$game"
xdotool mouseup 1 2> /dev/null || true

# A display whose OpenGL stops below 3.3.
set +e
MESA_GL_VERSION_OVERRIDE=2.1 "$BIN" --scene "$SCENE" --data-dir "$WORK/nogl-data" --quit-after 2 > "$WORK/nogl_out.txt" 2> "$WORK/nogl.txt"
echo $? > "$WORK/nogl_code.txt"

# Indirect GLX: the X server refuses the context with an X error, which Xlib's own handler
# would answer by printing the request and exiting.
LIBGL_ALWAYS_INDIRECT=1 "$BIN" --scene "$SCENE" --data-dir "$WORK/indirect-data" --quit-after 2 > "$WORK/indirect_out.txt" 2> "$WORK/indirect.txt"
echo $? > "$WORK/indirect_code.txt"
set -e
INNER

xvfb-run -a -s "-noreset -screen 0 1080x1920x24" bash "$WORK/session.sh" "$BIN" "$WORK" "$SLOWDOWN" "$DEMO_SCENE" \
  "$(cd "$(dirname "$0")" && pwd)/session_lib.sh" ||
  fail "window session failed: $(cat "$WORK"/*.txt 2> /dev/null)"

[[ $(probe_value "$WORK/storm.png" size) == "600 800" ]] ||
  fail "after the storm the capture is $(probe_value "$WORK/storm.png" size), expected 600 800"
(($(probe_value "$WORK/storm.png" colours) >= 50)) || fail "the frame after the storm is nearly blank"
# (A machine without a sound device says so, and its sound library adds its own lines.)
! grep -E '^\[error\]|^stacksquad:' "$WORK/storm.txt" || fail "the storm was reported as an error"
echo "ok: 120 resizes, then a 600x800 frame"

check_picture "$WORK/refocused.png" 540 960
read -r r g b <<< "$(probe_value "$WORK/refocused.png" pixel --pixel 0.32 0.875)"
((b > 200 && r < 80)) || fail "the button is still pressed after the window came back: $r $g $b"
echo "ok: hidden during a press, the button shows released ($r $g $b)"

# expect_one_line NAME CODE_FILE ERR_FILE PATTERN
expect_one_line() {
  local name=$1 code=$2 err=$3 pattern=$4
  (($(cat "$code") != 0)) || fail "$name: exit code 0"
  (($(wc -l < "$err") == 1)) || fail "$name: expected one line on stderr, got: $(cat "$err")"
  grep -q -- "$pattern" "$err" || fail "$name: the line does not say \"$pattern\": $(cat "$err")"
  echo "ok: $name: exit $(cat "$code"): $(cat "$err")"
}
expect_one_line "no OpenGL 3.3" "$WORK/nogl_code.txt" "$WORK/nogl.txt" "OpenGL 3.3"
expect_one_line "indirect GLX" "$WORK/indirect_code.txt" "$WORK/indirect.txt" "X server refused"

# The font, hidden by an empty folder mounted over its own in a private mount namespace.
font_dir=/usr/share/fonts/truetype/dejavu
if unshare -rm true 2> /dev/null && [[ -d $font_dir ]]; then
  mkdir -p "$WORK/nofont"
  set +e
  unshare -rm bash -c "mount --bind '$WORK/nofont' '$font_dir' &&
    xvfb-run -a -s '-noreset -screen 0 1080x1920x24' '$BIN' --scene '$DEMO_SCENE' \
      --data-dir '$WORK/nofont-data' --quit-after 2" \
    > "$WORK/nofont_out.txt" 2> "$WORK/nofont.txt"
  echo $? > "$WORK/nofont_code.txt"
  set -e
  expect_one_line "missing font" "$WORK/nofont_code.txt" "$WORK/nofont.txt" "font"
else
  echo "skipped: no private mount namespace here to hide the font in"
fi
