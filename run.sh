#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Quelbrook.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/setup.sh"
exec "${QUELBROOK_BUILD_DIR:-$root/build}/host/quelbrook" "$@"
