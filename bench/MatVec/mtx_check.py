#!/usr/bin/python3
"""Checks mtx_bench against numpy on scipy-written files and its errors on
broken ones. Usage: mtx_check.py build/release/bench/MatVec/mtx_bench"""
import os
import subprocess
import sys
import tempfile

import numpy as np
import scipy.io
import scipy.sparse as sp

driver = sys.argv[1]
rng = np.random.default_rng(5)
failures = []


def run(*args):
    p = subprocess.run([driver, *args], capture_output=True, text=True)
    values = dict(line.split(": ", 1) for line in p.stdout.splitlines())
    return p.returncode, values, p.stderr


with tempfile.TemporaryDirectory() as d:
    # Real general, rectangular, with duplicate entries (summed) and empty rows.
    rows = rng.integers(0, 2000, 12000)
    rows[rows % 9 == 4] = 7
    cols = rng.integers(0, 1500, 12000)
    vals = rng.standard_normal(12000)
    a = sp.coo_matrix((vals, (rows, cols)), shape=(2000, 1500))
    scipy.io.mmwrite(f"{d}/A.mtx", a)
    b = rng.standard_normal((1500, 1))
    scipy.io.mmwrite(f"{d}/b.mtx", b)
    want = np.linalg.norm(a.tocsr() @ b[:, 0])
    code, out, err = run(f"{d}/A.mtx", f"{d}/b.mtx")
    if code != 0 or abs(float(out["norm2_Ab"]) - want) > 1e-12 * want:
        failures.append(f"real general: {code} {out.get('norm2_Ab')} vs {want} {err}")
    # Complex symmetric (not Hermitian), with missing diagonals.
    n = 3000
    u = sp.random(n, n, density=0.002, random_state=3, format="coo")
    u = sp.triu(u, k=1) + sp.diags(np.where(np.arange(n) % 5 == 0, 0.0, 2.0))
    u = u.astype(np.complex128) * (1 + 0.3j)
    s = sp.csr_matrix(u + sp.triu(u, k=1).T)
    s.eliminate_zeros()
    scipy.io.mmwrite(f"{d}/S.mtx", s, symmetry="symmetric")
    zb = (rng.standard_normal(n) + 1j * rng.standard_normal(n)).reshape(-1, 1)
    scipy.io.mmwrite(f"{d}/zb.mtx", zb)
    want = np.linalg.norm(s @ zb[:, 0])
    for extra in ([], ["--storage", "crs"], ["--reorder", "Metis"], ["--reorder", "Sloan"]):
        code, out, err = run(f"{d}/S.mtx", f"{d}/zb.mtx", *extra)
        if code != 0 or abs(float(out["norm2_Ab"]) - want) > 1e-12 * want:
            failures.append(f"complex symmetric {extra}: {code} {out.get('norm2_Ab')} vs {want} {err}")
        else:
            print(f"complex symmetric {' '.join(extra) or 'scrs'}: storage {out['storage']} "
                  f"band {out['band']} profile {out['profile']} norm2_Ab {out['norm2_Ab']}")
    # The direct solvers in the METIS order, and the order handed out with --perm-out.
    lap = sp.diags([-np.ones(899), 4 * np.ones(900), -np.ones(899)], [-1, 0, 1]) - sp.diags(
        [np.ones(870), np.ones(870)], [-30, 30])
    lap = sp.csr_matrix(lap)
    scipy.io.mmwrite(f"{d}/L.mtx", lap, symmetry="symmetric")
    for kind, storage in (("directLDL", "scrs"), ("directLU", "crs")):
        with open(f"{d}/{kind}.xml", "w") as f:
            f.write(f'<solverList><{kind} id="default"/></solverList><precondList><Id id="default"/></precondList>')
        code, out, err = run(f"{d}/L.mtx", "--storage", storage, "--reorder", "Metis", "--perm-out", f"{d}/p.txt",
                             "--solver", f"{d}/{kind}.xml", "--x-out", f"{d}/x.mtx")
        perm = np.loadtxt(f"{d}/p.txt", dtype=int) if code == 0 else np.zeros(1, dtype=int)
        x = np.asarray(sp.csr_matrix(scipy.io.mmread(f"{d}/x.mtx")).todense()).ravel() if code == 0 else np.zeros(1)
        ok = (code == 0 and perm[0] == 900 and sorted(perm[1:]) == list(range(900))
              and list(perm[1:]) != list(range(900)) and np.abs(x - 1).max() < 1e-12)
        if not ok:
            failures.append(f"{kind} with --perm-out: exit {code} {err}")
        else:
            print(f"{kind} metis: true_relres {out['true_relres']} fill_factor {out['fill_factor']}")
    # Broken files: each error names the file and the line.
    header = "%%MatrixMarket matrix coordinate real general\n"
    broken = {
        "zero_index": (header + "3 3 2\n1 1 1.0\n0 2 1.0\n", "line 4"),
        "past_size": (header + "3 3 2\n1 1 1.0\n4 2 1.0\n", "line 4"),
        "short_data": (header + "3 3 5\n1 1 1.0\n2 2 1.0\n", "only 2 data lines"),
        "bad_banner": ("%%MatrixMarket matrix coordinat real general\n3 3 0\n", "line 1"),
        "pattern": ("%%MatrixMarket matrix coordinate pattern general\n3 3 1\n1 1\n", "'pattern'"),
        "huge_count": (header + "3 3 99999999999\n1 1 1.0\n", "line 2"),
        "bad_value": (header + "3 3 1\n1 1 x\n", "line 3"),
    }
    for name, (text, expected) in broken.items():
        path = f"{d}/{name}.mtx"
        with open(path, "w") as f:
            f.write(text)
        code, out, err = run(path)
        if code != 1 or path not in err or expected not in err:
            failures.append(f"{name}: exit {code}, stderr {err!r}")
        else:
            print(f"{name}: {err.strip()}")
print("\n".join(failures) if failures else "all checks passed")
sys.exit(1 if failures else 0)
