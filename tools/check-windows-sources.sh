#!/usr/bin/env bash
# Checks that the sources a Windows build compiles (every file of app/ and host/ but the *_linux.cpp
# ones and the Linux entry point, with the Windows branches switched on) pass the compiler's syntax
# and type checks, using MinGW-w64 and this machine's Qt headers. Nothing is linked or run.
#
#   tools/check-windows-sources.sh            every source
#   tools/check-windows-sources.sh FILE...    only the named sources
#
# Needs a configured and built tree for the moc output the sources include (QUELBROOK_BUILD_DIR,
# default ./build). Like the unity build (cmake/UnityBuild.cmake), the sources are compiled in
# groups of up to eight by folder; a clash of names between files of a group is mended the same
# way. Runs at most CMAKE_BUILD_PARALLEL_LEVEL (default 3) compilers at a time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELBROOK_BUILD_DIR:-$root/build}"
compiler=x86_64-w64-mingw32-g++-posix
group_size=8

if ! command -v "$compiler" >/dev/null 2>&1; then
  "$root/tools/apt-install.sh" g++-mingw-w64-x86-64-posix
fi
[[ -d "$build/app/app_autogen/include" ]] || { echo "check-windows-sources: build $build first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The cross compiler does not search the system's include folder: lend it the headers it needs.
shims="$work/include"
mkdir -p "$shims/openssl"
for dir in nlohmann qt6keychain qpdf; do ln -s "/usr/include/$dir" "$shims/$dir"; done
ln -s /usr/include/zip.h "$shims/zip.h"
ln -s /usr/include/zipconf.h "$shims/zipconf.h"
ln -s /usr/include/openssl/* /usr/include/x86_64-linux-gnu/openssl/* "$shims/openssl/"

qt=/usr/include/x86_64-linux-gnu/qt6
# In a group, every source is an included file, which g++ takes for a header when it warns of
# a coroutine frame holding a type without linkage: that warning is off.
flags=(-std=c++20 -fcoroutines -fsyntax-only -Wall -Wextra -Wno-attributes -Wno-subobject-linkage -DQT_CORE_LIB
       -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE -I"$root"
       -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" -I"$qt/QtConcurrent" -I"$qt/QtDBus"
       -I"$qt/QtPrintSupport" -I"$qt/QtPdf" -I"$qt/QtPdfWidgets" -I/usr/include/qcoro6 -I/usr/include/qcoro6/QCoro
       -I/usr/include/qcoro6/qcoro -I"$shims" -I"$build/deps/sqlite3" -I"$build/app/app_autogen/include")
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-3}"
cd "$root"

if (($#)); then
  printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} "$compiler" "${flags[@]}" {}
  echo "The named Windows sources pass the compiler's checks."
  exit 0
fi

# The groups: the sources of each folder in name order, split into as few groups of at most eight
# as it takes, filled evenly. The moc output of headers that no source includes comes last.
mkdir -p "$work/units"
find app host -name '*.cpp' ! -name '*_linux.cpp' ! -path host/main.cpp -printf '%h %p\n' | LC_ALL=C sort \
  | awk -v size="$group_size" -v out="$work/units" -v root="$root" '
      function flush(   groups, i, name) {
        if (n == 0) return
        groups = int((n + size - 1) / size)
        name = folder; gsub(/[^A-Za-z0-9]/, "_", name)
        for (i = 0; i < n; i++)
          printf "#include \"%s/%s\"\n", root, files[i] >> (out "/" name "_" int(i * groups / n) ".cpp")
        n = 0
      }
      $1 != folder { flush(); folder = $1 }
      { files[n++] = $2 }
      END { flush() }'
cp "$build/app/app_autogen/mocs_compilation.cpp" "$work/units/app_mocs_compilation.cpp"

find "$work/units" -name '*.cpp' -print0 | LC_ALL=C sort -z \
  | xargs -0 -P "$jobs" -I{} "$compiler" "${flags[@]}" {}
echo "Every Windows source passes the checks."
