# --watch in the window under Xvfb, on a copy of the game's scene: a map saved broken is
# refused, the running game goes on and the loader's message is on the screen (a red band
# at the top, in the game's own P-key screenshot); the map saved whole again loads, and
# the message is gone. Then the maps folder is thrown away and made again, as a checkout
# does, and a broken map saved in the new folder is refused too.
source "$(dirname "$0")/lib.sh"
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (tools/deps.sh installs it)"
ASSETS="$WORK/assets"
mkdir -p "$ASSETS" "$WORK/data"
cp -r "$PWD/Assets/scene.json" "$PWD/Assets/templates" "$PWD/Assets/maps" "$PWD/Assets/pictures" "$ASSETS/"

cat > "$WORK/session.sh" << 'INNER'
set -euo pipefail
BIN=$1
WORK=$2
SLOWDOWN=$3
ASSETS=$4
LIB=$5
SHOTS="$WORK/data/StackSquad_Screenshot/540x960"
source "$LIB"
wait_for_display
"$BIN" --scene "$ASSETS/scene.json" --data-dir "$WORK/data" --window 540x960 --watch > "$WORK/run.txt" 2>&1 &
game=$!
WINDOW=$(wait_for_window) || { kill "$game"; exit 1; }
pause 1.5
shoot before
cp "$ASSETS/maps/map1.json" "$WORK/map1.good"
head -c 300 "$WORK/map1.good" > "$ASSETS/maps/map1.json"
pause 2
shoot refused
cp "$WORK/map1.good" "$ASSETS/maps/map1.json"
pause 2
shoot fixed
cp -r "$ASSETS/maps" "$WORK/maps.good"
rm -rf "$ASSETS/maps"
cp -r "$WORK/maps.good" "$ASSETS/maps"
pause 2
head -c 300 "$WORK/map1.good" > "$ASSETS/maps/map1.json"
pause 2
shoot refused_again
kill "$game"
wait "$game" || true
INNER

xvfb-run -a -s "-noreset -screen 0 1080x1920x24" bash "$WORK/session.sh" "$BIN" "$WORK" "$SLOWDOWN" "$ASSETS" \
  "$(cd "$(dirname "$0")" && pwd)/session_lib.sh" ||
  fail "window session failed: $(cat "$WORK"/run.txt 2> /dev/null)"
grep -q "reload refused: .*map1.json" "$WORK/run.txt" || fail "no refusal naming map1.json: $(cat "$WORK/run.txt")"
grep -q "reloaded the scene" "$WORK/run.txt" || fail "the whole map was not loaded again: $(cat "$WORK/run.txt")"

# red_band FILE: 1 when the top of the screen is the notice's red.
red_band() {
  local r g b
  read -r r g b <<< "$(probe_value "$1" pixel --pixel 0.02 0.004)"
  ((r > 100 && r > 2 * g && r > 2 * b)) && echo 1 || echo 0
}
for shot in before refused fixed refused_again; do
  [[ -s $WORK/$shot.png ]] || fail "no picture $shot.png"
done
(($(red_band "$WORK/before.png") == 0)) || fail "a notice before anything was saved"
(($(red_band "$WORK/refused.png") == 1)) || fail "no notice on the screen after the refused save"
text=$(probe_value "$WORK/refused.png" region_colours --region 0.02 0.0 0.98 0.04)
((text >= 10)) || fail "the notice has no readable text ($text colours)"
(($(red_band "$WORK/fixed.png") == 0)) || fail "the notice stayed after the good save"
(($(red_band "$WORK/refused_again.png") == 1)) ||
  fail "a broken map saved in the maps folder made again was not seen"
# The game ran on under the notice: the settings button below it is there in every picture.
for shot in before refused fixed; do
  n=$(probe_value "$WORK/$shot.png" region_colours --region 0.6 0.1 0.97 0.16)
  ((n >= 5)) || fail "$shot.png: the settings button is missing"
done
echo "ok: the refused save showed its message ($text colours) and the good save cleared it"
