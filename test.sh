#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test offscreen inside a private D-Bus session
# with a throwaway, unlocked keyring.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/setup.sh"
exec dbus-run-session -- "$root/tools/run-tests-in-session.sh" "$@"
