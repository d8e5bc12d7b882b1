# Sourced by the shared-game tests beside it, after `build` is set: a work
# folder (the current folder from here on) removed when the test ends, with
# every process the test started stopped.
#   pids+=($!)            a process (a player's subshell) that the test's end stops
#   fail MESSAGE          says so; the test then ends with status 1
#   wait_for COMMAND      tries COMMAND (eval) until it succeeds, for up to two
#                         minutes: the machine may be busy
#   start_relay PORT LOG  the relay on loopback PORT (0: any free one), its log
#                         in LOG, answering; relay_pid is its process
#   relay_port LOG        the port the relay of LOG listens on
work=$(mktemp -d)
pids=()
cleanup() {
  # Each player runs in a subshell of ours: its program first, then the subshell.
  for pid in "${pids[@]}"; do pkill -P "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
  exec 7>&- 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
cd "$work"
wait_for() {
  for _ in $(seq 1200); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
start_relay() {
  "$build/hideout-relay" --port "$1" 2>"$2" 7>&- &
  relay_pid=$!
  pids+=($relay_pid)
  wait_for "grep -q 'listening on' $2" || { echo "FAIL: the relay did not start"; cat "$2"; exit 1; }
}
relay_port() { grep -o '127.0.0.1:[0-9]*' "$1" | head -1 | cut -d: -f2; }
