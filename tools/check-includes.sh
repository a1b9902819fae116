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
command+=(-I"$build/host/quelbrook_host_autogen/include" -I"$build/app/app_import_autogen/include" -fsyntax-only)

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

cd "$root"
find app host -name '*.cpp' ! -name '*_win.cpp' | LC_ALL=C sort | LC_ALL=C comm -23 - "$alone" | tr '\n' '\0' \
  | xargs -0 -P "$(nproc)" -I{} sh -c '"$@" {} || echo {} >> "'"$failed"'"' check "${command[@]}"
if [[ -s "$failed" ]]; then
  echo "check-includes: these sources do not compile on their own (an include they need is missing):" >&2
  sed 's/^/  /' "$failed" >&2
  exit 1
fi
echo "Every source of the application and the host compiles on its own."
