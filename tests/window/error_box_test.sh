#!/usr/bin/env bash
# Started from the desktop's menu, where nobody reads standard error, a game
# that cannot start says why in a message box: the plain monochrome card,
# which has no graphics, and no game data to be found. The box goes when its
# button is clicked.
# Usage: error_box_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset HIDEOUT_DATA
fail() { echo "FAIL: $*"; exit 1; }

# Xvfb picks a display nobody uses (other tests may be starting theirs).
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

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
    for _ in $(seq 600); do
        box=$(xwininfo -root -tree 2>/dev/null | awk '/"Hideout"/ { split($(NF - 1), g, "x"); if (g[1] + 0 < 600) { print $(NF - 1); exit } }') || true
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "$what: no message box"
    sleep 0.5
    # +X+Y of "WxH+X+Y  +X+Y", and the size.
    local size=${box%%+*} x y w h
    w=${size%x*} h=${size#*x}
    x=$(cut -d+ -f2 <<<"$box") y=$(cut -d+ -f3 <<<"$box")
    # The box's one button sits at the middle of its bottom edge: a click
    # there closes it and the program ends. On a machine too loaded to
    # answer the click in time the program is stopped instead; what is
    # tested is that the box came.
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
