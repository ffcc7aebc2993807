#!/bin/bash
# Builds one libFuzzer target with clang (address and undefined-behaviour
# sanitizers) and runs it for a bounded time.
#   bench/fuzz/run_fuzz.sh [gmsh|hdf5|cdb|mesh|csv|csvt|geometry|wvtargs|wvtfiles, default gmsh] [seconds, default 600] [jobs, default 1]
# Seeds come from each reader's test fixtures (gmsh also from meshes gmsh
# writes, when the Python module is there). Findings land in
# build/fuzz/findings-<target>.
# wvtargs and wvtfiles run the whole wvt mode on the shipped case
# (examples/wvt): the first mutates the --wvtArgs text, the second the
# primary mode file; each process works in /tmp/vrt-<target>-fuzz-<pid>.
# clang 14 rejects some of the code base's constrained members; Debian's
# clang-19 builds it (apt-get install clang-19 libclang-rt-19-dev libomp-19-dev).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:-gmsh}
seconds=${2:-600}
jobs=${3:-1}
case "$target" in
  gmsh|hdf5|cdb|mesh|csv|csvt|geometry|wvtargs|wvtfiles) ;;
  *) echo "unknown fuzz target '$target' (gmsh, hdf5, cdb, mesh, csv, csvt, geometry, wvtargs or wvtfiles)" >&2; exit 2 ;;
esac
build=$root/build/fuzz
cc=$(command -v clang-19 || command -v clang)
cxx=$(command -v clang++-19 || command -v clang++)
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVRT_BUILD_BENCH=ON -DVRT_BUILD_FUZZ=ON -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target "fuzz_${target}_reader"
corpus=$build/corpus-$target
findings=$build/findings-$target
mkdir -p "$corpus" "$findings"
maxlen=65536
case "$target" in
  gmsh)
    cp "$root"/tests/data/gmsh/*.msh "$corpus"/ 2>/dev/null || true
    if /usr/bin/python3 -c "import gmsh" 2>/dev/null; then
      /usr/bin/python3 "$root/tests/DataInOut/SimInOut/gmsh/make_gmsh_meshes.py" "$corpus" >/dev/null
      # Keep the seeds small: the large tetrahedron meshes slow every run.
      find "$corpus" -name '*.msh' -size +20k -delete
    fi ;;
  hdf5)
    cp "$root"/tests/data/hdf5/bad/*.vrt "$corpus"/ 2>/dev/null || true
    cp "$root"/tests/data/hdf5/*.vrt "$root"/tests/data/hdf5/*.h5 "$corpus"/ 2>/dev/null || true
    find "$corpus" -size +64k -delete ;;
  cdb)
    /usr/bin/python3 "$root/tests/DataInOut/SimInOut/AnsysCDB/check_bad_cdb.py" --write "$corpus" >/dev/null
    /usr/bin/python3 "$root/tests/DataInOut/SimInOut/AnsysCDB/cdb_meshes.py" "$corpus" >/dev/null ;;
  mesh)
    /usr/bin/python3 "$root/tests/DataInOut/SimInOut/mesh/make_bad_meshes.py" "$corpus" >/dev/null
    rm -f "$corpus/corpus.json"
    maxlen=16384 ;;
  csv)
    cp "$root"/tests/data/ScatteredData/*.csv "$corpus"/
    maxlen=16384 ;;
  csvt)
    # Step values, geometry and two value files, separated by NUL bytes.
    printf '0\n1\0000,0\n1,0\n2,1\n\0001,2\n3,4\n\0001.5+i2,-1e-3+i2\n1,2\n' > "$corpus/steps.seed"
    printf '0.5\n1\000"a",0\n1,0\n\0001,2,3\n' > "$corpus/quoted.seed"
    maxlen=16384 ;;
  geometry)
    # Selector byte (delimiter, node column), then data lines.
    printf ',# c\n1,0,0,1,1,0,0,0,1,0,0,1.5\n3,0,0,-1,1,0,0,0,1,0,0,2e-3,0.1,0.2,0.3\n' > "$corpus/lines.seed"
    printf '\001  5;1;0;0;0;1;0;0;0;1;0.5;0.5\n\n#\n' > "$corpus/semicolon.seed"
    maxlen=16384 ;;
  wvtargs)
    # The shipped args.xml, the README's inline JSON and the tests' texts.
    /usr/bin/python3 "$root/bench/fuzz/wvt_seeds.py" "$corpus"
    maxlen=8192 ;;
  wvtfiles)
    cp "$root/examples/wvt/primary.vrt" "$corpus/"
    /usr/bin/python3 "$root/tests/vrttool/wvt/make_wvt_fixtures.py" "$corpus" >/dev/null
    find "$corpus" -size +64k -delete ;;
esac
case "$target" in
  hdf5|wvtfiles|wvtargs)
    # The wvt mode reads its files with the HDF5 reader too.
    export LSAN_OPTIONS="suppressions=$root/bench/fuzz/hdf5-library-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" ;;
esac
case "$target" in
  wvtargs|wvtfiles)
    # The HDF5 reader and the grid go parallel above a size; one thread per
    # fuzzing process keeps the load at the number of jobs.
    export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1} ;;
esac
cd "$findings"
timeout=10
case "$target" in
  hdf5|wvtargs|wvtfiles)
    # The reader reads a file's variable-length strings in a child process
    # first (the library can crash or loop on a damaged global heap), so a
    # hang costs that child's time limit: give each input more than that.
    timeout=25 ;;
esac
mode=(-jobs="$jobs" -workers="$jobs")
exec "$build/bench/fuzz/fuzz_${target}_reader" "$corpus" -max_total_time="$seconds" \
  -max_len="$maxlen" -timeout="$timeout" -rss_limit_mb=4096 "${mode[@]}" -print_final_stats=1 \
  -artifact_prefix="$findings/"
