# Sourced by the scripts that run several steps (.ci/run, scripts/test and
# the scripts they call). `step NAME COMMAND...` runs COMMAND and then prints
# how long it took, on the wall and in CPU (user + system time of everything
# it started and waited for), on a line of its own:
#   time: sanitizer build: 181 s wall, 1320 s CPU
# When HIDEOUT_STEP_TIMES names a file, each line is added to it too, and
# `step_summary` prints them all (.ci/run and scripts/test end with it).
# A step that fails stops the script as the command alone would (set -e),
# without its line.

# The CPU seconds of this shell's finished children so far, into REPLY (in
# this shell: a subshell, as $(...) starts, has children of its own).
step_cpu_seconds() {
  local f
  f=$(mktemp)
  times >"$f"
  # Bash writes the locale's decimal mark: a comma in some.
  REPLY=$(awk 'NR == 2 {
         gsub(",", ".")
         n = 0
         for (i = 1; i <= 2; i++) { split($i, t, "m"); n += t[1] * 60 + t[2] }
         printf "%.1f", n
       }' "$f")
  rm -f "$f"
}

step() {
  local name=$1 start=$EPOCHREALTIME cpu line
  shift
  step_cpu_seconds
  cpu=$REPLY
  "$@"
  step_cpu_seconds
  line=$(awk -v name="$name" -v t0="${start/,/.}" -v t1="${EPOCHREALTIME/,/.}" -v c0="$cpu" -v c1="$REPLY" \
    'BEGIN { printf "time: %s: %.0f s wall, %.0f s CPU", name, t1 - t0, c1 - c0 }')
  echo "$line"
  [ -z "${HIDEOUT_STEP_TIMES:-}" ] || echo "$line" >>"$HIDEOUT_STEP_TIMES"
}

step_summary() {
  [ -n "${HIDEOUT_STEP_TIMES:-}" ] && [ -s "$HIDEOUT_STEP_TIMES" ] || return 0
  echo "Time per step (on $(nproc) cores):"
  sed 's/^time: /  /' "$HIDEOUT_STEP_TIMES"
}
