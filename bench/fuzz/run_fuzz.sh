#!/bin/bash
# Builds the libFuzzer target over the Gmsh reader with clang (address and
# undefined-behaviour sanitizers) and runs it for a bounded time.
#   bench/fuzz/run_fuzz.sh [seconds, default 600] [jobs, default 1]
# Seeds: the committed .msh fixtures and meshes that gmsh writes (when the
# Python module is there). Findings land in build/fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
build=$root/build/fuzz
# clang 14 rejects some of the code base's constrained members; Debian's
# clang-19 (packages clang-19, libclang-rt-19-dev and libomp-19-dev) builds it.
cc=$(command -v clang-19 || command -v clang)
cxx=$(command -v clang++-19 || command -v clang++)
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVRT_BUILD_BENCH=ON -DVRT_BUILD_FUZZ=ON -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" --target fuzz_gmsh_reader
corpus=$build/corpus
mkdir -p "$corpus" "$build/findings"
cp "$root"/tests/data/gmsh/*.msh "$corpus"/ 2>/dev/null || true
if /usr/bin/python3 -c "import gmsh" 2>/dev/null; then
  /usr/bin/python3 "$root/tests/DataInOut/SimInOut/gmsh/make_gmsh_meshes.py" "$corpus" >/dev/null
  # Keep the seeds small: the large tetrahedron meshes slow every run.
  find "$corpus" -name '*.msh' -size +20k -delete
fi
cd "$build/findings"
exec "$build/bench/fuzz/fuzz_gmsh_reader" "$corpus" -max_total_time="$seconds" \
  -max_len=65536 -timeout=10 -rss_limit_mb=4096 -jobs="$jobs" -workers="$jobs" \
  -print_final_stats=1
