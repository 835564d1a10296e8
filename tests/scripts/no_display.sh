# Window mode with no display: one line saying so and how to run headless, a non-zero
# exit, no crash.
source "$(dirname "$0")/lib.sh"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN" > "$WORK/out.txt" 2> "$WORK/err.txt"
code=$?
set -e
((code == 3)) || fail "exit code $code, expected 3 (no display); stderr: $(cat "$WORK/err.txt")"
lines=$(wc -l < "$WORK/err.txt")
((lines == 1)) || fail "expected one line on stderr, got $lines: $(cat "$WORK/err.txt")"
grep -q -- "--headless" "$WORK/err.txt" || fail "the message does not say how to run headless"
[[ ! -s $WORK/out.txt ]] || fail "unexpected output: $(cat "$WORK/out.txt")"
echo "ok: $(cat "$WORK/err.txt")"
