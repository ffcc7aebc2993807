"""Incomplete factors of the 32 x 32 five-point Laplacian, transcribed from
their textbook definitions in plain Python, for the factorisation tests.

Usage: factor_reference.py OUTDIR

The matrix has 1024 unknowns numbered row by row (node (a, b) is a * 32 + b),
4 on the diagonal and -1 for each grid neighbour. Written files, one entry
per line:
  ilu0.txt       ILU(0): "row col value" of F = L + U - I, rows ascending,
                 columns ascending within a row;
  ic0.txt        IC(0): "row col value" of U (A ~ U^T U), the same order;
  iluk<K>_U.txt  ILU(K), K = 0..3, by rows: "row col value" of U (its true
                 diagonal included), rows ascending, columns ascending;
  iluk<K>_L.txt  the strict lower part of L by columns: "row col value",
                 columns ascending, rows ascending within a column.
ILU(K) keeps an update from L(i, k) and U(k, j) at level
lev(i, k) + lev(k, j) + 1 (entries of A have level 0) and drops every entry
whose smallest level exceeds K.
"""
import math
import os
import sys

out = sys.argv[1]
m = 32
n = m * m


def laplacian_rows():
    rows = []
    for a in range(m):
        for b in range(m):
            i = a * m + b
            row = {i: 4.0}
            for aa, bb in ((a - 1, b), (a + 1, b), (a, b - 1), (a, b + 1)):
                if 0 <= aa < m and 0 <= bb < m:
                    row[aa * m + bb] = -1.0
            rows.append(row)
    return rows


A = laplacian_rows()


def write(name, triples):
    with open(os.path.join(out, name), "w") as f:
        for r, c, v in triples:
            f.write(f"{r} {c} {v!r}\n")


def ilu0():
    F = [dict(row) for row in A]
    for i in range(n):
        row = F[i]
        for j in sorted(c for c in row if c < i):
            mult = row[j] / F[j][j]
            row[j] = mult
            for c, v in sorted(F[j].items()):
                if c > j and c in row:
                    row[c] -= mult * v
    return [(i, c, F[i][c]) for i in range(n) for c in sorted(F[i])]


def ic0():
    U = [{c: v for c, v in A[i].items() if c >= i} for i in range(n)]
    for j in range(n):
        d = U[j][j]
        w = dict(U[j])
        for k in range(j):
            if j not in U[k]:
                continue
            u = U[k][j]
            d -= u * u
            for c, v in sorted(U[k].items()):
                if c > j:
                    w[c] = w.get(c, 0.0) - u * v
        ujj = math.sqrt(d)
        U[j][j] = ujj
        for c in U[j]:
            if c > j:
                U[j][c] = w[c] / ujj
    return [(i, c, U[i][c]) for i in range(n) for c in sorted(U[i])]


def iluk(K):
    U = []  # rows of U: {col: (value, level)}
    L = []  # rows of L: {col: value}
    for i in range(n):
        w = {c: (v, 0) for c, v in A[i].items()}
        done = set()
        while True:
            pending = [c for c in w if c < i and c not in done]
            if not pending:
                break
            k = min(pending)
            done.add(k)
            value, level = w[k]
            if level > K:
                continue
            mult = value / U[k][k][0]
            w[k] = (mult, level)
            for c, (uv, ul) in U[k].items():
                if c <= k:
                    continue
                old, olevel = w.get(c, (0.0, K + n))
                w[c] = (old - mult * uv, min(olevel, level + ul + 1))
        L.append({c: v for c, (v, lev) in w.items() if c < i and lev <= K})
        U.append({c: (v, lev) for c, (v, lev) in w.items() if c >= i and lev <= K})
    upper = [(i, c, U[i][c][0]) for i in range(n) for c in sorted(U[i])]
    lower = sorted(((r, c, v) for r in range(n) for c, v in L[r].items()), key=lambda t: (t[1], t[0]))
    return upper, lower


write("ilu0.txt", ilu0())
write("ic0.txt", ic0())
for K in range(4):
    upper, lower = iluk(K)
    write(f"iluk{K}_U.txt", upper)
    write(f"iluk{K}_L.txt", lower)
