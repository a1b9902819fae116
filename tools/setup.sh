#!/usr/bin/env bash
# Installs the missing Debian packages, configures and builds. Shared by run.sh and test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELBROOK_BUILD_DIR:-$root/build}"

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$root/tools/packages.txt"
# npm fetches the pinned sources; the machine may carry its own Node.js, so only add Debian's
# when there is none.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "$root/tools/apt-install.sh" "${missing[@]}"
fi

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QUELBROOK_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build"
