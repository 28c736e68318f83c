#!/usr/bin/env bash
# The README's commands on a newcomer's machine: installing packages waits for a package manager
# lock another install holds, and `make run` builds only what running needs.
# Runs against stand-in `apt-get` and `dpkg-query` programs on PATH; nothing is installed.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/zq-install-deps-XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A copy of the script without the pages' folder, so npm is never run.
mkdir -p "$work/repo/scripts" "$work/bin"
cp "$repo/scripts/install-deps.sh" "$work/repo/scripts/"

# Every package is missing; the first `apt-get update` finds the lists' lock held.
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
exit 1
SH
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$FAKE_APT_LOG"
case " $* " in
*" update "*)
  if [ ! -e "$FAKE_APT_LOG.held" ]; then
    : >"$FAKE_APT_LOG.held"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    exit 100
  fi ;;
esac
exit 0
SH
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

export FAKE_APT_LOG="$work/apt.log"
if ! PATH="$work/bin:$PATH" APT_LOCK_RETRY_SECS=0 bash "$work/repo/scripts/install-deps.sh" \
  >"$work/out.txt" 2>&1; then
  fail "install-deps.sh gave up while another install held the lock: $(cat "$work/out.txt")"
fi
updates=$(grep -cw update "$work/apt.log" || true)
[ "$updates" -eq 2 ] || fail "expected the update to be retried once, saw $updates: $(cat "$work/apt.log")"
install=$(grep -w install "$work/apt.log" || true)
[ -n "$install" ] || fail "nothing was installed"
grep -q -- '-o DPkg::Lock::Timeout=[1-9]' <<<"$install" ||
  fail "the install does not wait for the dpkg lock: $install"

# A failure that is not the lock is not retried.
rm -f "$FAKE_APT_LOG" "$FAKE_APT_LOG.held"
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$FAKE_APT_LOG"
echo "E: The repository is not signed." >&2
exit 100
SH
if PATH="$work/bin:$PATH" APT_LOCK_RETRY_SECS=0 bash "$work/repo/scripts/install-deps.sh" \
  >"$work/out.txt" 2>&1; then
  fail "install-deps.sh succeeded although apt-get failed"
fi
[ "$(grep -cw update "$FAKE_APT_LOG")" -eq 1 ] || fail "a failure other than the lock was retried"

# The fuzzing compiler alone: clang with libFuzzer and the sanitizers' runtime, none of the rest.
rm -f "$FAKE_APT_LOG" "$FAKE_APT_LOG.held"
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$FAKE_APT_LOG"
exit 0
SH
if ! PATH="$work/bin:$PATH" bash "$work/repo/scripts/install-deps.sh" fuzz >"$work/out.txt" 2>&1; then
  fail "installing the fuzzing compiler failed: $(cat "$work/out.txt")"
fi
install=$(grep -w install "$FAKE_APT_LOG" || true)
for p in clang-19 libfuzzer-19-dev libclang-rt-19-dev; do
  grep -qw -- "$p" <<<"$install" || fail "the fuzzing install misses $p: $install"
done
grep -qw libgtk-3-dev <<<"$install" && fail "the fuzzing install installs the build's packages: $install"

# `make run` builds the shell and the stand-in daemon only (the pages come with the shell).
plan="$(make -n -C "$repo" run BUILD="$work/build" 2>&1)"
builds="$(grep -E 'cmake --build' <<<"$plan" || true)"
[ -n "$builds" ] || fail "make run builds nothing: $plan"
while IFS= read -r line; do
  [ -z "$line" ] && continue
  grep -q -- '--target' <<<"$line" || fail "make run builds every target: $line"
done <<<"$builds"
grep -q -- '--target morvessa fake-daemon' <<<"$builds" ||
  fail "make run does not build the shell and the stand-in daemon: $builds"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
