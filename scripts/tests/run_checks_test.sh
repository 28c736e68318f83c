#!/usr/bin/env bash
# The test run's own checks: a process carrying the run's mark is named and stopped (one of
# another run is left alone), and a token or marker text in a kept log fails the scan, which names
# the file and what it holds but never prints the secret.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/zq-run-checks-XXXXXX")"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pids=()
cleanup() {
  [ "${#pids[@]}" -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

run="$work/run"
other="$work/other-run"
mkdir -p "$run/secrets" "$run/logs/Suite.Test-1-0/logs"

# Left running: one process of this run, one of another run.
ZQ_TEST_RUN_DIR="$run" setsid sleep 300 </dev/null >/dev/null 2>&1 &
ours=$!
ZQ_TEST_RUN_DIR="$other" setsid sleep 300 </dev/null >/dev/null 2>&1 &
theirs=$!
pids+=("$ours" "$theirs")
if env -u ZQ_TEST_RUN_DIR bash "$repo/scripts/leftover-processes.sh" "$run" 2>"$work/left.txt"; then
  fail "a process of the run was left running unnoticed"
fi
grep -q "pid $ours: .*sleep" "$work/left.txt" || fail "the leftover was not named: $(cat "$work/left.txt")"
grep -q "pid $theirs" "$work/left.txt" && fail "a process of another run was named"
kill -0 "$ours" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$ours/stat" 2>/dev/null)" != Z ] &&
  fail "the leftover was not stopped"
kill -0 "$theirs" 2>/dev/null || fail "a process of another run was stopped"
env -u ZQ_TEST_RUN_DIR bash "$repo/scripts/leftover-processes.sh" "$run" 2>/dev/null ||
  fail "a second check still finds something"

# Clean logs pass; a token or a marker in one fails, without the secret on the screen.
token="t0k3n-$RANDOM$RANDOM"
session="s-$RANDOM$RANDOM"
printf '%s\n%s\n' "$token" "$session" >"$run/secrets/dezuvov-1.txt"
echo '{"message":"connected to daemon"}' >"$run/logs/Suite.Test-1-0/logs/morvessa-gui.json.2026-01-01"
bash "$repo/scripts/scan-test-logs.sh" "$run" >/dev/null 2>&1 || fail "clean logs failed the scan"

marker="$(awk '!/^#/ && NF >= 2 {print $2; exit}' "$repo/tests/e2e/secret-markers.txt")"
echo "GET /ws?auth=Session%20$session" >"$run/logs/Suite.Test-1-0/shell-output.txt"
echo "frame was not JSON: $marker" >"$run/logs/Suite.Test-1-0/dezuvov.log"
if bash "$repo/scripts/scan-test-logs.sh" "$run" >"$work/scan.txt" 2>&1; then
  fail "a session token and a marker in the logs passed the scan"
fi
grep -q "Suite.Test-1-0/shell-output.txt holds a token" "$work/scan.txt" ||
  fail "the file with the token was not named: $(cat "$work/scan.txt")"
grep -q "Suite.Test-1-0/dezuvov.log holds the marker" "$work/scan.txt" ||
  fail "the file with the marker was not named: $(cat "$work/scan.txt")"
grep -qF -e "$session" -e "$token" -e "$marker" "$work/scan.txt" && fail "the scan printed a secret"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
