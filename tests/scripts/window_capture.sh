# The window under Xvfb (Mesa's software GL): runs the demo scene for a few seconds,
# holds the mouse button down on the demo's button through a real X event (xdotool), and
# captures the screen while it is held; then resizes a window and captures again. Checks the picture is real (size, colours, label
# and button not blank), the press reached the game (the pressed button is tinted darker
# than when released), and reports the frames per second.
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
wait_for_display
"$BIN" --scene "$SCENE" --quit-after 6 --fps --screenshot 1 "$WORK/released.png" > "$WORK/run1.txt" 2>&1 &
first=$!
wait "$first"
wait_for_display
"$BIN" --scene "$SCENE" --quit-after 8 --fps --screenshot 3 "$WORK/pressed.png" > "$WORK/run2.txt" 2>&1 &
second=$!
window=$(wait_for_window "$second")
sleep 1
# The button's centre: half way across, 120 of 960 window units above the bottom.
# Held until the program has closed, so the capture sees it however slow the frames are.
xdotool mousemove --window "$window" 270 840 mousedown 1
wait "$second"
xdotool mouseup 1 2> /dev/null || true

# Resized by the window system: the game's screen follows the drawable size.
wait_for_display
"$BIN" --scene "$SCENE" --quit-after 6 --screenshot 3 "$WORK/resized.png" > "$WORK/run3.txt" 2>&1 &
third=$!
window=$(wait_for_window "$third")
sleep 1
xdotool windowsize "$window" 600 800
wait "$third"
INNER

# -noreset: by default the server resets when its last client leaves, and a program that
# connects during the reset is refused (the next program of the session, on a busy machine).
xvfb-run -a -s "-noreset -screen 0 1080x1920x24" bash "$WORK/session.sh" "$BIN" "$WORK" "$SLOWDOWN" "$DEMO_SCENE" \
  "$(cd "$(dirname "$0")" && pwd)/session_lib.sh" ||
  fail "window session failed: $(cat "$WORK"/run*.txt 2> /dev/null)"
check_picture "$WORK/released.png" 540 960
check_picture "$WORK/pressed.png" 540 960
[[ $(probe_value "$WORK/resized.png" size) == "600 800" ]] ||
  fail "after a resize to 600x800 the capture is $(probe_value "$WORK/resized.png" size)"
(($(probe_value "$WORK/resized.png" colours) >= 50)) || fail "the resized frame is nearly blank"

read -r r1 g1 b1 <<< "$(probe_value "$WORK/released.png" pixel --pixel 0.32 0.875)"
read -r r2 g2 b2 <<< "$(probe_value "$WORK/pressed.png" pixel --pixel 0.32 0.875)"
echo "button colour released $r1 $g1 $b1, pressed $r2 $g2 $b2"
((b1 > 200 && r1 < 80)) || fail "the released button is not its blue: $r1 $g1 $b1"
((b2 + 20 < b1)) || fail "the press did not reach the button: $r2 $g2 $b2 vs $r1 $g1 $b1"
grep -h "frames per second" "$WORK"/run*.txt
