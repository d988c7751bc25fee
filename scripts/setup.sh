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

# The MariaDB server package enables a system-wide server at every boot; the tests start
# their own. So a server that this set-up installed stays switched off: its systemd links
# go (through systemctl, which needs no running systemd, or by hand where there is none),
# and its SysV start links too. Failing here never fails the set-up.
keep_system_mariadb_off() {
  if command -v systemctl > /dev/null; then
    "${sudo_cmd[@]}" systemctl disable --quiet mariadb.service || true
  elif [[ -d /etc/systemd/system ]]; then
    "${sudo_cmd[@]}" find /etc/systemd/system -type l -lname '*/mariadb.service' -delete || true
  fi
  if command -v update-rc.d > /dev/null && [[ -e /etc/init.d/mariadb ]]; then
    "${sudo_cmd[@]}" update-rc.d mariadb disable > /dev/null 2>&1 || true
  fi
  echo "The system-wide MariaDB server is installed switched off (sudo systemctl enable --now mariadb turns it on)."
}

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
  if [[ " ${missing[*]} " == *" mariadb-server "* ]]; then
    keep_system_mariadb_off
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=$with_tests
cmake --build build -j "$(nproc)"
