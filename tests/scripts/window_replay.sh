# A game recorded in the window under Xvfb replays to the same state: the window runs the
# game's scene at whatever rate the software GL gives (far from 60 frames a second), a real
# mouse (xdotool) taps to start and drags right and left, and the window is closed with
# --quit-after while the squad runs. The recording is then played back headless and in a
# window; both must end in the recorded state (the runner compares the state hashes).
source "$(dirname "$0")/lib.sh"
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (tools/deps.sh installs it)"
GAME_SCENE="$PWD/Assets/scene.json"
REC="$WORK/game.replay"

cat > "$WORK/session.sh" << 'INNER'
set -euo pipefail
BIN=$1
WORK=$2
SLOWDOWN=$3
SCENE=$4
REC=$5
LIB=$6
source "$LIB"
drag() {
  local from=$1 to=$2 y=$3 x
  local step=$(((to - from) / 10))
  xdotool mousemove --window "$WINDOW" "$from" "$y" mousedown 1
  x=$from
  for _ in $(seq 10); do
    x=$((x + step))
    xdotool mousemove --window "$WINDOW" "$x" "$y"
    sleep 0.02
  done
  xdotool mouseup 1
}
wait_for_display
"$BIN" --scene "$SCENE" --data-dir "$WORK/data" --record "$REC" --quit-after $((5 * SLOWDOWN)) \
  > "$WORK/record.txt" 2>&1 &
game=$!
WINDOW=$(wait_for_window) || { kill "$game"; exit 1; }
sleep 1
xdotool mousemove --window "$WINDOW" 270 420 click 1
sleep 0.3
drag 200 440 520
sleep 0.3
drag 440 200 520
wait "$game"
# Played back in a window of another size: the recorded screen is what the game sees.
"$BIN" --replay "$REC" --window 360x640 > "$WORK/window_replay.txt" 2>&1
INNER

xvfb-run -a -s "-noreset -screen 0 1080x1920x24" bash "$WORK/session.sh" "$BIN" "$WORK" \
  "$SLOWDOWN" "$GAME_SCENE" "$REC" \
  "$(cd "$(dirname "$0")" && pwd)/session_lib.sh" ||
  fail "window session failed: $(cat "$WORK"/*.txt 2> /dev/null)"

grep -q "recorded .* ticks to" "$WORK/record.txt" || fail "nothing recorded: $(cat "$WORK/record.txt")"
for event in " down " " move " " up "; do
  grep -q "$event" "$REC" || fail "the recording has no$event event"
done
grep -q "ending in the recorded state" "$WORK/window_replay.txt" ||
  fail "the window replay ended elsewhere: $(cat "$WORK/window_replay.txt")"
"$BIN" --headless --replay "$REC" > "$WORK/headless_replay.txt" 2>&1 ||
  fail "the headless replay ended elsewhere: $(cat "$WORK/headless_replay.txt")"
grep -q "ending in the recorded state" "$WORK/headless_replay.txt" ||
  fail "no replay verdict: $(cat "$WORK/headless_replay.txt")"
echo "ok: $(grep -o 'recorded [0-9]* ticks' "$WORK/record.txt") in the window replay headless and in a window"
