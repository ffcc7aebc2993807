"""Coarse/fine splitting and equal-weight interpolation of the nodal
algebraic multigrid, transcribed as plain Python loops from its description.

Usage: amg_reference.py OUTDIR

For every case NAME it writes, as little-endian float64: NAME_rp, NAME_ci,
NAME_val (the auxiliary matrix in compressed rows, diagonal first in every
row), NAME_par (alpha, strongDiagRatio, forceFineRatio, maxCoarseDepend,
gamma), NAME_state (the state of every node after the splitting) and
NAME_prp, NAME_pci, NAME_pval (the interpolation P, columns in the order
of the strength lists).
"""
import sys

import numpy as np
import scipy.sparse as sp

out = None


def lap1d(n, scale=1.0):
    return scale * sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])


def lap2d(n, ey=1.0):
    i = sp.identity(n)
    return (sp.kron(lap1d(n, ey), i) + sp.kron(i, lap1d(n))).tocsr()


def lap3d(n):
    i = sp.identity(n)
    return (sp.kron(lap2d(n), i) + sp.kron(sp.identity(n * n), lap1d(n))).tocsr()


def nine_point(n):
    t = sp.diags([np.ones(n - 1), np.ones(n), np.ones(n - 1)], [-1, 0, 1])
    return (9.0 * sp.identity(n * n) - sp.kron(t, t)).tocsr()


def random_graph(n):
    # The Laplacian of a random graph plus the identity: irregular degrees.
    a = sp.random(n, n, density=4 / n, random_state=5)
    a = a + a.T
    a.data[:] = -1.0
    return (a + sp.diags(1.0 - np.asarray(a.sum(1)).ravel())).tocsr()


def diag_first(a):
    a = sp.csr_matrix(a)
    a.sort_indices()
    rp, ci, val = [0], [], []
    for i in range(a.shape[0]):
        cols = a.indices[a.indptr[i]:a.indptr[i + 1]].tolist()
        vals = a.data[a.indptr[i]:a.indptr[i + 1]].tolist()
        k = cols.index(i)
        cols = [cols[k]] + cols[:k] + cols[k + 1:]
        vals = [vals[k]] + vals[:k] + vals[k + 1:]
        ci += cols
        val += vals
        rp.append(len(ci))
    return rp, ci, val


UNDECIDED, FORCED_FINE, FINE = -3, -2, -1


def split(rp, ci, val, alpha, strong_diag, force_fine, max_dep, gamma):
    n = len(rp) - 1
    S = [[] for _ in range(n)]
    ST = [[] for _ in range(n)]
    state = [UNDECIDED] * n
    for i in range(n):
        lo, hi = rp[i], rp[i + 1]
        d = val[lo]
        offs = [abs(v) for v in val[lo + 1:hi]]
        s, m = (sum(offs), max(offs)) if offs else (0.0, 0.0)
        if s < d * force_fine:
            state[i] = FORCED_FINE
            continue
        for k in range(lo, hi):
            j = ci[k]
            if abs(val[k]) >= d * strong_diag and abs(val[k]) > m * alpha and j != i:
                S[i].append(j)
                ST[j].append(i)
    start, best = 0, 0
    for i in range(n):
        size = rp[i + 1] - rp[i]
        if len(ST[i]) > best and size > 0:
            best, start = len(ST[i]), i
        if state[i] == FORCED_FINE or size == 1:
            ST[i] = []
            state[i] = FINE
    start_box = [start]

    def next_candidate(last):
        if start_box[0] >= 0 and state[start_box[0]] == UNDECIDED:
            s = start_box[0]
            start_box[0] = -1
            return s
        best, result = 0, -1
        for j in ST[last]:
            for k in range(rp[j], rp[j + 1]):
                u = ci[k]
                if state[u] != UNDECIDED:
                    continue
                measure = len(ST[u]) + sum(1 for w in ST[u] if state[w] == FINE)
                if measure > best:
                    best, result = measure, u
                    if measure >= max_dep:
                        return u
        return result

    nc, scan = 0, 0
    d = next_candidate(0)
    while True:
        while d >= 0:
            state[d] = nc
            nc += 1
            for j in ST[d]:
                if state[j] == UNDECIDED:
                    state[j] = FINE
            d = next_candidate(d)
        while scan < n and state[scan] != UNDECIDED:
            scan += 1
        if scan == n:
            break
        d = scan

    def coarse_connections(i):
        if state[i] >= 0:
            return 1
        return sum(1 for j in S[i] if state[j] >= 0)

    def qualifies(j):
        return state[j] == FINE and coarse_connections(j) == 1 and len(S[j]) > 1

    if gamma >= 0:
        for i in range(n):
            if not qualifies(i):
                continue
            k = 0
            for p in range(rp[i], rp[i + 1]):
                if k >= gamma:
                    break
                if qualifies(ci[p]):
                    k += 1
            if k >= gamma:
                state[i] = nc
                nc += 1
    return state, S


def interpolation(state, S):
    prp, pci, pval = [0], [], []
    for i, s in enumerate(state):
        if s >= 0:
            cols = [s]
        else:
            cols = [state[j] for j in S[i] if state[j] >= 0]
        for c in cols:
            pci.append(c)
            pval.append(1.0 / len(cols))
        prp.append(len(pci))
    return prp, pci, pval


def write(name, data):
    np.asarray(data, dtype=np.float64).tofile(f"{out}/{name}")


def main():
    cases = [
        ("lap2d64", lap2d(64), (0.01, 0.0, 1e-10, 6, -1)),
        ("nine24_gamma0", nine_point(24), (0.01, 0.0, 1e-10, 6, 0)),
        ("lap3d16", lap3d(16), (0.01, 0.0, 1e-10, 6, -1)),
        # Weak y-couplings below alpha times the strongest: only x is strong.
        ("aniso32", lap2d(32, 1e-3), (0.01, 0.0, 1e-10, 6, -1)),
        ("graph400_dep2_gamma2", random_graph(400), (0.01, 0.0, 1e-10, 2, 2)),
        ("graph400_dep1", random_graph(400), (0.01, 0.0, 1e-10, 1, -1)),
    ]
    for name, a, par in cases:
        rp, ci, val = diag_first(a)
        state, S = split(rp, ci, val, *par)
        prp, pci, pval = interpolation(state, S)
        write(name + "_rp", rp)
        write(name + "_ci", ci)
        write(name + "_val", val)
        write(name + "_par", par)
        write(name + "_state", state)
        write(name + "_prp", prp)
        write(name + "_pci", pci)
        write(name + "_pval", pval)
    with open(f"{out}/cases", "w") as f:
        f.write(" ".join(c[0] for c in cases))


if __name__ == "__main__":
    out = sys.argv[1]
    main()
