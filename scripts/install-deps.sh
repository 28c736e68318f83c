#!/usr/bin/env bash
# Installs every Debian and npm package the project needs. Safe to run again:
# apt skips what is present and npm ci is skipped when node_modules matches the lock file.
#   bash scripts/install-deps.sh          everything the build, `make run` and `make test` need
#   bash scripts/install-deps.sh fuzz     only the fuzzing compiler (clang, libFuzzer) `make fuzz` needs
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-all}"
# The newest clang Debian 12 offers that compiles the whole tree.
fuzz_clang_version="${ZQ_FUZZ_CLANG_VERSION:-19}"

debian_packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libnotify-dev
  libx11-dev libxext-dev libxtst-dev libxi-dev libxfixes-dev libegl-dev libgl-dev libsqlite3-dev
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libcurl4-openssl-dev libspdlog-dev libfmt-dev libzip-dev libbrotli-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool openbox dbus dbus-x11 at-spi2-core
  webkit2gtk-driver imagemagick sakura xterm
  chromium chromium-driver fonts-dejavu-core
  stress
)
# Node.js comes with the machine; Debian's own nodejs is only a fallback.
command -v npm >/dev/null 2>&1 || debian_packages+=(nodejs npm)
if [ "$what" = fuzz ]; then
  debian_packages=("clang-$fuzz_clang_version" "libfuzzer-$fuzz_clang_version-dev"
    "libclang-rt-$fuzz_clang_version-dev")
fi

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Another package install (a fresh machine's automatic updates, say) may hold the package
# manager's lock: wait for it, up to APT_LOCK_WAIT_SECS, instead of failing.
lock_wait="${APT_LOCK_WAIT_SECS:-900}"
apt_get() { $SUDO apt-get -o "DPkg::Lock::Timeout=$lock_wait" "$@"; }

# `apt-get update` takes the package lists' lock, which not every apt release waits for: retry
# while apt reports that lock as held, until the same deadline.
update_package_lists() {
  local deadline=$((SECONDS + lock_wait)) output status
  while :; do
    output="$(apt_get update 2>&1)" && { printf '%s\n' "$output"; return 0; }
    status=$?
    printf '%s\n' "$output" >&2
    if ! grep -qiE 'could not get lock|unable to lock|is another process using it' <<<"$output" ||
      [ "$SECONDS" -ge "$deadline" ]; then
      return "$status"
    fi
    echo "Waiting for another package install to finish..." >&2
    sleep "${APT_LOCK_RETRY_SECS:-5}"
  done
}

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  update_package_lists
  DEBIAN_FRONTEND=noninteractive apt_get install -y --no-install-recommends "${missing[@]}"
fi

# The pages' packages, pinned by the lock file.
if [ "$what" != fuzz ] && [ -f "$here/web/package-lock.json" ]; then
  stamp="$here/web/node_modules/.install-stamp"
  if [ ! -f "$stamp" ] || [ "$here/web/package-lock.json" -nt "$stamp" ]; then
    (cd "$here/web" && npm ci --no-audit --no-fund)
    touch "$stamp"
  fi
fi
