#!/usr/bin/env bash
# Builds the optimised tree used for running the tool and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVRT_BUILD_TESTS=OFF "$@"
cmake --build build/release -j "$(nproc)"
