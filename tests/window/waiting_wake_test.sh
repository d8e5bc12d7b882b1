#!/usr/bin/env bash
# The window in a real X server, waiting at the mode menu for a key, with
# each renderer: it sleeps until something is due, instead of waking now
# and then to look for game controllers. Over 18 seconds it may wake for the
# polls the game is owed (every ten seconds) and little else; looking every
# three seconds would make it 7 and more. The count is of the times the
# program's main thread went to sleep, which a loaded machine does not add
# to (it only delays them).
# Usage: waiting_wake_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"
x_needs Xvfb xdotool xwininfo
cp -r "$build/game" "$work/game"
start_x

watch_s=18
most=4
for renderer in software accelerated; do
    rm -f "$work/keys"
    "$build/hideout" --dir "$work/game" --renderer "$renderer" --record "$work/keys" >/dev/null 2>&1 &
    game=$!
    pids+=($game)
    window=
    found() { window=$(x xdotool search --name '^Hideout' | head -1) && [ -n "$window" ]; }
    eventually found || fail "$renderer: no window"
    # Past the title, to the mode menu, once the game has read the key.
    read_space() { grep -q ' ' "$work/keys" 2>/dev/null; }
    x xdotool key --window "$window" space
    eventually read_space || fail "$renderer: the title did not take its key"
    sleeps() { awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "/proc/$game/status"; }
    # The menu drawn (a loaded machine may take a while): a second's quiet.
    quiet() { local a; a=$(sleeps); sleep 1; [ "$(sleeps)" = "$a" ]; }
    tries=30 eventually quiet || fail "$renderer: the window never rests at the mode menu"
    before=$(sleeps)
    sleep "$watch_s"
    after=$(sleeps)
    kill "$game"
    wait "$game" 2>/dev/null || true
    woke=$((after - before))
    [ "$woke" -le "$most" ] || fail "$renderer: the waiting window: $woke wake-ups in $watch_s s (at most $most)"
    echo "ok   $renderer renderer: the window waiting at the mode menu: $woke wake-ups in $watch_s s"
done
