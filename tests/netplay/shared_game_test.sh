#!/usr/bin/env bash
# One game on three screens through a relay on a free loopback port: a
# headless host plays keys from a pipe, one guest follows from the start and
# one joins after 200 keys; both end on the host's picture, pixel for pixel,
# having played on a copy of the host's saves (slot 1 saved before the room
# opened), and neither guest's own folder is touched
# nor its private copy left behind.
# A guest with other data is refused with what differs, a wrong code gets
# nothing. Then the relay stops twice mid-game and comes back on its port,
# once saying it restarts and once killed outright: the host opens its room
# again with the same code and sends its stream again, the guests come back
# for the rest, and every picture still ends equal.
# Usage: shared_game_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/relay_session.sh"
start_relay 0 relay.log
port=$(relay_port relay.log)
relay=ws://127.0.0.1:$port/relay/

# The host saves a game in slot 1 on its own first.
export XDG_CONFIG_HOME=$work/config
mkdir -m 700 run
export XDG_RUNTIME_DIR=$work/run
mkdir -p host
XDG_DATA_HOME=$work/host "$build/hideout" --headless --keys 'x1Ann{enter}{enter}s1' >/dev/null 2>&1
[ -s host/hideout/g1 ] || fail "the host's first game saved nothing"
# A slot the game cannot use is still the player's, and travels with the
# stream: at 40 KB its header is larger than one message to the relay may be.
head -c 40000 /dev/urandom > host/hideout/g3

# The shared game restores it, then plays on.
python3 - <<'PY'
import random
r = random.Random(7)
keys = ["x", "r", "1"] + [r.choice([" ", "{enter}", "{enter}", "1", "2", "s", "r", "y", "n", "{esc}", " "]) for _ in range(600)]
open("first", "w").write("".join(keys[:200]))
open("middle", "w").write("\n".join(keys[200:400]) + "\n")
open("rest", "w").write("\n".join(keys[400:]) + "\n")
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

# The host's game reads its keys from the pipe, and tends the relay as it
# reads them: FILE's keys go one a line until CONDITION holds (then the
# rest at once), and spaces after them while it does not yet.
feed_until() {  # CONDITION FILE
  local keys i
  mapfile -t keys <"$2"
  for ((i = 0; i < ${#keys[@]}; i++)); do
    eval "$1" && break
    printf '%s\n' "${keys[i]}" >&7
    sleep 0.05
  done
  for ((; i < ${#keys[@]}; i++)); do printf '%s\n' "${keys[i]}" >&7; done
  for _ in $(seq 1200); do eval "$1" && return 0; printf ' \n' >&7; sleep 0.05; done
  return 1
}
back() {  # N: the host and both guests came back N times
  [ "$(grep -c "Back on the relay" host.log)" -ge "$1" ] &&
    [ "$(grep -c "Back in the shared game" bob.log)" -ge "$1" ] &&
    [ "$(grep -c "Back in the shared game" cy.log)" -ge "$1" ]
}
# The relay stops, saying it restarts; a new one takes its port.
kill -TERM "$relay_pid"; wait "$relay_pid" 2>/dev/null
start_relay "$port" relay2.log
feed_until 'back 1' middle || fail "not everyone came back to the new relay: $(cat host.log bob.log cy.log)"
# Killed outright, with no word to anyone.
kill -KILL "$relay_pid"; wait "$relay_pid" 2>/dev/null
start_relay "$port" relay3.log
feed_until 'back 2' rest || fail "not everyone came back to the last relay: $(cat host.log bob.log cy.log)"
exec 7>&-
for who in host bob cy; do
  wait_for "grep -q '^rc=' $who.log" || fail "$who did not finish"
  grep -q '^rc=0' "$who.log" || fail "$who ended with: $(cat "$who.log")"
done
for who in bob cy; do
  cmp -s host.png "$who.png" || fail "$who's picture is not the host's"
  [ -e "$work/$who/data" ] && fail "$who's own folder was touched: $(ls -R "$work/$who/data")"
  grep -q "The host ended the game" "$who.log" || fail "$who was not told the game ended: $(cat "$who.log")"
  [ "$(grep -c "Back in the shared game" "$who.log")" = 2 ] || fail "$who did not say it came back twice: $(cat "$who.log")"
done
[ -z "$(ls run)" ] || fail "a guest left its copy of the host's files behind: $(ls run)"
[ "$(grep -c "Back on the relay" host.log)" = 2 ] || fail "the host did not say it came back twice"
grep -q "room opened" relay3.log || fail "the host opened no room on the last relay"
[ $status = 0 ] || { for f in host bob cy relay relay2 relay3; do echo "--- $f"; cat $f.log; done; }
exit $status
