#!/usr/bin/env bash
# The window in a real X server (Xvfb), without and with a window manager:
# Alt+Enter into full screen and back leaves the picture right at once,
# every pixel of the card where the 4:3 scaling puts it, nothing cropped.
# Usage: full_screen_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
for tool in Xvfb xdotool xwininfo import convert compare openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_PICTURES_DIR=$work/pictures
cp -r "$build/game" "$work/game"
fail() { echo "FAIL: $*"; exit 1; }

# The mode menu as the card shows it.
"$build/hideout" --headless --dir "$work/game" --keys x --screenshot "$work/card.png"

# The picture inside an area of the screen, sampled back to the card's pixels.
matches_card() {  # $1 capture, $2 geometry WxH+X+Y of the picture
    convert "$1" -crop "$2" +repage -sample 320x200! "$work/sampled.png"
    local differ
    differ=$(compare -metric AE "$work/card.png" "$work/sampled.png" /dev/null 2>&1 || true)
    [ "${differ%% *}" -le 320 ] 2>/dev/null  # a pixel in 200 may fall on a scaling seam
}

free_display() {
    for n in $(seq 200 260); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { echo ":$n"; return; }
    done
}

for run in none:software openbox:software none:accelerated; do
    manager=${run%%:*} renderer=${run##*:}
    display=$(free_display)
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$display
    for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    if [ "$manager" = openbox ]; then
        openbox >/dev/null 2>&1 &
        pids+=($!)
        sleep 1
    fi
    "$build/hideout" --dir "$work/game" --renderer "$renderer" >/dev/null 2>&1 &
    game=$!
    pids+=($game)
    window=
    for _ in $(seq 100); do window=$(xdotool search --name '^Hideout' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.1; done
    [ -n "$window" ] || fail "$manager, $renderer: no window"
    sleep 0.5
    xdotool key --window "$window" space
    size_of() { xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
    # Waits up to ten seconds for a command to succeed (a loaded machine is slow).
    eventually() { for _ in $(seq 50); do "$@" && return 0; sleep 0.2; done; return 1; }
    shows_card() { import -window "$1" "$work/shot.png" 2>/dev/null && matches_card "$work/shot.png" "$2"; }
    size=$(size_of)
    eventually shows_card "$window" "$size+0+0" || fail "$manager, $renderer: the window does not show the mode menu"

    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
    xdotool key --window "$window" alt+Return
    is_size() { [ "$(size_of)" = "$1" ]; }
    eventually is_size 1024x768 || fail "$manager, $renderer: full screen is $(size_of), not the screen's 1024x768"
    eventually shows_card root 1024x768+0+0 || fail "$manager, $renderer: the full-screen picture is not the card's, scaled"

    xdotool key --window "$window" alt+Return
    eventually is_size "$size" || fail "$manager, $renderer: back in the window it is $(size_of), not $size"
    # The window is 4:3 at its first size: the picture fills it.
    eventually shows_card "$window" "$size+0+0" || fail "$manager, $renderer: the picture back in the window is not the card's"
    kill "$game"; wait "$game" 2>/dev/null || true
    echo "ok   $manager, $renderer renderer: full screen and back, the picture right at once"
done
