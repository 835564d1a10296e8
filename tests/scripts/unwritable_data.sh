# A data folder that cannot be made (a file stands where it should be): each store that
# writes there says so once, and the game plays on with its progress in memory.
source "$(dirname "$0")/lib.sh"
echo "not a folder" > "$WORK/blocked"
set +e
"$BIN" --headless --autoplay --levels 2 --data-dir "$WORK/blocked/data" > "$WORK/out.txt" 2> "$WORK/err.txt"
code=$?
set -e
((code == 0)) || fail "exit code $code: $(cat "$WORK/err.txt")"
settings=$(grep -c "^\[error\] Stored settings cannot be saved to $WORK/blocked/data/settings.db" "$WORK/err.txt" || true)
analytics=$(grep -c "^\[error\] Analytics: cannot write $WORK/blocked/data/" "$WORK/err.txt" || true)
((settings == 1)) || fail "the stored settings reported $settings times: $(grep error "$WORK/err.txt")"
((analytics == 1)) || fail "the analytics queue reported $analytics times: $(grep error "$WORK/err.txt")"
errors=$(grep -c '^\[error\]' "$WORK/err.txt" || true)
((errors == 2)) || fail "other errors: $(grep error "$WORK/err.txt")"
grep -q "levels 2: 2 won" "$WORK/out.txt" || fail "the game did not play on: $(cat "$WORK/out.txt")"
[[ $(cat "$WORK/blocked") == "not a folder" ]] || fail "the file in the folder's place was changed"
echo "ok: $(grep '^\[error\]' "$WORK/err.txt" | tr '\n' ' ')"
