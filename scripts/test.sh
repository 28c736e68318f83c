#!/usr/bin/env bash
# Runs the style checks (clang-format, ESLint), then every test: CTest (native, including the
# whole-program tests under Xvfb), Vitest (pages) and the pages' end-to-end tests in Chromium, then
# two checks of the run itself: no process it started still runs, and no token or marker text
# reached a test's logs. Ends with one line "N passed, N failed".
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
cd "$here"

passed=0
failed=0
status=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); }

# Everything this run starts inherits its mark, ZQ_TEST_RUN_DIR: the final check finds what is left
# running by it. Whole-program tests keep their logs there, and the stand-in daemon notes the tokens
# it hands out there, for the final scan.
run_dir="$build/test-runs/$(date -u +%Y%m%dT%H%M%SZ)-$$"
mkdir -p "$run_dir"
chmod 700 "$build/test-runs" "$run_dir"
export ZQ_TEST_RUN_DIR="$run_dir"

# Style first: a misformatted C++ file or an ESLint finding fails the run like a failing test.
# (clang-tidy is slower than the whole test suite here; `make lint` runs it.)
for check in format eslint; do
  if bash scripts/lint.sh "$check"; then add 1 0; else add 0 1; status=1; fi
done

# Native tests. A private session bus lets the tray and notification tests talk to their fakes.
ctest_log="$build/ctest.log"
# A whole-program test that fails is run once more: under a full parallel run their windows,
# window manager and web processes compete for the machine, and a second failure still fails.
dbus-run-session -- ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 \
  --repeat until-pass:2 2>&1 | tee "$ctest_log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -1)
if [ -n "$summary" ]; then
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
  add $((t - f)) "$f"
else
  status=1
fi

# Pages: unit and component tests.
if [ -f web/package.json ]; then
  report="$build/vitest.json"
  (cd web && npx vitest run --reporter=default --reporter=json --outputFile="$report")
  [ $? -eq 0 ] || status=1
  if [ -f "$report" ]; then
    read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$report")
    add "$p" "$f"
  else
    status=1
  fi
  # Pages in a real browser against the stand-in daemon.
  if grep -q '"e2e"' web/package.json; then
    e2e_log="$build/e2e.log"
    (cd web && ZQ_BUILD_DIR="$build" npm run --silent e2e) 2>&1 | tee "$e2e_log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    # node's test runner closes with "ℹ pass N" and "ℹ fail N".
    p=$(grep -E '^ℹ pass [0-9]+' "$e2e_log" | tail -1 | awk '{print $3}')
    f=$(grep -E '^ℹ fail [0-9]+' "$e2e_log" | tail -1 | awk '{print $3}')
    if [ -n "$p" ] && [ -n "$f" ]; then add "$p" "$f"; else status=1; fi
  fi
fi

# The run itself: nothing of it still runs, and no secret reached a log. The checker must not carry
# the run's mark, or it would find itself.
if env -u ZQ_TEST_RUN_DIR bash scripts/leftover-processes.sh "$run_dir"; then
  echo "No process of this test run is left running."
  add 1 0
else
  add 0 1
fi
if bash scripts/scan-test-logs.sh "$run_dir"; then
  add 1 0
  rm -rf "$run_dir"  # its ledger holds the (test) tokens; nothing to inspect
else
  add 0 1
  echo "The run's logs are kept in $run_dir" >&2
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
