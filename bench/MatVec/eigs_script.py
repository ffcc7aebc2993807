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


# 10^p in extended precision, p from -340 to 340, each the correctly rounded
# value of its text.
_POW10 = np.array([np.longdouble(f"1e{p}") for p in range(-340, 341)])


def decimal_texts(x):
    """Finite doubles as rows of 24 bytes, ' d.dddddddddddddddde+ddd' (or a
    leading '-'), built with array operations: Python's own formatting takes
    about half a microsecond a number. 17 significant digits within half a
    unit of the exact value read back to the same double: the mantissa
    x 10^(16-k) is computed in extended precision (64-bit significand), whose
    error of about 1e-19 relative keeps it within 0.52 units of the last digit,
    below the 0.555 units that the gap between neighbouring doubles leaves."""
    a = np.abs(x)
    nonzero = a != 0
    k = np.zeros(x.size, dtype=np.int64)
    k[nonzero] = np.floor(np.log10(a[nonzero])).astype(np.int64)
    m = np.rint(a.astype(np.longdouble) * np.take(_POW10, 16 - k + 340))
    # log10 can be one off near powers of ten: put the mantissa in [1e16, 1e17).
    for wrong, step in ((m >= 1e17, 1), (nonzero & (m < 1e16), -1)):
        if wrong.any():
            k[wrong] += step
            m[wrong] = np.rint(a[wrong].astype(np.longdouble) * np.take(_POW10, 16 - k[wrong] + 340))
    m = m.astype(np.uint64)
    # One row per character, filled contiguously, handed back transposed.
    out = np.empty((24, x.size), dtype=np.uint8)
    out[0] = np.where(np.signbit(x), ord("-"), ord(" "))
    high, low = np.divmod(m, np.uint64(10**9))
    high, low = high.astype(np.uint32), low.astype(np.uint32)
    ten = np.uint32(10)
    for j in range(18, 9, -1):
        low, out[j] = np.divmod(low, ten)
    for j in range(9, 2, -1):
        high, out[j] = np.divmod(high, ten)
    out[1] = high
    out[1:19] += ord("0")
    out[2] = ord(".")
    out[19] = ord("e")
    out[20] = np.where(k < 0, ord("-"), ord("+"))
    e = np.abs(k).astype(np.uint32)
    out[21], out[22], out[23] = e // 100, e // 10 % 10, e % 10
    out[21:] += ord("0")
    return out.T


def write_array(path, v):
    """A column as a MatrixMarket array: real, or complex as two columns
    (a real mode's zero imaginary parts as "0"). Non-finite values, which
    decimal_texts does not take, are written by Python's repr."""
    field = "complex" if np.iscomplexobj(v) else "real"
    with open(path, "wb") as f:
        f.write(f"%%MatrixMarket matrix array {field} general\n{v.size} 1\n".encode())
        if not np.all(np.isfinite(v)):
            rows = zip(v.real.tolist(), v.imag.tolist()) if field == "complex" else ((r,) for r in v.tolist())
            f.write("".join(" ".join(map(repr, row)) + "\n" for row in rows).encode())
            return
        parts = [decimal_texts(v.real)]
        if field == "complex" and np.any(v.imag):
            parts += [np.frombuffer(b" ", dtype=np.uint8), decimal_texts(v.imag)]
        elif field == "complex":
            parts.append(np.frombuffer(b" 0", dtype=np.uint8))
        parts.append(np.frombuffer(b"\n", dtype=np.uint8))
        widths = [p.shape[1] if p.ndim == 2 else p.size for p in parts]
        lines = np.empty((v.size, sum(widths)), dtype=np.uint8)
        at = 0
        for part, width in zip(parts, widths):
            lines[:, at:at + width] = part
            at += width
        lines.tofile(f)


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
