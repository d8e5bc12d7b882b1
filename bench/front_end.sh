#!/usr/bin/env bash
# Measures the front ends of a built program (default: build/hideout):
#  - the window under Xvfb, at the mode menu: peak memory, and the processor
#    time and wake-ups while it waits for a key, with each renderer;
#  - the headless front end: keys a second through a long mixed game (as
#    the program plays it, and with every picture drawn afresh), and peak
#    memory for a key script of about 50 MB.
# Needs Xvfb, xdotool and /usr/bin/time (scripts/setup installs them).
# Usage: bench/front_end.sh [build-dir] [seconds-to-watch]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
watch=${2:-10}
program=$build/hideout
[ -x "$program" ] || { echo "no program at $program: build first (scripts/setup)" >&2; exit 2; }
for tool in Xvfb xdotool /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/game" "$work/game"
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_PICTURES_DIR=$work/pictures

# A display of our own.
display=
for n in $(seq 140 199); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 2; }
Xvfb "$display" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

status_field() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { echo $(( $(status_field "$1" voluntary_ctxt_switches) + $(status_field "$1" nonvoluntary_ctxt_switches) )); }

window_at_mode_menu() {
    local renderer=$1
    DISPLAY=$display "$program" --dir "$work/game" --renderer "$renderer" >/dev/null 2>&1 &
    game_pid=$!
    for _ in $(seq 100); do DISPLAY=$display xdotool search --name '^Hideout' >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 1
    DISPLAY=$display xdotool key space  # past the title, to the mode menu
    sleep 2
    local ticks0 sw0 ticks1 sw1 hz
    hz=$(getconf CLK_TCK)
    ticks0=$(cpu_ticks "$game_pid"); sw0=$(switches "$game_pid")
    sleep "$watch"
    ticks1=$(cpu_ticks "$game_pid"); sw1=$(switches "$game_pid")
    local peak
    peak=$(status_field "$game_pid" VmHWM)
    kill "$game_pid"; wait "$game_pid" 2>/dev/null || true; game_pid=
    awk -v r="$renderer" -v kb="$peak" -v t=$((ticks1 - ticks0)) -v hz="$hz" -v s=$((sw1 - sw0)) -v w="$watch" 'BEGIN {
        printf "window (%s renderer) at the mode menu: peak memory %.1f MB; waiting: %.2f%% of a core, %.1f wake-ups a second\n",
               r, kb / 1024, 100 * t / hz / w, s / w }'
}

[ "${SKIP_WINDOW:-}" ] || window_at_mode_menu software
[ "${SKIP_WINDOW:-}" ] || window_at_mode_menu accelerated

# A long mixed game: every round explores the city, asks at two sites, reads
# the case notes and travels on along one of the first three routes.
round() {
    printf '{enter}x{enter}xnx {enter}x{enter}xnx{esc}{enter}x {enter}%s{enter}\n' "$1"
}
rounds=$(printf '%s%s%s' "$(round ' ')" "$(round '  ')" "$(round '   ')")
keys_in() { sed 's/{[^}]*}/K/g' | tr -d '\n' | wc -c; }
game_script() {  # $1 lines of three rounds each
    printf 'x1Ann{enter}{enter}\n'
    head -n "$1" < <(yes "$rounds")
}

game_script 10000 > "$work/mixed.txt"
keys=$(keys_in < "$work/mixed.txt")
mixed_game() {  # $1 how the pictures are drawn, then options for the program
    local how=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/time" "$program" --headless --dir "$work/game" --keys-file "$work/mixed.txt" \
        --screen-text "$work/end.txt" "$@"
    read -r seconds peak < "$work/time"
    awk -v k="$keys" -v s="$seconds" -v m="$peak" -v how="$how" 'BEGIN {
        printf "headless, a long mixed game%s: %d keys in %.2f s, %.0f keys a second, peak memory %.1f MB\n", how, k, s, k / s, m / 1024 }'
    grep -q 'you are in' "$work/end.txt" || echo "  (the game did not end on the travel screen: the script lost its way)"
}
mixed_game ""
# The picture engine itself, every picture drawn afresh (builds from before
# the memo of stored pictures have no such option and always draw afresh).
if [[ $("$program" --help 2>&1 || true) == *--no-picture-memo* ]]; then
    mixed_game ", every picture drawn afresh (--no-picture-memo)" --no-picture-memo
fi

# About 50 MB: a short game, then a million lines of keys that the travel
# screen passes over, with polls between them; the reader's memory must not
# grow with the script.
{ game_script 10; head -n 1000000 < <(yes 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx{wait 2}'); } > "$work/big.txt"
bytes=$(stat -c %s "$work/big.txt")
/usr/bin/time -f '%e %M' -o "$work/time" "$program" --headless --dir "$work/game" --keys-file "$work/big.txt" \
    --screen-text "$work/end.txt"
read -r seconds peak < "$work/time"
awk -v b="$bytes" -v s="$seconds" -v m="$peak" 'BEGIN {
    printf "headless, a %.0f MB key script: played in %.2f s, peak memory %.1f MB\n", b / 1e6, s, m / 1024 }'
grep -q 'you are in' "$work/end.txt" || echo "  (the game did not end on the travel screen: the script lost its way)"
