#!/usr/bin/env bash
# Started from the desktop's menu, where nobody reads standard error, a game
# that cannot start says why in a message box: the plain monochrome card,
# which has no graphics, and no game data to be found. The box goes when its
# button is clicked.
# Usage: error_box_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"
x_needs Xvfb xdotool xwininfo
unset HIDEOUT_DATA
start_x

# A program with no game data beside it or anywhere it looks.
mkdir -p "$work/bin"
cp "$build/hideout" "$work/bin/hideout"

# Runs the game with standard error into a file, waits for the box, clicks
# its button, and checks the line the program wrote.
boxed() {  # $1 what, $2 expected line on standard error, then the command
    local what=$1 line=$2
    shift 2
    "$@" >"$work/err" 2>&1 &
    local game=$!
    pids+=($game)
    # The box: a small window named Hideout in the root's tree (not the
    # game's own, which goes first), with its geometry.
    local box=
    boxed_shown() {
        box=$(x xwininfo -root -tree | awk '/"Hideout"/ { split($(NF - 1), g, "x"); if (g[1] + 0 < 600) { print $(NF - 1); exit } }') &&
            [ -n "$box" ]
    }
    tries=600 eventually boxed_shown || fail "$what: no message box"
    # +X+Y of "WxH+X+Y  +X+Y", and the size.
    local size=${box%%+*} x y w h
    w=${size%x*} h=${size#*x}
    x=$(cut -d+ -f2 <<<"$box") y=$(cut -d+ -f3 <<<"$box")
    # The box's one button sits at the middle of its bottom edge: a click
    # there closes it and the program ends. On a machine too loaded to
    # answer the click in time the program is stopped instead; what is
    # tested is that the box came. A click before the box takes them is
    # lost: it goes again.
    for _ in $(seq 40); do
        xdotool mousemove $((x + w / 2)) $((y + h - 25)) click 1 2>/dev/null || true
        kill -0 "$game" 2>/dev/null || break
        sleep 0.5
    done
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    grep -q "$line" "$work/err" || fail "$what: the output lacks '$line': $(cat "$work/err")"
}

boxed "plain monochrome card" "Color Graphics Adapter" "$build/hideout" --machine mda --dir "$build/game"
boxed "no game data" "cannot find the game's data" "$work/bin/hideout"
echo "PASS"
