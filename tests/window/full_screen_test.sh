#!/usr/bin/env bash
# The window in a real X server (Xvfb), without and with a window manager:
# Alt+Enter into full screen and back leaves the picture right at once,
# every pixel of the card where the 4:3 scaling puts it, nothing cropped.
# Usage: full_screen_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"
x_needs Xvfb xdotool xwininfo xprop import convert compare openbox
cp -r "$build/game" "$work/game"

# The mode menu as the card shows it.
"$build/hideout" --headless --dir "$work/game" --keys x --screenshot "$work/card.png"

# The picture inside an area of the screen, sampled back to the card's pixels.
matches_card() {  # $1 capture, $2 geometry WxH+X+Y of the picture
    convert "$1" -crop "$2" +repage -sample 320x200! "$work/sampled.png"
    local differ
    differ=$(compare -metric AE "$work/card.png" "$work/sampled.png" /dev/null 2>&1 || true)
    [ "${differ%% *}" -le 320 ] 2>/dev/null  # a pixel in 200 may fall on a scaling seam
}

for run in none:software openbox:software none:accelerated; do
    manager=${run%%:*} renderer=${run##*:}
    # Each run has a server of its own.
    start_x
    [ "$manager" = none ] || start_window_manager
    "$build/hideout" --dir "$work/game" --renderer "$renderer" >"$work/game.log" 2>&1 &
    game=$!
    pids+=($game)
    window=
    found() {
        ! ended "$game" || fail "$manager, $renderer: the game ended: $(cat "$work/game.log")"
        window=$(x xdotool search --onlyvisible --name '^Hideout' | head -1) && [ -n "$window" ]
    }
    eventually found || fail "$manager, $renderer: no window"
    size_of() { x xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
    # The window's rectangle on the screen, WxH+X+Y.
    place_of() {
        x xwininfo -id "$window" |
            awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                 /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'
    }
    # The screen is captured whole and the window cut out of it: asked for a
    # window by its id, import looks the id up in the window tree, and when
    # that races with the window manager it falls back to waiting for a
    # mouse click, holding the X server, and everything stops.
    shows_card() { x import -silent -window root "$work/shot.png" && matches_card "$work/shot.png" "$1"; }
    shows_window() { local place; place=$(place_of) && shows_card "$place"; }
    # The title takes a key once the game reads them; a key sent before that
    # is dropped, so Space goes again until the mode menu shows (it ignores Space).
    press_until_menu() { x xdotool key --window "$window" space; shows_window; }
    eventually press_until_menu || fail "$manager, $renderer: the window does not show the mode menu"
    # Its size once it shows the game (a window manager may still be placing
    # it before that).
    size=$(size_of)

    x xdotool windowactivate --sync "$window" || x xdotool windowfocus "$window" || true
    is_size() { [ "$(size_of)" = "$1" ]; }
    # Alt+Enter until the window takes the size wanted: on a loaded machine
    # a key sent to a window that is still taking its focus can be lost. Each
    # press gets ten seconds and more to show, so a slow one is not undone
    # by the next.
    toggle_to() {
        local i
        for ((i = 0; i < 6; i++)); do
            x xdotool key --window "$window" alt+Return
            tries=100 eventually is_size "$1" && return 0
        done
        return 1
    }
    toggle_to 1024x768 || fail "$manager, $renderer: full screen is $(size_of), not the screen's 1024x768"
    eventually shows_card 1024x768+0+0 || fail "$manager, $renderer: the full-screen picture is not the card's, scaled"

    toggle_to "$size" || fail "$manager, $renderer: back in the window it is $(size_of), not $size"
    # The window is 4:3 at its first size: the picture fills it.
    eventually shows_window || fail "$manager, $renderer: the picture back in the window is not the card's"
    kill "$game"
    eventually ended "$game" || fail "$manager, $renderer: the game does not end when it is told to"
    wait "$game" 2>/dev/null || true
    echo "ok   $manager, $renderer renderer: full screen and back, the picture right at once"
done
