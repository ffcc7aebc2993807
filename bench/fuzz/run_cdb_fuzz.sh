#!/bin/bash
# Builds the libFuzzer target over the ANSYS reader (the fuzz tree of
# run_fuzz.sh) and runs it for a bounded time.
#   bench/fuzz/run_cdb_fuzz.sh [seconds, default 600] [jobs, default 1]
# Seeds: the generated ANSYS files of every form and the corpus of bad
# files of the tests. Findings land in build/fuzz/cdb-findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
build=$root/build/fuzz
cc=$(command -v clang-19 || command -v clang)
cxx=$(command -v clang++-19 || command -v clang++)
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVRT_BUILD_BENCH=ON -DVRT_BUILD_FUZZ=ON -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target fuzz_cdb_reader
corpus=$build/cdb-corpus
mkdir -p "$corpus" "$build/cdb-findings"
/usr/bin/python3 "$root/tests/DataInOut/SimInOut/AnsysCDB/check_bad_cdb.py" --write "$corpus" >/dev/null
/usr/bin/python3 "$root/tests/DataInOut/SimInOut/AnsysCDB/cdb_meshes.py" "$corpus" >/dev/null
cd "$build/cdb-findings"
exec "$build/bench/fuzz/fuzz_cdb_reader" "$corpus" -max_total_time="$seconds" \
  -max_len=65536 -timeout=10 -rss_limit_mb=4096 -jobs="$jobs" -workers="$jobs" \
  -print_final_stats=1
