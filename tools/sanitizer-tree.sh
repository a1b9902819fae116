#!/usr/bin/env bash
# Configures (once) and builds the sanitizer tree: the application, its tests and the fuzz targets
# compiled with clang with AddressSanitizer and UndefinedBehaviorSanitizer, in groups by folder
# (unity build), the application and the fuzz targets with libFuzzer's instrumentation beside them.
# The sanitized test suite and the fuzz targets share its one compile of the application.
#
#   tools/sanitizer-tree.sh [target...]     (default: the tests and the fuzz targets)
#
# QUELBROOK_SANITIZER_BUILD_DIR chooses the folder (default ./build-sanitize); QUELBROOK_CMAKE_ARGS
# adds options to its first configure. Run the suite in it with
#   QUELBROOK_BUILD_DIR=build-sanitize ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
#     dbus-run-session -- tools/run-tests-in-session.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELBROOK_SANITIZER_BUILD_DIR:-$root/build-sanitize}"

for tool in clang clang++; do
  command -v "$tool" >/dev/null 2>&1 || { echo "sanitizer-tree.sh: $tool is not installed" >&2; exit 2; }
done

if [[ ! -f "$build/build.ninja" ]]; then
  # shellcheck disable=SC2086 # the extra options are words
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DQUELBROOK_SANITIZE=address,undefined -DQUELBROOK_FUZZ=ON ${QUELBROOK_CMAKE_ARGS:-}
fi
targets=("$@")
((${#targets[@]})) || targets=(quelbrook_tests fuzz_targets)
cmake --build "$build" --target "${targets[@]}"
