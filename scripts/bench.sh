#!/usr/bin/env bash
# Runs the benchmarks and prints their figures: the native programs built in <build>/bench, the
# pages' Vitest benchmarks, the page benchmarks in Chromium (bench/pages/*.mjs), and last the shell
# against the floor (a bare GTK + WebKitGTK window). Figures only: nothing here passes or fails on
# a time, and `make test` never runs it.
#
#   bash scripts/bench.sh [build] [filter]     (filter: run only benchmarks whose name contains it)
#   BENCH_RUNS, BENCH_IDLE_SECONDS tune the shell against the floor.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
filter="${2:-}"
cd "$here"

status=0
wanted() { [ -z "$filter" ] || [[ "$1" == *"$filter"* ]]; }

# The page benchmarks load the built pages: build them from the current sources.
(cd web && npx vite build --logLevel warn) || exit 1

for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  case "$name" in
    bench-floor | bench-shell-vs-floor) continue ;;
  esac
  wanted "$name" || continue
  echo "== $name"
  args=()
  [ "$name" = bench-quick-panel-latency ] && args=(10)
  (cd "$build" && ZQ_BIN_DIR="$build/bin" "$program" "${args[@]}") || status=1
done

if wanted "web-vitest"; then
  echo "== web-vitest"
  (cd web && npm run --silent bench) || status=1
fi

for script in bench/pages/*.mjs; do
  name="pages/$(basename "$script" .mjs)"
  wanted "$name" || continue
  echo "== $name"
  ZQ_BUILD_DIR="$build" node "$script" || status=1
done
if wanted "bench-shell-vs-floor"; then
  echo "== shell against the floor"
  ZQ_BIN_DIR="$build/bin" "$build/bench/bench-shell-vs-floor" --runs "${BENCH_RUNS:-5}" \
    --idle-seconds "${BENCH_IDLE_SECONDS:-60}" || status=1
fi
exit $status
