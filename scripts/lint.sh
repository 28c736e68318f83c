#!/usr/bin/env bash
# Style checks. `lint.sh format` and `lint.sh eslint` are quick and run before every `make test`;
# `lint.sh tidy <build>` runs clang-tidy over the compile database (slow: see README).
#   lint.sh [all|format|tidy|eslint] [build-dir]
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
what="${1:-all}"
build="${2:-build}"
status=0

cxx_files() {
  git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc' ':!:web/**'
}

check_format() {
  local format="${CLANG_FORMAT:-clang-format-14}"
  command -v "$format" >/dev/null || format=clang-format
  # --dry-run -Werror fails on a file clang-format would change; nothing is rewritten.
  local bad
  bad=$(cxx_files | xargs -P "$(nproc)" -n 20 sh -c \
    'for f; do "$0" --dry-run -Werror --style=file "$f" >/dev/null 2>&1 || echo "$f"; done' \
    "$format" | sort)
  if [ -n "$bad" ]; then
    echo "$bad"
    echo "clang-format: $(wc -l <<<"$bad") of $(cxx_files | wc -l) files differ from .clang-format" \
      "(fix: $format -i <file>)"
    return 1
  fi
  echo "clang-format: $(cxx_files | wc -l) files formatted"
}

check_eslint() {
  [ -f web/package.json ] || return 0
  echo "eslint: web/"
  (cd web && npm run --silent lint)
}

check_tidy() {
  local db="$build/compile_commands.json"
  if [ ! -f "$db" ]; then
    echo "clang-tidy: no $db (configure first: make configure)"
    return 1
  fi
  local runner="${RUN_CLANG_TIDY:-run-clang-tidy-14}"
  command -v "$runner" >/dev/null || runner=run-clang-tidy
  local log="$build/clang-tidy.log"
  echo "clang-tidy: $(grep -c '"file"' "$db") translation units, log in $log"
  # The shim lets clang 14 parse std::source_location with libstdc++ 12. The compile database is
  # GCC's: its GCC-only warning flags are not clang's to judge, and under -Werror (a CI-style
  # build) clang would fail every file on them. Generated sources in the build folder are not ours
  # to lint, nor is the assembly that embeds the pages.
  "$runner" -p "$build" -j "${TIDY_JOBS:-$(nproc)}" -quiet \
    -extra-arg=-include -extra-arg="$here/scripts/lint/source_location_shim.hpp" \
    -extra-arg=-Wno-unknown-warning-option \
    "^$here/(zq-|app/|tools/|tests/|bench/).*\.cpp$" >"$log" 2>&1
  local rc=$?
  local findings
  findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u)
  if [ -n "$findings" ]; then
    echo "$findings"
    echo "clang-tidy: $(wc -l <<<"$findings") findings"
    return 1
  fi
  return $rc
}

case "$what" in
  format) check_format || status=1 ;;
  eslint) check_eslint || status=1 ;;
  tidy) check_tidy || status=1 ;;
  all)
    check_format || status=1
    check_eslint || status=1
    check_tidy || status=1
    ;;
  *) echo "usage: lint.sh [all|format|tidy|eslint] [build-dir]" >&2; exit 2 ;;
esac
exit $status
