#!/usr/bin/env bash
# Sets up (packages, build) and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/bin/quirevault "$@"
