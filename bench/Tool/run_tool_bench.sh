#!/usr/bin/env bash
# Times vrttool against the standard HDF5 tools on the same files, in one run,
# interleaved (each round runs every command once, so that a change of the
# machine's load hits all of them), and prints medians and ratios of the wall
# time and of the CPU time (user + system of each run, from the operating
# system's accounting of the child) as "key: value" lines:
#   vrttool -m scalardiff REF TEST   against  h5diff -p EPS REF TEST
#   vrttool -m relL2diff REF TEST    against  h5diff -p EPS REF TEST
#   vrttool -m convert REF OUT.h5    against  an h5py copy of every dataset
# on three pairs of files (bench/Tool/make_bench_files.py):
#   big_raw    a box of 101^3 nodes (10^6 HEXA8 elements) with ten steps of a
#              nodal scalar (10^7 values per file), one value perturbed,
#              stored uncompressed
#   big_zip    the same stored as the writer stores it (shuffle, deflate 1)
#   small      a regression-size pair: 8^3 nodes (343 elements), two steps of
#              a three-component nodal result
#
# Settings (environment):
#   VRTTOOL   tool executable; unset: build the release tree with
#             scripts/build-release.sh and use build/release/bin/vrttool
#   WORKDIR   folder for the generated files (default: a new temporary folder,
#             removed at the end)
#   RUNS      timed rounds (default 7; the small pair 5 times as many),
#             WARMUP rounds (default 1)
#   EPS       tolerance of the comparisons (default 1e-6)
#   PAIRS     which pairs to run (default "big_raw big_zip small")
#   LOADED    1: time every pair a second time with the machine loaded by one
#             busy process per core (nproc of them, bounded to 10 minutes
#             each, ended after the pair's rounds); the load average before,
#             loaded and after is printed with the figures (default 0)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3
RUNS="${RUNS:-7}"
WARMUP="${WARMUP:-1}"
EPS="${EPS:-1e-6}"
PAIRS="${PAIRS:-big_raw big_zip small}"
LOADED="${LOADED:-0}"

fail() { echo "run_tool_bench: $*" >&2; exit 1; }

command -v h5diff >/dev/null || fail "h5diff not found (Debian package hdf5-tools)"
"$py" -c "import h5py, numpy" 2>/dev/null || fail "$py lacks h5py or numpy"

source "$repo/bench/support/tool_sandbox.sh"
echo "load_before: $(cut -d' ' -f1-3 /proc/loadavg)"

generate() {  # pair
  case "$1" in
    big_raw) "$py" "$here/make_bench_files.py" --nodes 101 101 101 --steps 10 --scalar --one \
               --level 0 "$1"_ref.h5 "$1"_test.h5 ;;
    big_zip) "$py" "$here/make_bench_files.py" --nodes 101 101 101 --steps 10 --scalar --one \
               --level 1 "$1"_ref.h5 "$1"_test.h5 ;;
    small)   "$py" "$here/make_bench_files.py" --nodes 8 8 8 --steps 2 --level 1 \
               "$1"_ref.h5 "$1"_test.h5 ;;
    *) fail "unknown pair $1" ;;
  esac
}

check_pair() {  # pair: both sides pass at EPS, fail at 1e-14; convert equals the h5py copy
  local ref="$1_ref.h5" test="$1_test.h5" out converted
  for mode in scalardiff relL2diff; do
    out="$($VRTTOOL -m $mode --eps "$EPS" "$ref" "$test" 2>&1)" \
      || fail "$mode reported differences within $EPS on $1: $out"
    if $VRTTOOL -m $mode --eps 1e-14 "$ref" "$test" >/dev/null 2>&1; then
      fail "$mode passed the perturbed file of $1 at eps 1e-14"
    fi
  done
  h5diff -p "$EPS" "$ref" "$test" >/dev/null || fail "h5diff reported differences within $EPS"
  if h5diff -q -p 1e-14 "$ref" "$test" >/dev/null 2>&1; then
    fail "h5diff passed the perturbed file of $1 at eps 1e-14"
  fi
  out="$($VRTTOOL -m convert "$ref" "$1"_converted.h5 2>&1)" || fail "convert failed: $out"
  # The writer places its file by its own settings; the success line names it.
  converted="$(sed -n 's/^Output successfully written to //p' <<<"$out" | tail -1)"
  [[ -f "$converted" ]] || fail "convert names no written file: $out"
  "$py" "$here/h5py_copy.py" --level 1 "$ref" "$1"_copied.h5 || fail "h5py copy failed"
  for obj in /Mesh /Results; do
    h5diff "$converted" "$1"_copied.h5 "$obj" "$obj" >/dev/null \
      || fail "$obj of the converted file $converted differs from the h5py copy"
  done
}

for pair in $PAIRS; do
  echo "== $pair: generating"
  generate "$pair" | sed "s/^/${pair}_files: /"
  echo "${pair}_file_size: $(du -h "${pair}_ref.h5" | cut -f1)"
  check_pair "$pair"
  runs=$RUNS
  [[ $pair == small ]] && runs=$((RUNS * 5))
  ref="${pair}_ref.h5" test="${pair}_test.h5"
  loads=0
  [[ $LOADED == 1 ]] && loads="0 $(nproc)"
  for load in $loads; do
    prefix="$pair"
    [[ $load != 0 ]] && prefix="${pair}_loaded"
    "$py" "$here/timing.py" run --runs "$runs" --warmup "$WARMUP" --export-json "$prefix.json" \
      --load "$load" \
      --cmd scalardiff "$VRTTOOL -m scalardiff --eps $EPS $ref $test" \
      --cmd relL2diff "$VRTTOOL -m relL2diff --eps $EPS $ref $test" \
      --cmd h5diff "h5diff -p $EPS $ref $test" \
      --cmd convert "$VRTTOOL -m convert $ref ${pair}_converted.h5" \
      --cmd h5py_copy "$py $here/h5py_copy.py --level 1 $ref ${pair}_copied.h5" >/dev/null
    "$py" "$here/timing.py" keys --prefix "$prefix" "$prefix.json" \
      --ratio scalardiff h5diff --ratio relL2diff h5diff --ratio convert h5py_copy
  done
done
echo "load_after: $(cut -d' ' -f1-3 /proc/loadavg)"
