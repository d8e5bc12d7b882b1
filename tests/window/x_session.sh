# Sourced by the tests of the window in a real X server (the *_test.sh beside
# it): a work folder and the processes to stop when the test ends, a time
# limit for X clients, waiting for a condition, and Xvfb (and a window
# manager) started on a display nobody else uses.
#   x_needs TOOL...            skip the test (77) when a tool is missing
#   pids+=($!)                 a process that the test's end stops
#   x COMMAND...               an X client, stopped after 20 seconds
#   eventually COMMAND...      tries COMMAND until it succeeds: 200 tries (tries=N
#                              for more), a tenth of a second apart
#   start_x                    Xvfb on a free display, DISPLAY set, answering
#   start_window_manager       openbox, managing the screen
#   ended PID                  whether a process has ended (or is a zombie)

x_needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
    done
}

work=$(mktemp -d)
pids=()
x_session_end() {
    local p
    # A stopped process is let go on first, so that it can end.
    for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap x_session_end EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_PICTURES_DIR=$work/pictures

fail() { echo "FAIL: $*"; exit 1; }

# An X client that takes longer than this is stuck (a grab held by another
# client): it is stopped, and a step that tries again does.
x() { timeout 20 "$@" 2>/dev/null; }

# A loaded machine is slow: what is waited for gets twenty seconds and more,
# as many tries as an idle machine makes in twenty seconds.
eventually() {
    local i
    for ((i = 0; i < ${tries:-200}; i++)); do "$@" && return 0; sleep 0.1; done
    return 1
}

ended() { [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# Xvfb picks a display nobody uses (other tests, and other copies of this
# one, may be starting theirs at the same moment), and never resets when its
# last client goes: a check between two clients would find no server.
start_x() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    x_display_written() { [ -s "$work/display" ]; }
    eventually x_display_written || fail "Xvfb did not start"
    export DISPLAY=:$(head -1 "$work/display")
    x_serving() { x xwininfo -root >/dev/null; }
    eventually x_serving || fail "Xvfb on $DISPLAY does not answer"
}

start_window_manager() {
    openbox >/dev/null 2>&1 &
    pids+=($!)
    x_managed() { x xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    eventually x_managed || fail "openbox did not start"
}
