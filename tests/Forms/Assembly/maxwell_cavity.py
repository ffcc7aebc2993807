"""Eigenvalues of the Maxwell cavity (0, pi)^3 with perfectly conducting walls.

  maxwell_cavity.py DIR CASE...

Each CASE p_n names the files DIR/CASE.stiffness and DIR/CASE.mass (triplets
row, column, value by equation from 0, both triangles) and DIR/CASE.boundary
(the equations of the unknowns on the walls, whose tangential field is 0).
The walls' unknowns are removed and curl-curl x = lambda mass x is solved
with scipy's eigsh in shift-invert mode about sigma = 1, between the
gradient fields (lambda = 0) and the first mode: the largest transformed
values 1 / (lambda - sigma) are the modes above sigma, and no gradient field
can be among them. Prints one line per case: CASE, the count of unknowns and
the first eigenvalues.
"""
import sys

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

NUM_MODES = 17  # 2 (x3), 3 (x2), 5 (x6), 6 (x6)


def matrix(path, n):
    t = np.fromfile(path).reshape(-1, 3)
    return sp.csc_matrix((t[:, 2], (t[:, 0].astype(int), t[:, 1].astype(int))), shape=(n, n))


def eigenvalues(d, case):
    boundary = np.fromfile(f"{d}/{case}.boundary").astype(int)
    n = int(np.fromfile(f"{d}/{case}.size")[0])
    free = np.setdiff1d(np.arange(n), boundary)
    K = matrix(f"{d}/{case}.stiffness", n)[free][:, free]
    M = matrix(f"{d}/{case}.mass", n)[free][:, free]
    if abs(K - K.T).max() > 1e-10 * abs(K).max() or abs(M - M.T).max() > 1e-10 * abs(M).max():
        raise SystemExit(f"FAIL: {case}: the matrices are not symmetric")
    k = min(NUM_MODES + 3, len(free) - 2)
    vals = spla.eigsh(K, k=k, M=M, sigma=1.0, which="LA", return_eigenvectors=False, v0=np.ones(len(free)))
    return len(free), np.sort(vals)


def main(d, cases):
    for case in cases:
        n, vals = eigenvalues(d, case)
        print(case, n, " ".join("%.15g" % v for v in vals))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
