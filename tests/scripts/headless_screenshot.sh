# --headless --screenshot TIME PATH writes the real rendered frame with no display at all.
source "$(dirname "$0")/lib.sh"
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" --headless --scene "$DEMO_SCENE" --seconds 1 --screenshot 0.5 "$WORK/headless.png" > "$WORK/out.txt" 2>&1 ||
  fail "headless run failed: $(cat "$WORK/out.txt")"
check_picture "$WORK/headless.png" 1080 1920
# A screenshot time past the end of the run is an error, not a silent success.
if "$BIN" --headless --frames 10 --screenshot 5 "$WORK/late.png" > "$WORK/late.txt" 2>&1; then
  fail "a screenshot after the end of the run was reported as success"
fi
grep -q "before the screenshot time" "$WORK/late.txt" || fail "no message for a late screenshot: $(cat "$WORK/late.txt")"
