#!/usr/bin/env bash
# Checks that the sources a Windows build compiles (every file of app/ and host/ but the *_linux.cpp
# ones and the Linux entry point, with the Windows branches switched on) compile with MinGW-w64 and
# this machine's Qt headers, and that every function, variable and class member of our own code
# that they use is defined by one of them: a declaration whose only definition lives in a
# *_linux.cpp file would otherwise show only when a Windows build links. Nothing is linked or run.
#
#   tools/check-windows-sources.sh            every source, compiled to objects, then the symbols
#   tools/check-windows-sources.sh FILE...    only the named sources, syntax and type checks only
#
# Needs a configured and built tree for the moc output the sources include (QUELBROOK_BUILD_DIR,
# default ./build). Grouped as the unity build groups them (cmake/UnityBuild.cmake), by folder,
# small folders packed together, but up to thirty-two sources a group, which costs less than
# sixteen here, where nothing is optimised; a clash of names between files of a group is mended
# the same way. Runs at most CMAKE_BUILD_PARALLEL_LEVEL (default 3) compilers at a time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELBROOK_BUILD_DIR:-$root/build}"
compiler=x86_64-w64-mingw32-g++-posix
# LLVM's nm reads these objects' symbols in a fraction of a second where MinGW's takes a minute:
# that one's time grows with the square of an object's sections, one per inline function here.
nm=llvm-nm
demangle=x86_64-w64-mingw32-c++filt
group_size=32

if ! command -v "$compiler" >/dev/null 2>&1; then
  "$root/tools/apt-install.sh" g++-mingw-w64-x86-64-posix
fi
if ! command -v "$nm" >/dev/null 2>&1; then
  "$root/tools/apt-install.sh" llvm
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
flags=(-std=c++20 -fcoroutines -Wall -Wextra -Wno-attributes -Wno-subobject-linkage -DQT_CORE_LIB
       -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE -I"$root"
       -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" -I"$qt/QtNetwork" -I"$qt/QtConcurrent" -I"$qt/QtDBus"
       -I"$qt/QtPrintSupport" -I"$qt/QtPdf" -I"$qt/QtPdfWidgets" -I/usr/include/qcoro6 -I/usr/include/qcoro6/QCoro
       -I/usr/include/qcoro6/qcoro -I"$shims" -I"$build/deps/sqlite3" -I"$build/app/app_autogen/include"
       -I"$build/app/app_import_autogen/include")
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-3}"
cd "$root"

if (($#)); then
  printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} "$compiler" "${flags[@]}" -fsyntax-only {}
  echo "The named Windows sources pass the compiler's checks."
  exit 0
fi

# The groups, as in the unity build: the sources of each folder in name order; a folder of more than
# thirty-two split into as few groups as it takes, filled evenly; smaller folders packed in path
# order with their neighbours while a pack stays at or under thirty-two. The moc output of headers
# that no source includes comes last.
mkdir -p "$work/units"
find app host -name '*.cpp' ! -name '*_linux.cpp' ! -path host/main.cpp -printf '%h %p\n' | LC_ALL=C sort \
  | awk -v size="$group_size" -v out="$work/units" -v root="$root" '
      function unit(name) { gsub(/[^A-Za-z0-9]/, "_", name); return out "/" name ".cpp" }
      function flush(   groups, i) {
        if (n == 0) return
        if (n > size) {
          groups = int((n + size - 1) / size)
          for (i = 0; i < n; i++) printf "#include \"%s/%s\"\n", root, files[i] >> unit(folder "_" int(i * groups / n))
        } else {
          if (packed + n > size) packed = 0
          if (packed == 0) pack = folder "_on"
          for (i = 0; i < n; i++) printf "#include \"%s/%s\"\n", root, files[i] >> unit(pack)
          packed += n
        }
        n = 0
      }
      $1 != folder { flush(); folder = $1 }
      { files[n++] = $2 }
      END { flush() }'
# Included where it lies, so that the moc output it names is found beside it.
for library in app app_import; do
  printf '#include "%s"\n' "$build/app/${library}_autogen/mocs_compilation.cpp" > "$work/units/${library}_mocs_compilation.cpp"
done

# Objects without optimisation or debug information: only their symbols are read. A group of
# thirty-two can hold more sections than the Windows object format's default allows: -mbig-obj.
find "$work/units" -name '*.cpp' -print0 | LC_ALL=C sort -z \
  | xargs -0 -P "$jobs" -I{} "$compiler" "${flags[@]}" -O0 -g0 -Wa,-mbig-obj -c {} -o {}.o

# Our own names: the namespaces of app/ and host/, and the names that our headers declare outside
# any namespace (app/util, app/state and the application's own files): classes and free functions
# written at the start of a line, forward declarations left out.
own_names="$work/own-names"
{
  printf '%s\n' platform security file_dialogs data models services reports ui state media host
  find app host -name '*.h' -print0 | xargs -0 awk '
    FNR == 1 { depth = 0 }
    /^namespace [A-Za-z_:]+ \{/ { depth++; next }
    /^} \/\/ namespace/ { depth--; next }
    depth > 0 || /^(class|struct) [A-Za-z_][A-Za-z0-9_]*;/ { next }
    match($0, /^(class|struct|union|enum|enum class) [A-Za-z_][A-Za-z0-9_]*/) {
      name = substr($0, 1, RLENGTH); sub(/.* /, "", name); print name; next
    }
    match($0, /^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&][A-Za-z_][A-Za-z0-9_]*\(/) {
      name = substr($0, 1, RLENGTH - 1); sub(/.*[ *&]/, "", name); print name
    }'
} | LC_ALL=C sort -u > "$own_names"

# The symbols the objects use but none defines, demangled; ours are those whose name starts with
# one of our names, also behind "vtable for" and the like.
"$nm" --undefined-only --format=just-symbols "$work"/units/*.o | LC_ALL=C sort -u > "$work/used"
"$nm" --defined-only --format=just-symbols "$work"/units/*.o | LC_ALL=C sort -u > "$work/defined"
LC_ALL=C comm -23 "$work/used" "$work/defined" | "$demangle" \
  | awk -v names="$own_names" '
      BEGIN { while ((getline name < names) > 0) own[name] = 1 }
      {
        name = $0
        sub(/^(vtable|construction vtable|typeinfo|typeinfo name|VTT|guard variable) for /, "", name)
        sub(/^(non-virtual|virtual) thunk to /, "", name)
        if (match(name, /^[A-Za-z_][A-Za-z0-9_]*/) && (substr(name, 1, RLENGTH) in own)) print $0
      }' | LC_ALL=C sort > "$work/missing"
if [[ -s "$work/missing" ]]; then
  echo "check-windows-sources: used by the Windows sources but defined by none of them:" >&2
  sed 's/^/  /' "$work/missing" >&2
  exit 1
fi
echo "Every Windows source compiles, and every name of our own that they use is defined."
