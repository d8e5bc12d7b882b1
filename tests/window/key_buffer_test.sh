#!/usr/bin/env bash
# The window in a real X server: keys typed while the game cannot take them
# (here the program is stopped, as a busy game would be) wait in the BIOS
# buffer, which keeps fifteen; the sixteenth is lost, and the game goes on
# with the keys typed after it. The recording shows what the game read.
# Usage: key_buffer_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_PICTURES_DIR=$work/pictures
cp -r "$build/game" "$work/game"
fail() { echo "FAIL: $*"; exit 1; }
eventually() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }

# Xvfb picks a display nobody uses (other tests may be starting theirs).
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
started() { [ -s "$work/display" ]; }
eventually started || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
eventually xwininfo -root >/dev/null 2>&1 || fail "no X server"

"$build/hideout" --dir "$work/game" --record "$work/keys" >/dev/null 2>&1 &
game=$!
pids+=($game)
window=
for _ in $(seq 100); do window=$(xdotool search --name '^Hideout' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.1; done
[ -n "$window" ] || fail "no window"

# What the game has read so far: the recording without its waits and line ends.
read_keys() { sed -e 's/{wait [0-9]*}//g' "$work/keys" | tr -d '\n'; }
reads() { [ "$(read_keys)" = "$1" ]; }

xdotool key --window "$window" x
eventually reads "x" || fail "the title did not take its key: '$(read_keys)'"
sleep 0.3

kill -STOP "$game"
for _ in $(seq 15); do xdotool key --window "$window" space; done
xdotool key --window "$window" Return
sleep 0.5
kill -CONT "$game"
spaces=$(printf '%15s' '')
eventually reads "x$spaces" || fail "not the fifteen keys: '$(read_keys)'"
sleep 1
reads "x$spaces" || fail "the sixteenth key was read: '$(read_keys)'"

xdotool key --window "$window" Return
eventually reads "x$spaces{enter}" || fail "the key after the buffer emptied was not read: '$(read_keys)'"
echo "ok   fifteen keys typed while the game was stopped are read, the sixteenth is lost, the next is read"
