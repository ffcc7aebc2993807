#!/usr/bin/python3
"""The outside program of the external eigensolver in run_eigen_bench.py.

Usage: eigs_script.py hermitian|general N SHIFT A.mtx [B.mtx] VALUES.mtx VECTORS.mtx
Reads the pencil (A, B; without B.mtx the standard problem), asks ARPACK
(scipy eigsh for hermitian, eigs for general) in shift-invert mode for the N
eigenvalues nearest SHIFT (a complex text such as 1.0+0.0j; eigsh takes its
real part) and writes them, and the eigenvectors one after the other, as
MatrixMarket arrays (complex vectors, real values for hermitian). ARPACK's
shift-invert mode needs a symmetric positive semi-definite B: a B that is not
symmetric is refused (of the quadratic linearisations, the first companion
form has such a B)."""
import sys

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla


def read_coordinate(path):
    """A real or complex coordinate MatrixMarket file as a CSR matrix."""
    with open(path) as f:
        banner = f.readline().split()
        if len(banner) < 5 or banner[1:3] != ["matrix", "coordinate"] or banner[3] not in ("real", "complex"):
            sys.exit(f"{path}: not a real or complex coordinate MatrixMarket file")
        line = f.readline()
        while line.startswith("%"):
            line = f.readline()
        rows, cols, count = (int(w) for w in line.split())
        data = np.fromstring(f.read(), sep=" ")
    width = 4 if banner[3] == "complex" else 3
    if data.size != width * count:
        sys.exit(f"{path}: {data.size // width} entries, but the size line says {count}")
    data = data.reshape(count, width)
    values = data[:, 2] + 1j * data[:, 3] if width == 4 else data[:, 2]
    i, j = data[:, 0].astype(np.int64) - 1, data[:, 1].astype(np.int64) - 1
    if banner[4] == "symmetric":
        off = i != j
        i, j, values = np.concatenate([i, j[off]]), np.concatenate([j, i[off]]), np.concatenate([values, values[off]])
    return sp.csr_matrix((values, (i, j)), shape=(rows, cols))


def write_array(path, v):
    """A column as a MatrixMarket array: real, or complex as two columns.
    repr gives the shortest text that reads back to the same double, and
    is faster than a fixed %.17g; real parts alone skip the zeros' text."""
    if np.iscomplexobj(v):
        field = "complex"
        if np.any(v.imag):
            lines = map("{!r} {!r}".format, v.real.tolist(), v.imag.tolist())
        else:
            lines = map("{!r} 0".format, v.real.tolist())
    else:
        field = "real"
        lines = map(repr, v.tolist())
    with open(path, "w") as f:
        f.write(f"%%MatrixMarket matrix array {field} general\n{v.size} 1\n")
        f.write("\n".join(lines))
        f.write("\n")


if len(sys.argv) not in (7, 8) or sys.argv[1] not in ("hermitian", "general"):
    sys.exit(__doc__)
kind, n, shift = sys.argv[1], int(sys.argv[2]), complex(sys.argv[3])
A = read_coordinate(sys.argv[4]).tocsc()
B = read_coordinate(sys.argv[5]).tocsc() if len(sys.argv) == 8 else None
if B is not None and abs(B - B.T).max() > 1e-14 * abs(B).max():
    sys.exit(f"{sys.argv[5]}: shift-invert ARPACK needs a symmetric B")
if kind == "hermitian":
    w, v = spla.eigsh(A, n, M=B, sigma=shift.real)
    order = np.argsort(np.abs(w - shift.real))
else:
    w, v = spla.eigs(A, n, M=B, sigma=shift)
    order = np.argsort(np.abs(w - shift))
w, v = w[order], v[:, order]
write_array(sys.argv[-2], w)
write_array(sys.argv[-1], v.T.reshape(-1).astype(complex))
