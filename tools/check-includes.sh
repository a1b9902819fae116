#!/usr/bin/env bash
# Checks that every source of the application and the host compiles on its own. The default build
# compiles in groups (cmake/UnityBuild.cmake), where a file can lean on an include that a file
# before it in its group made; a build file by file (-DQUELBROOK_UNITY=OFF), or a new file that
# moves the groups, would then fail. Each file is only
# parsed and checked (clang -fsyntax-only), with the flags the given clang tree compiles the
# application with, less the sanitizers.
#
#   tools/check-includes.sh [BUILD_DIR]     (default: the sanitizer tree, tools/sanitizer-tree.sh)
#
# Needs that tree built (for the moc output the sources include). Runs as many compilers at a time
# as the machine has cores.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${QUELBROOK_SANITIZER_BUILD_DIR:-$root/build-sanitize}}"
[[ -d "$build/app/app_autogen/include" ]] || { echo "check-includes: build $build first" >&2; exit 2; }

# The compile line of one of the application's units, from the compiler on: without the compiler
# cache, the sanitizers, the dependency file, the unit's output and its input.
unit="$(cd "$build" && ninja -t targets all | awk -F: '!unit && $1 ~ /^app\/CMakeFiles\/app\.dir\/.*\.o$/ { unit = $1 } END { print unit }')"
read -ra words <<<"$(cd "$build" && ninja -t commands "$unit" | tail -n 1)"
command=()
for ((i = 0; i < ${#words[@]}; i++)); do
  word="${words[$i]}"
  if ((${#command[@]} == 0)); then
    [[ "$word" == *clang++ ]] && command+=("$word")
    continue
  fi
  case "$word" in
    -fsanitize* | -fno-sanitize*) ;;
    -MD) ;;
    -MT | -MF | -o | -c) i=$((i + 1)) ;;
    *) command+=("$word") ;;
  esac
done
((${#command[@]})) || { echo "check-includes: $build is not compiled with clang" >&2; exit 2; }
# The moc output of the host and of the import library, which the application's unit does not name.
command+=(-I"$build/host/quelbrook_host_autogen/include" -I"$build/app/app_import_autogen/include")

# Sources the tree compiles alone were checked by its build: those with options of their own, and
# the first source of each group, which its group's unit includes before anything else.
alone="$(mktemp)"
failed="$(mktemp)"
trap 'rm -f "$alone" "$failed"' EXIT
{
  (cd "$build" && ninja -t targets all) | sed -nE 's#^(app|host)/CMakeFiles/[^/]+\.dir/(.*\.cpp)\.o:.*#\1/\2#p'
  find "$build/app" "$build/host" -path '*/Unity/unity_*.cxx' -print0 \
    | xargs -0 -r awk -v root="$root/" '
        /^#/ { if ($1 == "#include") { path = substr($2, 2, length($2) - 2); if (index(path, root) == 1) print substr(path, length(root) + 1) } nextfile }'
} | LC_ALL=C sort -u > "$alone"

# What each source's compile begins with: the library headers included before any line of our own
# code, following our own headers from their first line ("source<TAB>header header ..."). A line that
# is neither blank, a comment, "#pragma once" nor an #include of a library header or of one of our
# headers (by its path from the root, not found beside the file including it) ends it.
leading_headers() {
  awk -v root="$root/" '
    function walk(file,    line, name, folder, ended) {
      if (file in seen) return 1
      seen[file] = 1
      folder = file; sub(/[^/]*$/, "", folder)
      while ((getline line < file) > 0 || (ended = 1) == 0) {
        if (incomment) { if (line ~ /\*\//) incomment = 0; continue }
        if (line ~ /^[ \t]*$/ || line ~ /^[ \t]*\/\//) continue
        if (line ~ /^[ \t]*\/\*/) { if (line !~ /\*\//) incomment = 1; continue }
        if (line ~ /^#pragma once[ \t]*$/) continue
        if (match(line, /^#include <[^>]+>/)) { headers = headers " " substr(line, 11, RLENGTH - 11); continue }
        if (match(line, /^#include "[^"]+"/)) {
          name = substr(line, 11, RLENGTH - 11)
          if ((root name) in seen) break
          if (folder != root && (getline line < (folder name)) >= 0) { close(folder name); break }
          if ((getline line < (root name)) < 0) break
          close(root name)
          if (!walk(root name)) break
          continue
        }
        break
      }
      close(file)
      return ended
    }
    { delete seen; headers = ""; incomment = 0; walk(root $0); print $0 "\t" substr(headers, 2) }'
}

# Sources that begin with the same library headers are checked from one precompiled header of them,
# in the same order: their compile then goes on from where it would have been on their own, without
# parsing those headers once per source.
work="$(mktemp -d)"
trap 'rm -f "$alone" "$failed"; rm -rf "$work"' EXIT
cd "$root"
find app host -name '*.cpp' ! -name '*_win.cpp' | LC_ALL=C sort | LC_ALL=C comm -23 - "$alone" | leading_headers > "$work/leads"
cut -f2 "$work/leads" | grep -v '^$' | LC_ALL=C sort | uniq -d | awk -v out="$work" '
  { name = out "/lead" NR ".h"; n = split($0, headers, " "); for (i = 1; i <= n; i++) print "#include <" headers[i] ">" > name
    close(name); print $0 "\t" name }' > "$work/shared"
# A precompiled header that does not build leaves its sources to parse their headers themselves.
cut -f2 "$work/shared" | tr '\n' '\0' \
  | xargs -0 -r -I{} -P "$(nproc)" sh -c 'header="$1"; shift; "$@" -x c++-header "$header" -o "$header.pch" || rm -f "$header.pch"' \
      precompile {} "${command[@]}"
awk -F'\t' 'NR == FNR { pch[$1] = $2 ".pch"; next } { print $1 "\t" (($2 in pch) ? pch[$2] : "") }' "$work/shared" "$work/leads" \
  | tr '\t\n' '\0\0' | xargs -0 -n 2 -P "$(nproc)" bash -c '
      words=$(($# - 2)) source="${@: -2:1}" pch="${@: -1}"
      [[ -f "$pch" ]] || pch=
      "${@:1:words}" -fsyntax-only ${pch:+-include-pch "$pch"} "$source" || echo "$source" >> "'"$failed"'"' check "${command[@]}"
if [[ -s "$failed" ]]; then
  echo "check-includes: these sources do not compile on their own (an include they need is missing):" >&2
  sed 's/^/  /' "$failed" >&2
  exit 1
fi
echo "Every source of the application and the host compiles on its own."
