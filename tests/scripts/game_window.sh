# The game's own scene in a window under Xvfb, played as a person would with a real mouse
# and keyboard (xdotool): C for coins, two taps on "+1 Soldier", a tap on the track to
# start, a drag to the right (the rows stack for Map1's wall gap), a drag to the left (the
# stacks come down and the rows spread for its middle block), then the run to the end
# point. Screenshots come from the game's own P key (O lets it run
# on): the start screen, the squad after each drag and the win screen. Each is checked
# against the screen's layout: the HUD, the shop, the squad and the money counter are not
# blank, and the squad stands taller after the drag to the right than after the one to the
# left. The pictures stay in the work folder (the README shows copies of them).
source "$(dirname "$0")/lib.sh"
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (tools/deps.sh installs it)"
GAME_SCENE="$PWD/Assets/scene.json"
DATA="$WORK/data"
mkdir -p "$DATA"

cat > "$WORK/session.sh" << 'INNER'
set -euo pipefail
BIN=$1
WORK=$2
SLOWDOWN=$3
SCENE=$4
DATA=$5
LIB=$6
PROBE=$7
SHOTS="$DATA/StackSquad_Screenshot/540x960"
source "$LIB"
# The win screen's reward panel, dark where the track would show.
won_shown() {
  "$PROBE" "$1" --pixel 0.7 0.46 | awk '$1 == "pixel" { exit !($2 < 90 && $3 < 90 && $4 < 90) }'
}
wait_for_display
"$BIN" --scene "$SCENE" --data-dir "$DATA" --window 540x960 --fps > "$WORK/run.txt" 2>&1 &
game=$!
WINDOW=$(wait_for_window) || { kill "$game"; exit 1; }
pause 1.5
# 5000 coins, then "+1 Soldier" twice (27 % across, 145 of 960 units above the bottom).
xdotool key --window "$WINDOW" c
pause 0.3
for _ in 1 2; do
  xdotool mousemove --window "$WINDOW" 146 815 click 1
  pause 0.3
done
shoot start
# The first tap on the track starts the run through Map1. Its hostage joins, then a drag to
# the right stacks the rows for the wall's narrow gap (met 3.1 s after the tap); once the
# squad is through, a drag to the left spreads it past the middle block. That drag must
# begin between 3.3 and 4.5 s after the tap; it begins at about 3.9 s (2 + 0.3 for the
# first drag + 0.25 + 1.3; the picture between freezes the game while it is taken). These
# waits are the game's own seconds, so they are not scaled for slower builds.
xdotool mousemove --window "$WINDOW" 270 420 click 1
sleep 2.0
drag 200 440 520
sleep 0.25
shoot stacked
sleep 1.3
drag 440 200 520
sleep 0.4
shoot spread
# The end point, the carry to the win wall and the win screen, about 8 s of the game's time
# on. A busy machine can hold the game back (a frame counts 0.1 s at most), so the picture
# is taken again until the reward's dark panel is there, or the wait gives up on the win.
pause 8
give_up=$((SECONDS + 20 * SLOWDOWN))
shoot win
until won_shown "$WORK/win.png" || ((SECONDS > give_up)); do
  sleep 0.5
  shoot win
done
kill "$game"
wait "$game" || true
INNER

xvfb-run -a -s "-noreset -screen 0 1080x1920x24" bash "$WORK/session.sh" "$BIN" "$WORK" "$SLOWDOWN" "$GAME_SCENE" "$DATA" \
  "$(cd "$(dirname "$0")" && pwd)/session_lib.sh" "$PROBE" ||
  fail "window session failed: $(cat "$WORK"/run.txt 2> /dev/null)"
grep -h "frames per second" "$WORK/run.txt" || true

# region_colours_at FILE FX0 FY0 FX1 FY1: distinct colours in the region.
region_colours_at() {
  local file=$1
  shift
  probe_value "$file" region_colours --region "$@"
}
# not_blank FILE WHAT MIN FX0 FY0 FX1 FY1
not_blank() {
  local file=$1 what=$2 min=$3 n
  shift 3
  n=$(region_colours_at "$WORK/$file.png" "$@")
  ((n >= min)) || fail "$file.png: $what has only $n colours"
  echo "ok: $file.png: $what ($n colours)"
}
for shot in start stacked spread win; do
  [[ -s $WORK/$shot.png ]] || fail "no picture $shot.png"
  [[ $(probe_value "$WORK/$shot.png" size) == "540 960" ]] || fail "$shot.png is not 540x960"
  # The HUD: the level label at the top left and the money counter at the top right.
  not_blank "$shot" "the level label" 10 0.05 0.03 0.4 0.09
  not_blank "$shot" "the money counter" 10 0.6 0.02 0.97 0.08
done
not_blank start "the shop" 10 0.05 0.72 0.95 0.95
not_blank start "the title" 10 0.1 0.22 0.9 0.33
not_blank win "the win title" 10 0.1 0.28 0.9 0.36
not_blank win "the reward" 10 0.3 0.44 0.7 0.52
# The win screen itself, not the run still under way: the reward's dark panel where the
# track would show.
read -r r g b <<< "$(probe_value "$WORK/win.png" pixel --pixel 0.7 0.46)"
((r < 90 && g < 90 && b < 90)) || fail "win.png: no reward panel ($r $g $b): the run was not won"

# The squad: the soldiers' blue. Over the whole track it must be there in both pictures;
# in the strip down the middle, where the right drag stacks the rows (and the left drag
# takes the stacks down and moves the rows out), it must stand taller after the right one.
SOLDIER=3a7bd5
# extent_of FILE FX0 FX1: "top bottom count" of the soldiers' pixels between FX0 and FX1.
extent_of() {
  local e
  e=$(probe_value "$1" extent --extent "$2" 0.3 "$3" 0.85 $SOLDIER)
  [[ $e == none ]] && { echo "0 0 0"; return; }
  read -r _ top _ bottom count <<< "$e"
  echo "$top $bottom $count"
}
for shot in stacked spread; do
  read -r _ _ n <<< "$(extent_of "$WORK/$shot.png" 0.05 0.95)"
  ((n > 300)) || fail "$shot.png: the squad is hardly there ($n soldier pixels)"
done
read -r top_s bottom_s _ <<< "$(extent_of "$WORK/stacked.png" 0.42 0.58)"
read -r top_l bottom_l _ <<< "$(extent_of "$WORK/spread.png" 0.42 0.58)"
tall_s=$(echo "$bottom_s - $top_s" | bc -l)
tall_l=$(echo "$bottom_l - $top_l" | bc -l)
echo "squad height in the middle: $tall_s of the screen after the right drag, $tall_l after the left"
(($(echo "$tall_s > 0.08 && $tall_s > $tall_l * 1.4" | bc -l))) ||
  fail "the squad is not taller after the right drag ($tall_s) than after the left ($tall_l)"
echo "ok: the start screen, the stacked and spread squad and the win screen"
