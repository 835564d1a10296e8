# The game's own scene in a window under Xvfb: a real Esc from xdotool pauses it and the
# capture shows the pause overlay over the frozen run; then the window is resized, closed,
# and opened again at the size it was closed with (kept in the stored settings).
source "$(dirname "$0")/lib.sh"
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (tools/deps.sh installs it)"
GAME_SCENE="$PWD/Assets/scene.json"

cat > "$WORK/session.sh" << 'INNER'
set -euo pipefail
BIN=$1
WORK=$2
SLOWDOWN=$3
SCENE=$4
LIB=$5
source "$LIB"
DATA="$WORK/data"
wait_for_display
# Esc at about 1 s of the run; the capture at 4 s must show the overlay.
"$BIN" --scene "$SCENE" --data-dir "$DATA" --window 540x960 --quit-after $((6 * SLOWDOWN)) \
  --screenshot $((3 * SLOWDOWN)) "$WORK/paused.png" > "$WORK/run1.txt" 2>&1 &
first=$!
window=$(wait_for_window "$first")
sleep 1
# Keys go to the window under the pointer (no window manager gives focus here).
xdotool mousemove --window "$window" 270 100
xdotool key Escape
wait "$first"

# Resized by the window system, then closed: the size is kept for the next launch.
wait_for_display
"$BIN" --scene "$SCENE" --data-dir "$DATA" --quit-after $((4 * SLOWDOWN)) > "$WORK/run2.txt" 2>&1 &
second=$!
window=$(wait_for_window "$second")
sleep 1
xdotool windowsize "$window" 600 800
wait "$second"

wait_for_display
"$BIN" --scene "$SCENE" --data-dir "$DATA" --quit-after $((4 * SLOWDOWN)) \
  --screenshot $((2 * SLOWDOWN)) "$WORK/restored.png" > "$WORK/run3.txt" 2>&1 &
wait $!
INNER

xvfb-run -a -s "-noreset -screen 0 1080x1920x24" bash "$WORK/session.sh" "$BIN" "$WORK" "$SLOWDOWN" "$GAME_SCENE" \
  "$(cd "$(dirname "$0")" && pwd)/session_lib.sh" ||
  fail "window session failed: $(cat "$WORK"/run*.txt 2> /dev/null)"

[[ -s $WORK/paused.png ]] || fail "no capture of the paused game"
[[ $(probe_value "$WORK/paused.png" size) == "540 960" ]] ||
  fail "the paused capture is $(probe_value "$WORK/paused.png" size)"
# The overlay's resume button: the green of #2fb45a, in the middle, 48 % from the top.
read -r r g b <<< "$(probe_value "$WORK/paused.png" pixel --pixel 0.5 0.46)"
echo "resume button colour $r $g $b"
((g > 150 && r < 90 && b < 130)) || fail "no pause overlay in the capture: $r $g $b at the resume button"
# The title "PAUSED" above it: white glyphs over the dimmed scene.
title=$(probe_value "$WORK/paused.png" region_colours --region 0.3 0.28 0.7 0.36)
((title >= 10)) || fail "the overlay's title area has only $title colours"

[[ $(probe_value "$WORK/restored.png" size) == "600 800" ]] ||
  fail "the window closed at 600x800 opened again at $(probe_value "$WORK/restored.png" size)"
echo "ok: Esc shows the pause overlay; the window opens at the size it was closed with"
