#!/usr/bin/python3
"""Values of a three-dof first-order function at the 8 Gauss points of
every hexahedron against numpy, in one run.

usage: run_bench.py path/to/bench_FeFunction [cells per direction, default 47]

The mesh is the unit cube in n^3 hexahedra (about 10^5 for n = 47), each
turned by a random rotation of its reference shape, with random nodal
coefficients. Ours: FeFunction<double>::GetVector at every
point (the time of the point mapping, measured separately, subtracted).
numpy: the gather of the element coefficients (elements x 8 nodes x 3) and
einsum with the 8 x 8 shape values the program used. Prints one
"key: value" line per figure and the largest difference of the values."""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

# The unit cube in n^3 hexahedra (turned by random rotations of their
# reference shape) of the numbering benchmark.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "FeSpace"))
from run_bench import cube  # noqa: E402


def main():
    binary = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 47
    nodes, hexes = cube(n)
    coefs = np.random.default_rng(1).uniform(-1, 1, size=(len(nodes), 3))
    with tempfile.TemporaryDirectory() as tmp:
        files = [os.path.join(tmp, f) for f in ("nodes.f64", "hexes.i32", "coefs.f64", "shape.f64", "values.f64")]
        nodes.astype(np.float64).tofile(files[0])
        hexes.astype(np.int32).tofile(files[1])
        coefs.astype(np.float64).tofile(files[2])
        out = subprocess.run([binary, *files], check=True, capture_output=True, text=True).stdout
        ours = {k: float(v) for k, v in (line.split(": ") for line in out.splitlines())}
        shape = np.fromfile(files[3]).reshape(8, 8)
        mine = np.fromfile(files[4]).reshape(len(hexes), 8, 3)
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        gathered = coefs[hexes - 1]  # elements x 8 nodes x 3
        ref = np.einsum("qi,eid->eqd", shape, gathered)
        best = min(best, time.perf_counter() - start)
    points = len(hexes) * 8
    print(f"elements: {len(hexes)}")
    print(f"points: {points}")
    print(f"mapping_s: {ours['mapping_s']:.4f}")
    print(f"getvector_s: {ours['getvector_s']:.4f}")
    print(f"numpy_gather_einsum_s: {best:.4f}")
    print(f"getvector_ns_per_point: {1e9 * ours['getvector_s'] / points:.1f}")
    print(f"numpy_ns_per_point: {1e9 * best / points:.1f}")
    print(f"ratio: {ours['getvector_s'] / best:.2f}")
    print(f"max_abs_difference: {np.abs(mine - ref).max():.3e}")


if __name__ == "__main__":
    main()
