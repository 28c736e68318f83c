#!/usr/bin/env bash
# Runs the benchmarks of a build folder: the Google Benchmark programs, the pages' first-theme
# figure, then the shell against the floor (a bare GTK + WebKitGTK window).
#   scripts/bench.sh [build folder]      BENCH_RUNS, BENCH_IDLE_SECONDS tune the last one.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
export ZQ_BIN_DIR="$build/bin"
failed=0

for program in "$build"/bench/bench-*; do
  name="$(basename "$program")"
  case "$name" in
    bench-floor | bench-shell-vs-floor) continue ;;
  esac
  echo "== $name"
  "$program" || failed=1
done

if [ -d "$here/web/dist" ] && [ -d "$here/web/node_modules" ]; then
  echo "== pages: first theme"
  (cd "$here/web" && node ../bench/pages/first-theme.mjs) || failed=1
fi

echo "== shell against the floor"
"$build/bench/bench-shell-vs-floor" --runs "${BENCH_RUNS:-5}" \
  --idle-seconds "${BENCH_IDLE_SECONDS:-60}" || failed=1
exit "$failed"
