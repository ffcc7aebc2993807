#!/usr/bin/env bash
# The Ginkgo-shaped layer, the Lis-shaped layer and scipy side by side;
# usage: run_bench.sh BUILD_DIR [k] [reps].
set -euo pipefail
build=${1:?build folder}; k=${2:-1000}; reps=${3:-1}
here=$(dirname "$0")
"$build/bench/Ginkgo/bench_Ginkgo" "$k" "$reps"
"$build/bench/Lis/bench_Lis" "$k" "$reps"
/usr/bin/python3 "$here/../Lis/lis_reference.py" "$k" "$reps"
