#!/usr/bin/env bash
# Starts the shell from the build folder. The shell keeps a daemon running by itself: it adopts a
# running one, or starts the `dezuvov` beside it (the stand-in daemon in a development build).
# When a real daemon is installed on PATH, it is started first so that the shell adopts it.
set -euo pipefail
build="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run this from a desktop session (or set DISPLAY, e.g. under Xvfb)." >&2
  exit 1
fi
real_daemon="$(command -v dezuvov || true)"
if [ -n "$real_daemon" ] && [ "$real_daemon" != "$(realpath "$build/bin/dezuvov" 2>/dev/null)" ]; then
  pgrep -x dezuvov >/dev/null || (setsid "$real_daemon" >/dev/null 2>&1 &)
fi
# The stand-in the shell starts keeps its state in the data folder and records this machine's
# clipboard (tests leave this unset and keep it in memory).
export ZQ_FAKE_DAEMON_LOCAL=1
exec "$build/bin/morvessa" "${@:2}"
