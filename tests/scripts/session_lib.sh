# Shared by the window sessions under Xvfb (sourced inside xvfb-run):
# waiting for the server and the window, waits scaled for slow builds, the game's own
# P-key screenshots and drags. Needs SLOWDOWN, and SHOTS and WINDOW once the window is up.
wait_for_display() {
  for _ in $(seq $((200 * SLOWDOWN))); do
    xdotool getdisplaygeometry > /dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the X server never took a connection" >&2
  return 1
}
# Prints the game's window id once it appears (up to 30 s, longer in slower builds);
# otherwise stops the program given by its process id, if any, and fails.
wait_for_window() {
  local found=""
  for _ in $(seq $((600 * SLOWDOWN))); do
    found=$(xdotool search --name "Stack Squad" 2> /dev/null | head -1 || true)
    [[ -n $found ]] && { echo "$found"; return 0; }
    sleep 0.05
  done
  echo "no window appeared" >&2
  [[ -n ${1:-} ]] && kill "$1" 2> /dev/null
  return 1
}
pause() { sleep "$(echo "$1 * $SLOWDOWN" | bc -l)"; }
# The game makes the folder with its first picture.
shots_taken() { { ls "$SHOTS" 2> /dev/null || true; } | wc -l; }
# P freezes the game and saves the screen; the picture is renamed once it is there.
shoot() {
  local name=$1 before
  before=$(shots_taken)
  xdotool key --window "$WINDOW" p
  for _ in $(seq $((100 * SLOWDOWN))); do
    (($(shots_taken) > before)) && break
    sleep 0.05
  done
  local newest
  newest=$(ls -t "$SHOTS"/*.png | head -1)
  pause 0.3
  mv "$newest" "$WORK/$name.png"
  xdotool key --window "$WINDOW" o
}
# A drag across the track, a few pixels every 15 ms, as a finger moves: 0.3 s in all. One
# xdotool runs the whole drag, so a busy machine, slow to start programs, neither draws it
# out nor delays what the caller does after it.
drag() {
  local from=$1 to=$2 y=$3 x=$1
  local step=$(((to - from) / 20)) moves=()
  for _ in $(seq 20); do
    x=$((x + step))
    moves+=(mousemove --window "$WINDOW" "$x" "$y" sleep 0.015)
  done
  xdotool mousemove --window "$WINDOW" "$from" "$y" mousedown 1 "${moves[@]}" mouseup 1
}
