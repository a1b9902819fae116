#!/usr/bin/env bash
# Adds `#include "moc_<name>.cpp"` at the end of the source of every header under app/ and host/
# that declares a Q_OBJECT, Q_GADGET or Q_NAMESPACE, where the line is missing. The moc output is
# then compiled in its own source's unit, beside the code it belongs to, instead of all of it in
# one file of its own (mocs_compilation.cpp), which would be the last and longest compile of a
# build. Safe to run again: a source that has its line is left alone.
#
#   tools/add-moc-includes.sh          adds the missing lines and names the files it changed
#   tools/add-moc-includes.sh --check  names the sources that miss their line, exits 1 if any
#
# A header's source is <name>.cpp beside it, or <name>_linux.cpp for a class only Linux builds
# (the Windows check compiles no *_linux.cpp). A header with neither keeps its moc output in
# mocs_compilation.cpp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
check=0
[[ "${1:-}" == --check ]] && check=1

missing=0
while IFS= read -r header; do
  name="$(basename "${header%.h}")"
  source=""
  for candidate in "${header%.h}.cpp" "${header%.h}_linux.cpp"; do
    if [[ -f "$candidate" ]]; then
      source="$candidate"
      break
    fi
  done
  [[ -n "$source" ]] || continue
  line="#include \"moc_$name.cpp\""
  grep -qxF "$line" "$source" && continue
  missing=1
  if ((check)); then
    echo "$source: missing $line"
    continue
  fi
  # One blank line before the include, whether or not the file ends with a line end.
  [[ -z "$(tail -c 1 "$source")" ]] || echo >> "$source"
  printf '\n%s\n' "$line" >> "$source"
  echo "$source"
done < <(grep -rlE '^[[:space:]]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)\b' app host --include='*.h' | LC_ALL=C sort)

((check && missing)) && exit 1
exit 0
