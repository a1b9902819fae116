#!/usr/bin/env bash
# Checks that the sources a Windows build compiles (every file but the *_linux.cpp ones, with the
# Windows branches switched on) pass the compiler's syntax and type checks, using MinGW-w64 and
# this machine's Qt headers. Nothing is linked or run. Needs a configured build (./test.sh or
# ./run.sh first). With file names as arguments, checks only those. Runs at most
# CMAKE_BUILD_PARALLEL_LEVEL (default 3) compilers at a time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELBROOK_BUILD_DIR:-$root/build}"
compiler=x86_64-w64-mingw32-g++-posix

if ! command -v "$compiler" >/dev/null 2>&1; then
  "$root/tools/apt-install.sh" g++-mingw-w64-x86-64-posix
fi

# The cross compiler does not search the system's include folder: lend it the headers it needs.
shims="$(mktemp -d)"
trap 'rm -rf "$shims"' EXIT
for dir in nlohmann qt6keychain qpdf; do ln -s "/usr/include/$dir" "$shims/$dir"; done
ln -s /usr/include/zip.h "$shims/zip.h"
ln -s /usr/include/zipconf.h "$shims/zipconf.h"
mkdir "$shims/openssl"
ln -s /usr/include/openssl/* /usr/include/x86_64-linux-gnu/openssl/* "$shims/openssl/"

qt=/usr/include/x86_64-linux-gnu/qt6
flags=(-std=c++20 -fcoroutines -fsyntax-only -Wall -Wextra -Wno-attributes -DQT_CORE_LIB
       -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE -I"$root"
       -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" -I"$qt/QtConcurrent" -I"$qt/QtDBus"
       -I"$qt/QtPrintSupport" -I"$qt/QtPdf" -I"$qt/QtPdfWidgets" -I/usr/include/qcoro6 -I/usr/include/qcoro6/QCoro
       -I/usr/include/qcoro6/qcoro -I"$shims" -I"$build/deps/sqlite3" -I"$build/app/app_autogen/include")

cd "$root"
if (($#)); then
  printf '%s\0' "$@"
else
  find app host -name '*.cpp' ! -name '*_linux.cpp' -print0
fi | xargs -0 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" -I{} "$compiler" "${flags[@]}" {}
echo "Every Windows source passes the checks."
