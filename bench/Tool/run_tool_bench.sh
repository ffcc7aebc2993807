#!/usr/bin/env bash
# Times vrttool against the standard HDF5 tools on the same files, in one run:
#   vrttool -m scalardiff REF TEST   against  h5diff -p EPS REF TEST
#   vrttool -m convert REF OUT.h5    against  an h5py copy of every dataset
# and prints the median times and the ratios tool / reference.
#
# Settings (environment):
#   VRTTOOL   tool executable; unset: build the release tree with
#             scripts/build-release.sh and use build/release/bin/vrttool
#   WORKDIR   folder for the generated files (default: a new temporary folder,
#             removed at the end)
#   RUNS      timed runs per command (default 5), WARMUP (default 1)
#   EPS       tolerance of both comparisons (default 1e-6)
#   NODES     nodes per box edge, "NX NY NZ" (default "100 100 100")
#   STEPS     steps of the nodal result (default 3)
#   LEVEL     deflate level of the generated files (default 1, the writer's
#             default; 0 stores them contiguous). The h5py copy always
#             compresses at level 1, as the tool's writer does by default.
#   TIMER     "hyperfine" or "loop" (default: hyperfine when installed)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3
RUNS="${RUNS:-5}"
WARMUP="${WARMUP:-1}"
EPS="${EPS:-1e-6}"
NODES="${NODES:-100 100 100}"
STEPS="${STEPS:-3}"
LEVEL="${LEVEL:-1}"

fail() { echo "run_tool_bench: $*" >&2; exit 1; }

command -v h5diff >/dev/null || fail "h5diff not found (Debian package hdf5-tools)"
"$py" -c "import h5py, numpy" 2>/dev/null || fail "$py lacks h5py or numpy"

if [[ -z "${VRTTOOL:-}" ]]; then
  bash "$repo/scripts/build-release.sh"
  VRTTOOL="$repo/build/release/bin/vrttool"
fi
[[ -x "$VRTTOOL" ]] || fail "no executable tool at $VRTTOOL"
VRTTOOL="$(cd "$(dirname "$VRTTOOL")" && pwd)/$(basename "$VRTTOOL")"

if [[ -z "${TIMER:-}" ]]; then
  if ! command -v hyperfine >/dev/null && [[ $(id -u) -eq 0 ]]; then
    apt-get install -y hyperfine >/dev/null 2>&1 || true
  fi
  if command -v hyperfine >/dev/null; then TIMER=hyperfine; else TIMER=loop; fi
fi

if [[ -z "${WORKDIR:-}" ]]; then
  WORKDIR="$(mktemp -d)"
  trap 'rm -rf "$WORKDIR"' EXIT
fi
mkdir -p "$WORKDIR"/home "$WORKDIR"/data "$WORKDIR"/config
cd "$WORKDIR"
# A user's configuration file must not change the tool's settings.
export HOME="$WORKDIR/home" XDG_DATA_HOME="$WORKDIR/data" XDG_CONFIG_HOME="$WORKDIR/config"

echo "== generating files in $WORKDIR"
# shellcheck disable=SC2086
"$py" "$here/make_bench_files.py" --nodes $NODES --steps "$STEPS" --level "$LEVEL" ref.h5 test.h5

diff_tool="$VRTTOOL -m scalardiff --eps $EPS ref.h5 test.h5"
diff_ref="h5diff -p $EPS ref.h5 test.h5"
conv_tool="$VRTTOOL -m convert ref.h5 converted.h5"
conv_ref="$py $here/h5py_copy.py --level 1 ref.h5 copied.h5"

echo "== checking that both sides do the work"
out="$($diff_tool 2>&1)" || fail "scalardiff reported differences within $EPS: $out"
grep -q "No differences larger than tolerance found." <<<"$out" \
  || fail "scalardiff did not report its verdict: $out"
$diff_ref >/dev/null || fail "h5diff reported differences within $EPS"
if $VRTTOOL -m scalardiff --eps 1e-14 ref.h5 test.h5 >/dev/null 2>&1; then
  fail "scalardiff passed a perturbed file at eps 1e-14"
fi
if h5diff -q -p 1e-14 ref.h5 test.h5 >/dev/null 2>&1; then
  fail "h5diff passed a perturbed file at eps 1e-14"
fi
out="$($conv_tool 2>&1)" || fail "convert failed: $out"
# The writer places its file by its own settings; the success line names it.
converted="$(sed -n 's/^Output successfully written to //p' <<<"$out" | tail -1)"
[[ -f "$converted" ]] || fail "convert names no written file: $out"
$conv_ref || fail "h5py copy failed"
for obj in /Mesh /Results; do
  h5diff "$converted" copied.h5 "$obj" "$obj" >/dev/null \
    || fail "$obj of the converted file $converted differs from the h5py copy"
done

echo "== timing ($TIMER, $RUNS runs)"
time_pair() {  # json name1 cmd1 name2 cmd2
  if [[ $TIMER == hyperfine ]]; then
    hyperfine -N --warmup "$WARMUP" --runs "$RUNS" --export-json "$1" \
      -n "$2" "$3" -n "$4" "$5"
  else
    "$py" "$here/timing.py" run --runs "$RUNS" --warmup "$WARMUP" --export-json "$1" \
      --cmd "$2" "$3" --cmd "$4" "$5"
  fi
}
time_pair scalardiff.json "vrttool scalardiff" "$diff_tool" "h5diff -p $EPS" "$diff_ref"
time_pair convert.json "vrttool convert" "$conv_tool" "h5py copy" "$conv_ref"

echo
echo "== results"
echo "- Machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "- Date: $(date '+%Y-%m-%d %H:%M')"
echo "- Files: $("$py" -c "import h5py; f=h5py.File('ref.h5','r'); print(f['Mesh/Nodes/Coordinates'].shape[0], 'nodes,', f['Mesh/Elements/Types'].shape[0], 'HEXA8 elements,', 3*$STEPS*f['Mesh/Nodes/Coordinates'].shape[0], 'result values')"), deflate level $LEVEL, $(du -h ref.h5 | cut -f1) per file"
"$py" "$here/timing.py" ratios scalardiff.json convert.json
