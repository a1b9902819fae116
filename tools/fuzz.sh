#!/usr/bin/env bash
# Builds the fuzz targets of tools/fuzz in the sanitizer tree (tools/sanitizer-tree.sh: clang's
# libFuzzer instrumentation and sanitizers), then runs each from its seeds for a few seconds.
# Exits non-zero when a target fails to build or finds a fault; what it found is kept under the
# build tree's fuzz-findings folder.
#
#   tools/fuzz.sh [seconds per target] [target name...]
#
# The default of 8 seconds runs every target in about a minute. Names are those of the sources,
# without "_fuzz.cpp" ("date_time_value"); all targets run when none is named. -O1 without debug
# information keeps the build affordable; rebuild with -g to read a finding's lines.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELBROOK_SANITIZER_BUILD_DIR:-$root/build-sanitize}"
seconds="${1:-8}"
shift $(($# > 0 ? 1 : 0))

QUELBROOK_SANITIZER_BUILD_DIR="$build" "$root/tools/sanitizer-tree.sh" fuzz_targets

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/tools/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
fi

findings="$build/fuzz-findings"
mkdir -p "$findings"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for name in "${targets[@]}"; do
  program="$build/tools/fuzz/${name}_fuzz"
  seeds="$root/tools/fuzz/seeds/$name"
  if [[ ! -x "$program" ]]; then
    echo "fuzz.sh: no target named $name" >&2
    failed+=("$name")
    continue
  fi
  mkdir -p "$work/$name"
  echo "== $name: ${seconds}s"
  # New inputs go to a scratch corpus; the seeds stay as they are in the repository.
  if ! QT_QPA_PLATFORM=offscreen "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work/$name" "$seeds" \
      >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    failed+=("$name")
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$work/$name.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "fuzz.sh: findings or failures in: ${failed[*]} (inputs in $findings)" >&2
  exit 1
fi
echo "fuzz.sh: every target ran without a finding"
