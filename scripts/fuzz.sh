#!/usr/bin/env bash
# Fuzzes every reader of outside input: builds the fuzz targets with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their own (installing the
# compiler first when it is missing), runs each target for the given time, and prints per target
# the executions, the coverage reached and the faults found. Exits non-zero when any target found
# a crash, a leak, a time-out or an out-of-memory; the input that caused it is kept under
# <build>/artifacts/<target>/.
#
#   bash scripts/fuzz.sh [seconds] [build]     (defaults: 60, build-fuzz)
#   FUZZ_TARGETS="daemon_replies shell_files"  only these targets
#   FUZZ_PARALLEL=N                            run N targets at a time (default 1)
#   FUZZ_BUILD=0                               run the targets as they are built
#   JOBS=N                                     compile with N jobs
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${2:-build-fuzz}"
cd "$here"

version="${ZQ_FUZZ_CLANG_VERSION:-19}"
if ! command -v "clang++-$version" >/dev/null 2>&1 ||
  ! compgen -G "/usr/lib/llvm-$version/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  bash scripts/install-deps.sh fuzz || exit 1
fi

build_targets() {
  [ "${FUZZ_BUILD:-1}" = 0 ] || cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "$@"
}

# Assertions stay on (no NDEBUG); -O1 keeps the sanitizers' reports readable and the runs fast.
[ "${FUZZ_BUILD:-1}" = 0 ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER="clang-$version" -DCMAKE_CXX_COMPILER="clang++-$version" \
  -DCMAKE_C_FLAGS="-O1 -g" -DCMAKE_CXX_FLAGS="-O1 -g" \
  -DZQ_FUZZ=ON -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF -DZQ_BUILD_WEB=OFF >/dev/null || exit 1
targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
  build_targets "${targets[@]/#/fuzz-}" || exit 1
else
  build_targets fuzz-targets || exit 1
  for program in "$build"/fuzz/fuzz-*; do targets+=("$(basename "$program" | sed 's/^fuzz-//')"); done
fi
build="$(cd "$build" && pwd)"

# libFuzzer's reports name functions and lines only with the symbolizer of the same release.
export ASAN_SYMBOLIZER_PATH="/usr/lib/llvm-$version/bin/llvm-symbolizer"
export UBSAN_OPTIONS="print_stacktrace=1"

# A time-out is a wall-clock measure: on a machine busy with other work an input can overrun once
# without being slow. One that stops a run is replayed alone three times; only an input that
# overruns each time counts, the others are set aside and the run goes on for the time left.
reproduces_timeout() {
  local name="$1" input="$2" attempt
  for attempt in 1 2 3; do
    "$build/fuzz/fuzz-$name" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=2048 "$input" \
      >/dev/null 2>&1 && return 1
  done
  return 0
}

# One target for the given time: the repository's seeds are read, new inputs go to the build's own
# corpus folder, libFuzzer's output is kept in <build>/fuzz-<target>.log. Leaves
# "<exit code> <executions> <overruns set aside>" in <build>/fuzz-<target>.status.
run_target() {
  local name="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1/" dict=()
  local log="$build/fuzz-$1.log" part="$build/fuzz-$1.part.log"
  local deadline=$((SECONDS + seconds)) code=0 execs=0 set_aside=0 left n input
  rm -rf "$artifacts" "$build/set-aside/$name"
  mkdir -p "$corpus" "$artifacts"
  : >"$log"
  [ -f "fuzz/dictionaries/$name.dict" ] && dict=(-dict="fuzz/dictionaries/$name.dict")
  while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ]; do
    "$build/fuzz/fuzz-$name" "$corpus" "fuzz/corpus/$name" "${dict[@]}" \
      -max_total_time="$left" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" >"$part" 2>&1
    code=$?
    cat "$part" >>"$log"
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$part" | tail -1)
    execs=$((execs + ${n:-0}))
    [ "$code" -eq 0 ] && break
    input=$(find "$artifacts" -type f -name 'timeout-*' | head -1)
    [ -n "$input" ] && [ "$(find "$artifacts" -type f | wc -l)" -eq 1 ] || break
    reproduces_timeout "$name" "$input" && break
    mkdir -p "$build/set-aside/$name"
    mv "$input" "$build/set-aside/$name/"
    set_aside=$((set_aside + 1))
    code=0
  done
  rm -f "$part"
  echo "$code $execs $set_aside" >"$build/fuzz-$name.status"
}

running=0
for name in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz-$name" ] || { echo "no fuzz target $name" >&2; exit 2; }
  echo "fuzzing $name for ${seconds}s..."
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "${FUZZ_PARALLEL:-1}" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '\n%-16s %12s %9s %9s  %s\n' target executions coverage features faults
for name in "${targets[@]}"; do
  log="$build/fuzz-$name.log"
  read -r code execs set_aside <"$build/fuzz-$name.status" || code=1
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  faults=$(find "$build/artifacts/$name" -type f 2>/dev/null | wc -l)
  verdict="none"
  if [ "$code" -ne 0 ] || [ "$faults" -gt 0 ]; then
    verdict="$faults (exit $code; see $log and $build/artifacts/$name/)"
    status=1
  fi
  [ "${set_aside:-0}" -gt 0 ] &&
    verdict+="; $set_aside time-out(s) not reproduced, kept in $build/set-aside/$name/"
  printf '%-16s %12s %9s %9s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$verdict"
done
exit $status
