#!/usr/bin/python3
"""Runs the direct-solver benchmarks with their references in one run:
bench_Direct (2-D Poisson, 10^6 unknowns, and 3-D Poisson, about 10^5) with
scipy's spsolve on the same matrices, and bench_Band (n = 10^6, kl = ku = 10)
with scipy's solve_banded. Prints every key: value line and the ratios.

Usage: run_bench.py BUILD_DIR [REPS] [PART]  (PART: 2d, 3d or band; all by default)
BUILD_DIR is an optimised build configured with -DVRT_BUILD_BENCH=ON."""
import os
import subprocess
import sys

build = sys.argv[1]
reps = sys.argv[2] if len(sys.argv) > 2 else "2"
parts = sys.argv[3:] or ["2d", "3d", "band"]
here = os.path.dirname(os.path.abspath(__file__))
SPSOLVE_LIMIT_S = 300


def run(cmd, timeout=None):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=timeout).stdout
    figures = {}
    for line in out.splitlines():
        key, _, value = line.partition(": ")
        figures[key] = value
    return figures


bench = os.path.join(build, "bench", "Direct")
for dim, k in ((2, 1000), (3, 46)):
    if f"{dim}d" not in parts:
        continue
    f = run([os.path.join(bench, "bench_Direct"), str(k), reps, str(dim)])
    for key, value in f.items():
        print(f"poisson{dim}d_{key}: {value}", flush=True)
    # SuperLU's column ordering fills the 3-D factor heavily: it may not end
    # in reasonable time, which is then the figure.
    try:
        sp = run([sys.executable, os.path.join(here, "spsolve_reference.py"), str(k), "1", str(dim)],
                 timeout=SPSOLVE_LIMIT_S)["spsolve_factor_and_solve_s"]
    except subprocess.TimeoutExpired:
        print(f"poisson{dim}d_spsolve_factor_and_solve_s: > {SPSOLVE_LIMIT_S}", flush=True)
        continue
    print(f"poisson{dim}d_spsolve_factor_and_solve_s: {sp}")
    for what in ("cholmod_spd", "umfpack_nonsym"):
        total = float(f[f"{what}_solver_factor_s"]) + float(f[f"{what}_solver_solve_s"])
        print(f"poisson{dim}d_{what}_solver_over_spsolve_ratio: {total / float(sp):.3f}", flush=True)

if "band" not in parts:
    sys.exit(0)
f = run([os.path.join(bench, "bench_Band"), "1000000", "10", "10", reps])
f.update(run([sys.executable, os.path.join(here, "solve_banded_reference.py"), "1000000", "10", "10", reps]))
for key, value in f.items():
    print(f"{key}: {value}")
ref = float(f["solve_banded_factor_and_solve_s"])
for what in ("lapackLU_plain", "lapackLU_scaled_refined"):
    print(f"{what}_over_solve_banded_ratio: {float(f[what + '_factor_and_solve_s']) / ref:.3f}")
rel = abs(float(f["band_solution_sum"]) - float(f["solve_banded_solution_sum"])) / abs(float(f["solve_banded_solution_sum"]))
print(f"band_solution_sum_relative_difference: {rel:.3e}")
