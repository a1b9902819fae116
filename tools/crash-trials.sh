#!/usr/bin/env bash
# Crash trials: runs a backup write, a replace, a merge and a CSV import of a collection in a child
# process, kills it with SIGKILL at a random moment, then starts the collection as the application
# would and checks it (integrity, rows and file contents as before or as the backup or merged, a
# whole safety copy, none or all of the imported rows).
# Usage: tools/crash-trials.sh [RUNS] [BUILD_DIR] [MODE...]   (default 20 runs of each mode, ./build,
#        every mode of backup, replace, merge and import)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20}"
build="${2:-$root/build}"
driver="$build/tools/crash_trial/crash_trial"
modes=(backup replace merge import)
(($# > 2)) && modes=("${@:3}")
[ -x "$driver" ] || { echo "crash-trials: build the crash_trial target first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$driver" prepare "$work/template" >/dev/null

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One uninterrupted run of each mode: it must be sound, and its length bounds the random kill.
declare -A span
for mode in "${modes[@]}"; do
  rm -rf "$work/trial"; cp -a "$work/template" "$work/trial"
  start=$(now_ms)
  "$driver" "$mode" "$work/trial" 2>/dev/null
  span[$mode]=$(( ($(now_ms) - start) * 6 / 5 + 1 ))
  "$driver" check "$work/trial" "$mode" 2>/dev/null >/dev/null || { echo "crash-trials: an uninterrupted $mode is not sound" >&2; exit 1; }
done

failures=0
declare -A outcomes
for run in $(seq 1 "$runs"); do
  for mode in "${modes[@]}"; do
    rm -rf "$work/trial"; cp -a "$work/template" "$work/trial"
    delay=$(( RANDOM * 32768 + RANDOM ))
    delay=$(( delay % span[$mode] ))
    "$driver" "$mode" "$work/trial" 2>/dev/null &
    pid=$!
    sleep "$(awk -v ms="$delay" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! verdict=$("$driver" check "$work/trial" "$mode" 2>/dev/null); then
      failures=$((failures + 1))
      kept="$(mktemp -d /tmp/crash-trial-XXXXXX)"
      cp -a "$work/trial" "$kept/"
      echo "run $run, $mode killed after ${delay} ms: ${verdict:-check failed} (kept in $kept)"
    else
      outcomes["$mode: ${verdict#sound, }"]=$(( ${outcomes["$mode: ${verdict#sound, }"]:-0} + 1 ))
    fi
  done
done
for outcome in "${!outcomes[@]}"; do echo "  $outcome: ${outcomes[$outcome]}"; done
echo "crash-trials: $((runs * ${#modes[@]})) runs, $failures unsound"
[ "$failures" -eq 0 ]
