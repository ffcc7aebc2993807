#!/usr/bin/env bash
# Builds the test tree (debug information, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVRT_SANITIZE=ON -DVRT_BUILD_TESTS=ON \
  -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build build/test -j "$jobs"
# Any sanitizer report ends the test that produced it with a failure.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-4}"
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
