# A window started before its display takes connections (a display server still starting,
# or resetting after its last client left) waits for it instead of giving up at once.
source "$(dirname "$0")/lib.sh"
command -v Xvfb > /dev/null || fail "Xvfb is missing (tools/deps.sh installs it)"

# The display number has to be chosen before its server starts, so another server (another
# test run on this machine) can take it in between; then this try says nothing about the
# game, and the next free number is tried.
first_free_display() {
  local number=$1
  while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
  echo "$number"
}

server=
trap '[[ -n $server ]] && kill $server 2> /dev/null || true' EXIT
number=90
for attempt in 1 2 3 4 5; do
  number=$(first_free_display "$number")
  DISPLAY=:$number "$BIN" --quit-after 2 > "$WORK/out.txt" 2>&1 &
  game=$!
  sleep 0.5
  Xvfb ":$number" -noreset -screen 0 1080x1920x24 > "$WORK/xvfb.txt" 2>&1 &
  server=$!
  set +e
  wait "$game"
  code=$?
  set -e
  if grep -q "already active" "$WORK/xvfb.txt"; then
    echo "display :$number was taken by another server meanwhile; trying the next one"
    server=
    number=$((number + 1))
    continue
  fi
  ((code == 0)) || fail "exit code $code with a display that came up late: $(cat "$WORK/out.txt")"
  echo "ok: the window waited for a display that came up 0.5 s late"
  exit 0
done
fail "five display numbers were taken by other servers while this test started its own"
