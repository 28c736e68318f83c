#!/usr/bin/env bash
# Usage: leftover-processes.sh RUN_DIR
# Finds the processes a test run left running: those whose environment carries the run's mark,
# ZQ_TEST_RUN_DIR=RUN_DIR (stand-in daemons, test shells, private buses, X servers, browsers: all
# inherit it from scripts/test.sh). Processes of other runs and other users never carry it.
# Waits briefly for those already on their way out, then names the rest, stops them (SIGTERM,
# then SIGKILL) so the next run starts clean, and fails. Run it without the mark itself.
set -uo pipefail
run_dir="$1"
mark="ZQ_TEST_RUN_DIR=$run_dir"
me=$$

marked() {
  local pid entry
  for dir in /proc/[0-9]*; do
    pid="${dir#/proc/}"
    [ "$pid" = "$me" ] && continue
    # Builtins only: no child of ours is alive (and marked) while we look.
    local -a env=()
    { mapfile -d "" -t env <"$dir/environ"; } 2>/dev/null || continue
    for entry in "${env[@]}"; do
      if [ "$entry" = "$mark" ]; then
        local stat="" state
        { read -r stat <"$dir/stat"; } 2>/dev/null || true
        state="${stat##*) }"
        state="${state%% *}"
        # A zombie has ended; its parent only has not reaped it yet.
        [ "$state" = Z ] || echo "$pid"
        break
      fi
    done
  done
}

describe() {
  local pid=$1 exe args
  exe="$(readlink "/proc/$pid/exe" 2>/dev/null || echo '?')"
  args="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  echo "  pid $pid: $exe (${args% })"
}

# Processes that were just stopped may need a moment to end.
deadline=$((SECONDS + 10))
left=($(marked))
while [ "${#left[@]}" -gt 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.2
  left=($(marked))
done
[ "${#left[@]}" -eq 0 ] && exit 0

echo "The test run left ${#left[@]} process(es) of its own running:" >&2
for pid in "${left[@]}"; do describe "$pid" >&2; done
kill -TERM "${left[@]}" 2>/dev/null
deadline=$((SECONDS + 10))
while [ "$SECONDS" -lt "$deadline" ]; do
  alive=($(marked))
  [ "${#alive[@]}" -eq 0 ] && break
  sleep 0.2
done
alive=($(marked))
[ "${#alive[@]}" -gt 0 ] && kill -KILL "${alive[@]}" 2>/dev/null
echo "They have been stopped." >&2
exit 1
