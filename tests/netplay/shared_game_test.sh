#!/usr/bin/env bash
# One game on three screens through a relay on a free loopback port: a
# headless host plays keys from a pipe, one guest follows from the start and
# one joins after 200 keys; both end on the host's picture, pixel for pixel,
# having played on a copy of the host's saves (slot 1 saved before the room
# opened), and neither guest's own folder is touched
# nor its private copy left behind.
# A guest with other data is refused with what differs, a wrong code gets
# nothing.
# Usage: shared_game_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  exec 7>&- 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; status=1; }
status=0
cd "$work"
# Waits up to a minute for a command to succeed: the machine may be busy.
wait_for() {
  for _ in $(seq 600); do eval "$1" && return 0; sleep 0.1; done
  return 1
}

"$build/hideout-relay" --port 0 2>relay.log &
pids+=($!)
wait_for 'grep -q "listening on" relay.log' || { echo "FAIL: the relay did not start"; cat relay.log; exit 1; }
port=$(grep -o '127.0.0.1:[0-9]*' relay.log | head -1 | cut -d: -f2)
relay=ws://127.0.0.1:$port/relay/

# The host saves a game in slot 1 on its own first.
export XDG_CONFIG_HOME=$work/config
mkdir -m 700 run
export XDG_RUNTIME_DIR=$work/run
mkdir -p host
XDG_DATA_HOME=$work/host "$build/hideout" --headless --keys 'x1Ann{enter}{enter}s1' >/dev/null 2>&1
[ -s host/hideout/g1 ] || fail "the host's first game saved nothing"

# The shared game restores it, then plays on.
python3 - <<'PY'
import random
r = random.Random(7)
keys = ["x", "r", "1"] + [r.choice([" ", "{enter}", "{enter}", "1", "2", "s", "r", "y", "n", "{esc}", " "]) for _ in range(400)]
open("first", "w").write("".join(keys[:200]))
open("rest", "w").write("".join(keys[200:]))
PY
mkfifo keys
(XDG_DATA_HOME=$work/host "$build/hideout" --headless --keys-file keys --host "$relay" --name Ann \
   --screenshot host.png 2>host.log; echo "rc=$?" >>host.log) &
pids+=($!)
exec 7>keys
wait_for 'grep -q "join ws://" host.log' || fail "the host showed no invite: $(cat host.log)"
invite=$(grep -o 'join ws://[^ ]*' host.log | head -1 | cut -d' ' -f2)
code=${invite##*/}
[[ $code =~ ^[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){3}$ ]] || fail "the code reads $code"

guest() {  # NAME: follows the game headless, with a home of its own
  mkdir -p "$work/$1"
  (XDG_DATA_HOME=$work/$1/data "$build/hideout" --headless --join "$invite" --name "$1" \
     --screenshot "$1.png" 2>"$1.log" 7>&-; echo "rc=$?" >>"$1.log") 7>&- &
  pids+=($!)
}
guest bob
wait_for 'grep -q "bob joined" host.log || grep -q "joined" relay.log' || fail "Bob did not join"
cat first >&7
guest cy
wait_for '[ "$(grep -c "joined room" relay.log)" -ge 2 ]' || fail "Cy did not join"

# Other data is refused, saying what differs; a wrong code gets nothing.
cp -r "$build/game" other
printf 'x' >>other/xa
out=$(XDG_DATA_HOME=$work/other-home "$build/hideout" --headless --data other --join "$invite" 2>&1 7>&-)
[ $? = 1 ] && grep -q "other data (data: the host has [0-9a-f]*, this one has" <<<"$out" ||
  fail "a guest with other data: $out"
wrong=${invite%/*}/AAAA-AAAA-AAAA-AAAA
out=$(XDG_DATA_HOME=$work/other-home "$build/hideout" --headless --join "$wrong" 2>&1 7>&-)
[ $? = 1 ] && grep -q "There is no game with this code" <<<"$out" || fail "a wrong code: $out"

cat rest >&7
exec 7>&-
for who in host bob cy; do
  wait_for "grep -q '^rc=' $who.log" || fail "$who did not finish"
  grep -q '^rc=0' "$who.log" || fail "$who ended with: $(cat "$who.log")"
done
for who in bob cy; do
  cmp -s host.png "$who.png" || fail "$who's picture is not the host's"
  [ -e "$work/$who/data" ] && fail "$who's own folder was touched: $(ls -R "$work/$who/data")"
  grep -q "The host ended the game" "$who.log" || fail "$who was not told the game ended: $(cat "$who.log")"
done
[ -z "$(ls run)" ] || fail "a guest left its copy of the host's files behind: $(ls run)"
[ $status = 0 ] || { echo "--- host"; cat host.log; echo "--- relay"; cat relay.log; }
exit $status
