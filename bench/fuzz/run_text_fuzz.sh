#!/bin/bash
# Builds one libFuzzer target over the text formats (the .mesh reader, the
# scattered-data CSV and CSVT readers and the geometry-file reader) with
# clang and runs it for a bounded time; the configuration is that of run_fuzz.sh.
#   bench/fuzz/run_text_fuzz.sh mesh|csv|csvt|geometry [seconds, default 600]
# Seeds come from the readers' test fixtures. Findings land in
# build/fuzz/findings-<kind>.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
kind=$1
seconds=${2:-600}
build=$root/build/fuzz
cc=$(command -v clang-19 || command -v clang)
cxx=$(command -v clang++-19 || command -v clang++)
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVRT_BUILD_BENCH=ON -DVRT_BUILD_FUZZ=ON -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target "fuzz_${kind}_reader"
corpus=$build/corpus-$kind
mkdir -p "$corpus" "$build/findings-$kind"
case $kind in
  mesh) /usr/bin/python3 "$root/tests/DataInOut/SimInOut/mesh/make_bad_meshes.py" "$corpus" >/dev/null
        rm -f "$corpus/corpus.json" ;;
  csv) cp "$root"/tests/data/ScatteredData/*.csv "$corpus"/ ;;
  # Step values, geometry and two value files, separated by NUL bytes.
  csvt) printf '0\n1\0000,0\n1,0\n2,1\n\0001,2\n3,4\n\0001.5+i2,-1e-3+i2\n1,2\n' > "$corpus/steps.seed"
        printf '0.5\n1\000"a",0\n1,0\n\0001,2,3\n' > "$corpus/quoted.seed" ;;
  # Selector byte (delimiter, node column), then data lines.
  geometry) printf ',# c\n1,0,0,1,1,0,0,0,1,0,0,1.5\n3,0,0,-1,1,0,0,0,1,0,0,2e-3,0.1,0.2,0.3\n' > "$corpus/lines.seed"
        printf '\001  5;1;0;0;0;1;0;0;0;1;0.5;0.5\n\n#\n' > "$corpus/semicolon.seed" ;;
esac
cd "$build/findings-$kind"
exec "$build/bench/fuzz/fuzz_${kind}_reader" "$corpus" -max_total_time="$seconds" \
  -max_len=16384 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
