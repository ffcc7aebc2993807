#!/usr/bin/env bash
# Times the wvt mode against a vectorised numpy evaluation of the same totals
# and nodal fields from the same arrays, in one run, interleaved, and prints
# medians and the ratio as "key: value" lines:
#   vrttool -m wvt (nodal results, integOrder 2, analytic axial flow)
#   bench/Wvt/numpy_wvt.py (2 x 2 x 2 Gauss points, the same eight fields)
# on a box of NX x NY x NZ HEXA8 elements (default 50 x 50 x 40 = 10^5).
# Before timing, the totals of the tool's MATLAB file must equal numpy's.
#
# Settings (environment):
#   VRTTOOL   tool executable; unset: build the release tree with
#             scripts/build-release.sh and use build/release/bin/vrttool
#   WORKDIR   folder for the generated files (default: a new temporary
#             folder, removed at the end)
#   RUNS      timed rounds (default 5), WARMUP rounds (default 1)
#   NX NY NZ  elements per direction
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3
RUNS="${RUNS:-5}"
WARMUP="${WARMUP:-1}"
NX="${NX:-50}" NY="${NY:-50}" NZ="${NZ:-40}"
PROFILE="1+0.1*z+0.05*x*y"

fail() { echo "run_wvt_bench: $*" >&2; exit 1; }

if [[ -z "${VRTTOOL:-}" ]]; then
  bash "$repo/scripts/build-release.sh"
  VRTTOOL="$repo/build/release/bin/vrttool"
fi
[[ -x "$VRTTOOL" ]] || fail "no executable tool at $VRTTOOL"
VRTTOOL="$(cd "$(dirname "$VRTTOOL")" && pwd)/$(basename "$VRTTOOL")"

if [[ -z "${WORKDIR:-}" ]]; then
  WORKDIR="$(mktemp -d)"
  trap 'rm -rf "$WORKDIR"' EXIT
fi
mkdir -p "$WORKDIR"/home "$WORKDIR"/data/Dorvane "$WORKDIR"/config "$WORKDIR"/run
cd "$WORKDIR"
export HOME="$WORKDIR/home" XDG_DATA_HOME="$WORKDIR/data" XDG_CONFIG_HOME="$WORKDIR/config"

echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "load_before: $(cut -d' ' -f1-3 /proc/loadavg)"

"$py" "$here/make_wvt_bench_files.py" "$NX" "$NY" "$NZ" p.vrt s.vrt | sed 's/^/mesh_/'
cat > data/Dorvane/vrttool.xml <<CFG
<vrttoolConfig><fileFormats><input>
<hdf5 id="p" fileName="$WORKDIR/p.vrt"/><hdf5 id="s" fileName="$WORKDIR/s.vrt"/>
</input></fileFormats></vrttoolConfig>
CFG
args="<wvt><primaryMode type=\"grid\"><grid id=\"p\"/></primaryMode>\
<secondaryMode type=\"grid\"><grid id=\"s\"/></secondaryMode>\
<meanFlow type=\"analytical\"><analytical meanVel=\"2\" profile=\"$PROFILE\"/></meanFlow>\
<integOrder>2</integOrder><nodalResults>yes</nodalResults><v_p real=\"0.3\" imag=\"-1.2\"/></wvt>"
tool="cd $WORKDIR/run && $VRTTOOL -m wvt --wvtArgs '$args'"
reference="$py $here/numpy_wvt.py $WORKDIR/p.vrt $WORKDIR/s.vrt 1000 0.3 -1.2 2 '$PROFILE'"

sh -c "$tool" >/dev/null 2>&1 || fail "the wvt run failed: $tool"
sh -c "$reference" > numpy.json || fail "the numpy reference failed"
"$py" - "$WORKDIR/run/wvtout.mat" numpy.json <<'PY' || fail "the tool's totals differ from numpy's"
import json, sys
import h5py
f = h5py.File(sys.argv[1], "r")
ref = json.load(open(sys.argv[2]))
pairs = [("fluid_volume", ref["vol"]), ("u_p_prime_real", ref["up"][0]),
         ("u_p_prime_imag", ref["up"][1]), ("deltaPhi_rad", ref["deltaPhi"]),
         ("mean_velocity_correction_factor", ref["factor"])]
for name, value in pairs:
    got = float(f[name][0])
    if abs(got - value) > 1e-9 * max(1.0, abs(value)):
        sys.exit("%s: tool %r, numpy %r" % (name, got, value))
PY
echo "totals_equal: yes"

"$py" "$repo/bench/Tool/timing.py" run --runs "$RUNS" --warmup "$WARMUP" --export-json wvt.json \
  --cmd wvt "$tool" --cmd numpy "$reference" >/dev/null
"$py" "$repo/bench/Tool/timing.py" keys --prefix wvt wvt.json --ratio wvt numpy
echo "load_after: $(cut -d' ' -f1-3 /proc/loadavg)"
