# A window started before its display takes connections (a display server still starting,
# or resetting after its last client left) waits for it instead of giving up at once.
source "$(dirname "$0")/lib.sh"
command -v Xvfb > /dev/null || fail "Xvfb is missing (tools/deps.sh installs it)"
# A display number nobody uses: the first free one from 90 up.
number=90
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
DISPLAY=:$number "$BIN" --quit-after 2 > "$WORK/out.txt" 2>&1 &
game=$!
sleep 0.5
Xvfb ":$number" -noreset -screen 0 1080x1920x24 > "$WORK/xvfb.txt" 2>&1 &
server=$!
trap 'kill $server 2> /dev/null || true' EXIT
set +e
wait "$game"
code=$?
set -e
((code == 0)) || fail "exit code $code with a display that came up late: $(cat "$WORK/out.txt")"
echo "ok: the window waited for a display that came up 0.5 s late"
