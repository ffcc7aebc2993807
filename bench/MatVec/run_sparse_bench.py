#!/usr/bin/python3
"""Runs bench_Sparse and the scipy reference one after the other and prints
both figures and their ratio as `key: value` lines.
Usage: run_sparse_bench.py build/release/bench/MatVec/bench_Sparse"""
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
bench = sys.argv[1]
ours = json.loads(subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.3"],
                                 check=True, capture_output=True, text=True).stdout)
ref = {}
for line in subprocess.run(["/usr/bin/python3", os.path.join(here, "sparse_reference.py")], check=True,
                           capture_output=True, text=True).stdout.splitlines():
    key, value = line.split(": ")
    ref[key] = float(value)

times = {b["name"].replace("/real_time", ""): b for b in ours["benchmarks"]}
for name, b in times.items():
    extra = f" GBps: {b['bytes_per_second'] / 1e9:.2f}" if "bytes_per_second" in b else ""
    print(f"{name}_ms: {b['real_time']:.4f}{extra}")
triad = times["BM_StreamTriad"]["bytes_per_second"] / 1e9
print(f"stream_triad_GBps: {triad:.2f}")
for key, value in sorted(ref.items()):
    print(f"{key}: {value}")
for kind in ("Real", "Complex"):
    for target in (1000000, 10000000):
        nnz = int(times[f"BM_CrsMult{kind}/{target}/1"]["nnz"])
        ref_ms = ref[f"scipy_mult_{kind.lower()}_nnz{nnz}_ms"]
        one = times[f"BM_CrsMult{kind}/{target}/1"]
        full = times[f"BM_CrsMult{kind}/{target}/0"]
        print(f"ratio_crs_{kind.lower()}_nnz{nnz}_1thread_vs_scipy: {one['real_time'] / ref_ms:.3f}")
        print(f"ratio_crs_{kind.lower()}_nnz{nnz}_allthreads_GBps_vs_triad: "
              f"{full['bytes_per_second'] / 1e9 / triad:.3f}")
for target in (1000000, 10000000):
    s = times[f"BM_ScrsMultReal/{target}/1"]["real_time"]
    c = times[f"BM_CrsMultReal/{target}/1"]["real_time"]
    print(f"ratio_scrs_vs_crs_{target}_1thread: {s / c:.3f}")
graph = times["BM_GraphOfTetrahedra/iterations:3"]["real_time"]
coo = [v for k, v in ref.items() if k.startswith("scipy_coo_to_csr")][0]
print(f"ratio_graph_vs_scipy_coo_to_csr: {graph / coo:.3f}")
print(f"ratio_graph_vs_scipy_pairs_and_coo_to_csr: {graph / ref['scipy_pairs_and_coo_to_csr_ms']:.3f}")
