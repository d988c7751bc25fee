#!/usr/bin/env bash
# Sets up (packages, build) and runs every test. Tests start the servers they need
# (an HTTP server and a MariaDB server on loopback) themselves and stop them after.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
