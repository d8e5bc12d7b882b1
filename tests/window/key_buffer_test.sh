#!/usr/bin/env bash
# The window in a real X server: keys typed while the game cannot take them
# (here the program is stopped, as a busy game would be) wait in the BIOS
# buffer, which keeps fifteen; the sixteenth is lost, and the game goes on
# with the keys typed after it. The recording shows what the game read.
# Usage: key_buffer_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"
x_needs Xvfb xdotool xwininfo
cp -r "$build/game" "$work/game"
start_x

"$build/hideout" --dir "$work/game" --record "$work/keys" >/dev/null 2>&1 &
game=$!
pids+=($game)
window=
found() { window=$(x xdotool search --name '^Hideout' | head -1) && [ -n "$window" ]; }
eventually found || fail "no window"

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
