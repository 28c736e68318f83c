#!/usr/bin/env bash
# Runs the benchmark programs of a build: the Google Benchmark ones as they are, the whole-program
# ones with their own defaults. Figures go to standard output; nothing here is a pass/fail test.
set -uo pipefail
build="${1:-build}"
cd "$build" || exit 1
status=0
for program in bench/*; do
  [[ -x "$program" && -f "$program" ]] || continue
  echo "== $(basename "$program")"
  case "$(basename "$program")" in
    bench-quick-panel-latency) ZQ_BIN_DIR=bin "$program" 10 || status=1 ;;
    bench-startup) ZQ_BIN_DIR=bin "$program" || status=1 ;;
    *) "$program" || status=1 ;;
  esac
done
exit $status
