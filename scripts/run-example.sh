#!/usr/bin/env bash
# Builds the release tool and runs it on the example files in examples/: a
# scalardiff of the file under test against the reference, then a convert of
# the reference. Prints the measurement lines and verdicts; the full console
# output, the run-information files and the converted file are left in
# build/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/build-release.sh
tool="$root/build/release/bin/vrttool"

work="$root/build/example"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

echo "== scalardiff examples/reference.vrt examples/under_test.vrt"
status=0
"$tool" -m scalardiff "$root/examples/reference.vrt" "$root/examples/under_test.vrt" \
  >scalardiff.log 2>&1 || status=$?
grep -E '<DartMeasurement|No differences larger|^error:' scalardiff.log || true
echo "exit code $status (full output: build/example/scalardiff.log)"
[ "$status" -eq 0 ] || exit "$status"

echo "== convert examples/reference.vrt converted.h5"
status=0
"$tool" -m convert "$root/examples/reference.vrt" converted.h5 >convert.log 2>&1 || status=$?
grep -E 'Found|Output successfully written' convert.log || true
echo "exit code $status (full output: build/example/convert.log)"
exit "$status"
