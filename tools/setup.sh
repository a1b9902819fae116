#!/usr/bin/env bash
# Installs the missing Debian packages, configures and builds. Shared by run.sh and test.sh.
# QUELBROOK_BUILD_DIR and QUELBROOK_BUILD_TYPE choose the build; QUELBROOK_CMAKE_ARGS adds options
# to a first configure; QUELBROOK_CONFIGURE_ONLY=1 stops before building.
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
  # shellcheck disable=SC2086 # the extra options are words
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QUELBROOK_BUILD_TYPE:-RelWithDebInfo}" \
    ${QUELBROOK_CMAKE_ARGS:-}
fi
[[ "${QUELBROOK_CONFIGURE_ONLY:-0}" == 1 ]] && exit 0
cmake --build "$build"
