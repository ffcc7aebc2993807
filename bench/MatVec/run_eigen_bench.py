#!/usr/bin/python3
"""Runs the external and the quadratic eigensolver through mtx_bench --eigen
(the outside program is eigs_script.py, scipy's ARPACK) and that scipy call
made directly, on the same pencil in one run, and prints every figure and
the ratios as `key: value` lines.

Usage: run_eigen_bench.py build/release/bench/MatVec/mtx_bench [h [runs]]
The pencil is the P1 stiffness K and mass M of the Laplacian on a gmsh mesh
of the unit square (mesh size h, default 0.0034: about 10^5 unknowns). The
generalised case asks for the 20 eigenvalues of K x = l M x nearest 500
(eigsh); the quadratic case for the 20 of (l^2 M + l C + K) x = 0 nearest 0
with the Rayleigh damping C = 2 M + 1e-4 K, linearised by the first
companion form (eigs on that pencil). Both sides start ARPACK from the
same vector (eigs_script.start_vector) and run with the same memory
settings (eigs_script.memory_settings). Each case runs `runs`
times (default 3), ours and scipy's alternately, the side that goes first
changing from run to run."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_systems import poisson_pencil, threads, write_mtx  # noqa: E402
from eigs_script import memory_settings, start_vector  # noqa: E402

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

bench = os.path.abspath(sys.argv[1])
h = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0034
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "eigs_script.py")
NEV = 20


def external(kind, id_="default"):
    return (f'<external id="{id_}"><cmd>/usr/bin/python3</cmd><arguments><arg>{script}</arg><arg>{kind}</arg>'
            '<number/><shiftPoint/><AFileName>A</AFileName><BFileName>B</BFileName>'
            '<EigenValuesFileName>ev</EigenValuesFileName><EigenVectorsFileName>evec</EigenVectorsFileName>'
            '</arguments></external>')


SECTIONS = {
    "generalised": f"<eigenSolverList>{external('hermitian')}</eigenSolverList>",
    "quadratic": '<eigenSolverList><quadratic id="default"><generalisedEigenSolver id="inner"/>'
                 f'<linearisation>firstCompanion</linearisation></quadratic>{external("general", "inner")}'
                 '</eigenSolverList>',
}


def ours(tmp, case, shift, files):
    xml = os.path.join(tmp, case + ".xml")
    with open(xml, "w") as f:
        f.write(SECTIONS[case])
    args = [bench, files[0], "--eigen", xml, "--nev", str(NEV), "--shift", str(shift)]
    for option, path in zip(("--mass", "--damping"), files[1:]):
        args += [option, path]
    start = time.perf_counter()
    out = subprocess.run(args, check=True, capture_output=True, text=True, cwd=tmp).stdout
    wall = time.perf_counter() - start
    figures = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
    count = int(figures["num_eigenvalues"])
    values = np.array([complex(*map(float, figures[f"eigenvalue_{k}"].split())) for k in range(count)])
    return values, float(figures["max_residual"]), float(figures["setup_s"]) + float(figures["solve_s"]), wall


def compare(case, mine, ref, shift):
    """Both sets sorted by distance to the shift, then by value."""
    key = lambda v: (round(abs(v - shift), 8), v.real, v.imag)  # noqa: E731
    a, b = sorted(mine, key=key), sorted(ref, key=key)
    diff = max(abs(x - y) / abs(y) for x, y in zip(a, b)) if len(a) == len(b) else float("inf")
    print(f"{case}_eigenvalue_max_rel_diff: {diff:.3e}")


def timed(call):
    start = time.perf_counter()
    result = call()
    return result, time.perf_counter() - start


def run(tmp, case, shift, files, reference):
    times, refs = [], []
    for r in range(runs):
        # Each side goes first in every other run: the one that follows the
        # other's exit meets the machine in a state the first did not.
        if r % 2:
            ref, ref_s = timed(reference)
        values, residual, seconds, wall = ours(tmp, case, shift, files)
        if r % 2 == 0:
            ref, ref_s = timed(reference)
        times.append(seconds)
        refs.append(ref_s)
        print(f"{case}_run{r}_ours_s: {seconds:.3f}")
        print(f"{case}_run{r}_ours_wall_s: {wall:.3f}")
        print(f"{case}_run{r}_scipy_s: {ref_s:.3f}")
        print(f"{case}_run{r}_ratio: {seconds / ref_s:.3f}")
        print(f"{case}_run{r}_load_1min: {os.getloadavg()[0]:.1f}")
    print(f"{case}_ours_max_residual: {residual:.3e}")
    compare(case, values, ref, shift)
    print(f"{case}_ratio_median: {statistics.median(t / s for t, s in zip(times, refs)):.3f}")
    print(f"{case}_ratio_best: {min(times) / min(refs):.3f}")


# The direct calls run with the memory settings of the outside program.
memory_settings()
print(f"threads: {threads}")
tmp = tempfile.mkdtemp()
K, M = poisson_pencil(h)
C = (2 * M + 1e-4 * K).tocsr()
n = K.shape[0]
print(f"unknowns: {n}")
print(f"nnz_K: {K.nnz}")
paths = []
for name, mat in (("K", K), ("M", M), ("C", C)):
    paths.append(os.path.join(tmp, name + ".mtx"))
    write_mtx(paths[-1], mat, True)
Kc, Mc = K.tocsc(), M.tocsc()
run(tmp, "generalised", 500.0, paths[:2], lambda: spla.eigsh(Kc, NEV, M=Mc, sigma=500.0, v0=start_vector(n))[0])
start = time.perf_counter()
identity = sp.identity(n, format="csr")
A = sp.bmat([[None, identity], [-K, -C]], format="csc")
B = sp.bmat([[identity, None], [None, M]], format="csc")
print(f"quadratic_scipy_companion_s: {time.perf_counter() - start:.3f}")
run(tmp, "quadratic", 0.0, [paths[0], paths[1], paths[2]], lambda: spla.eigs(A, NEV, M=B, sigma=0.0, v0=start_vector(2 * n))[0])
for path in paths:
    os.unlink(path)
for name in os.listdir(tmp):
    os.unlink(os.path.join(tmp, name))
os.rmdir(tmp)
