#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/.
#   setup.sh          the programs only (scripts/packages.txt; tests and benchmarks off)
#   setup.sh --tests  the programs, the tests and the benchmarks (adds scripts/test-packages.txt)
# Safe to run again, in either form and order: it installs only what is missing and builds
# only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=OFF
lists=(scripts/packages.txt)
if [[ "${1:-}" == "--tests" ]]; then
  with_tests=ON
  lists+=(scripts/test-packages.txt)
fi

wanted=$(cat "${lists[@]}" | grep -v '^#' | grep -v '^$')
missing=()
for package in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  # The MariaDB server package must not start a system-wide server: tests start their own.
  printf '#!/bin/sh\nexit 101\n' > /tmp/qv-policy-rc.d && chmod +x /tmp/qv-policy-rc.d
  if [[ ! -e /usr/sbin/policy-rc.d ]]; then
    "${sudo_cmd[@]}" cp /tmp/qv-policy-rc.d /usr/sbin/policy-rc.d
    trap '"${sudo_cmd[@]}" rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=$with_tests
cmake --build build -j "$(nproc)"
