#!/usr/bin/env bash
# Usage: scan-test-logs.sh RUN_DIR
# Checks the logs and captured reports the run's whole-program tests kept under RUN_DIR/logs for
# any secret: every bearer and session token the stand-in daemons handed out (RUN_DIR/secrets)
# and every marker text in tests/e2e/secret-markers.txt. Names each file and what it holds
# (never the secret itself) and fails when anything is found.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
run_dir="$1"
logs="$run_dir/logs"
markers_file="$here/tests/e2e/secret-markers.txt"

declare -A kind=()
if [ -d "$run_dir/secrets" ]; then
  while IFS= read -r secret; do
    [ -n "$secret" ] && kind["$secret"]="a token the stand-in daemon handed out"
  done < <(cat "$run_dir"/secrets/* 2>/dev/null)
fi
tokens=${#kind[@]}
while read -r name text _; do
  case "$name" in '' | '#'*) continue ;; esac
  [ -n "${text:-}" ] && kind["$text"]="the marker \"$name\""
done <"$markers_file"
markers=$((${#kind[@]} - tokens))

files=0
[ -d "$logs" ] && files=$(find "$logs" -type f | wc -l)
if [ "${#kind[@]}" -eq 0 ] || [ "$files" -eq 0 ]; then
  echo "Log scan: $files kept log files, $tokens tokens, $markers markers: nothing to check."
  exit 0
fi

patterns="$(mktemp)"
trap 'rm -f "$patterns"' EXIT
printf '%s\n' "${!kind[@]}" >"$patterns"

found=0
while IFS= read -r -d '' file; do
  while IFS= read -r hit; do
    echo "  ${file#"$logs"/} holds ${kind[$hit]}" >&2
    found=$((found + 1))
  done < <(grep -oFf "$patterns" -- "$file" | sort -u)
done < <(grep -rlFZf "$patterns" -- "$logs")

if [ "$found" -gt 0 ]; then
  echo "Log scan: $found secret(s) found in the tests' logs (above)." >&2
  exit 1
fi
echo "Log scan: $files log files hold none of $tokens tokens and $markers markers."
