#!/usr/bin/env bash
# Sets up what is missing, builds the program alone (not the tests nor the benchmark), and starts
# Quelbrook with the arguments given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QUELBROOK_BUILD_DIR:-$root/build}"
QUELBROOK_CONFIGURE_ONLY=1 "$root/tools/setup.sh"
cmake --build "$build" --target quelbrook
exec "$build/host/quelbrook" "$@"
