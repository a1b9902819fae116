#!/usr/bin/env bash
# Crash trials: runs a backup write, a replace, a merge, a repair and a CSV import of a collection
# in a child process, kills it with SIGKILL at a random moment, then starts the collection as the
# application would and checks it: integrity; nothing left behind (unfinished or incoming files,
# staging folders, files no row names, an unfinished install); rows and file contents as before or
# as the backup, merged or repaired; a whole safety copy; none or all of the imported rows. The
# backup shares records and file names with the collection, with other details and other bytes,
# so a file changed without its row (or a row without its file) shows.
# Half the kills land anywhere in the child's run, start-up included; the other half inside the
# write itself, after the collection has started: the child kills itself there with SIGKILL, as a
# write can last a few milliseconds only.
# Usage: tools/crash-trials.sh [RUNS] [BUILD_DIR] [MODE...]   (default 20 runs of each mode, ./build,
#        every mode of backup, replace, merge, repair and import)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20}"
build="${2:-$root/build}"
driver="$build/tools/crash_trial/crash_trial"
modes=(backup replace merge repair import)
(($# > 2)) && modes=("${@:3}")
[ -x "$driver" ] || { echo "crash-trials: build the crash_trial target first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$driver" prepare "$work/template" >/dev/null

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
fresh_trial() {
  rm -rf "$work/trial"; cp -a "$work/template" "$work/trial"
  "$driver" ready "$work/trial" "$1"
}
random_below() { echo $(( (RANDOM * 32768 + RANDOM) % $1 )); }
sleep_ms() { sleep "$(awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }')"; }

# One uninterrupted run of each mode: it must be sound, and its lengths bound the random kills:
# the whole run, and the write after start-up.
declare -A span write_span
for mode in "${modes[@]}"; do
  fresh_trial "$mode"
  start=$(now_ms)
  "$driver" "$mode" "$work/trial" >"$work/out" 2>/dev/null
  span[$mode]=$(( ($(now_ms) - start) * 6 / 5 + 1 ))
  written=$(sed -n 's/^written //p' "$work/out")
  write_span[$mode]=$(( ${written:-0} * 6 / 5 + 1 )) # microseconds
  "$driver" check "$work/trial" "$mode" 2>/dev/null >/dev/null || { echo "crash-trials: an uninterrupted $mode is not sound" >&2; exit 1; }
done

failures=0
declare -A outcomes
for run in $(seq 1 "$runs"); do
  for mode in "${modes[@]}"; do
    fresh_trial "$mode"
    if (( run % 2 == 0 )); then
      delay=$(random_below "${write_span[$mode]}")
      placed="in the write"
      unit="us"
      # In a subshell of its own, which takes the shell's note of the kill with it.
      (CRASH_TRIAL_KILL_AFTER_US="$delay" "$driver" "$mode" "$work/trial" >/dev/null 2>&1 || true) 2>/dev/null
    else
      delay=$(random_below "${span[$mode]}")
      placed="from the start"
      unit="ms"
      "$driver" "$mode" "$work/trial" >/dev/null 2>&1 &
      pid=$!
      sleep_ms "$delay"
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
    if ! verdict=$("$driver" check "$work/trial" "$mode" 2>/dev/null); then
      failures=$((failures + 1))
      kept="$(mktemp -d /tmp/crash-trial-XXXXXX)"
      cp -a "$work/trial" "$kept/"
      echo "run $run, $mode killed $placed after ${delay} $unit: ${verdict:-check failed} (kept in $kept)"
    else
      outcome="$mode, killed $placed: ${verdict#sound, }"
      outcomes["$outcome"]=$(( ${outcomes["$outcome"]:-0} + 1 ))
    fi
  done
done
for outcome in "${!outcomes[@]}"; do echo "  $outcome: ${outcomes[$outcome]}"; done | sort
echo "crash-trials: $((runs * ${#modes[@]})) runs, $failures unsound"
[ "$failures" -eq 0 ]
