#!/usr/bin/env bash
# A headless host replaying thousands of keys at full speed, through a relay
# on a free loopback port, with two guests following from the start: the
# host's stream stays within the relay's limits for a host (it would be cut
# off for a flood if each key went as a message of its own), nobody is cut
# off, and every guest's picture equals the host's at every key.
# Usage: fast_host_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/relay_session.sh"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -m 700 run

start_relay 0 relay.log
port=$(relay_port relay.log)

# 5,000 keys that walk the game's menus and play on (a new game, a player,
# then whatever comes), written to the host's pipe at once.
python3 - <<'PY'
import random
r = random.Random(11)
keys = ["x", "1", "1", "Ann{enter}"] + [r.choice([" ", "{enter}", "1", "3", "y", "n"]) for _ in range(4996)]
open("keys.txt", "w").write("\n".join(keys) + "\n")
PY
mkfifo keys
(XDG_DATA_HOME=$work/host "$build/hideout" --headless --keys-file keys --host "ws://127.0.0.1:$port/relay/" \
   --name Ann --picture-log host.plog --screenshot host.png 2>host.log 7>&-; echo "rc=$?" >>host.log) &
pids+=($!)
exec 7>keys
wait_for 'grep -q "join ws://" host.log' || fail "the host showed no invite: $(cat host.log)"
invite=$(grep -o 'join ws://[^ ]*' host.log | head -1 | cut -d' ' -f2)
for who in bob cy; do
  (XDG_DATA_HOME=$work/$who "$build/hideout" --headless --join "$invite" --name "$who" \
     --picture-log "$who.plog" --screenshot "$who.png" 2>"$who.log" 7>&-; echo "rc=$?" >>"$who.log") 7>&- &
  pids+=($!)
done
wait_for '[ "$(grep -c "joined room" relay.log)" -ge 2 ]' || fail "the guests did not join: $(cat relay.log)"

cat keys.txt >&7
exec 7>&-
for who in host bob cy; do
  wait_for "grep -q '^rc=' $who.log" || fail "$who did not finish"
  grep -q '^rc=0' "$who.log" || fail "$who ended with: $(cat "$who.log")"
done
read_keys=$(wc -l <host.plog)
[ "$read_keys" -ge 2000 ] || fail "the host's game read only $read_keys keys"
grep -q "cut off" relay.log && fail "the relay cut someone off: $(grep "cut off" relay.log)"
grep -q "Lost the relay" host.log && fail "the host lost the relay: $(cat host.log)"
for who in bob cy; do
  cmp -s host.plog "$who.plog" || fail "$who's pictures are not the host's: $(diff host.plog "$who.plog" | head -5)"
  cmp -s host.png "$who.png" || fail "$who's last picture is not the host's"
  grep -q "The host ended the game" "$who.log" || fail "$who was not told the game ended: $(cat "$who.log")"
done
[ $status = 0 ] && echo "the host read $read_keys keys; both guests followed every one"
[ $status = 0 ] || { for f in host bob cy relay; do echo "--- $f"; cat $f.log; done; }
exit $status
