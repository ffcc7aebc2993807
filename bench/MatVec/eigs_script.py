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
form has such a B). ARPACK starts from start_vector(size), the vector the
bench's direct call starts from too, so both sides do the same iterations."""
import ctypes
import gc
import os
import sys
from fractions import Fraction

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla


U64 = np.uint64
ONES = U64(0x0101010101010101)


def _bytes(value):
    """A byte value in every byte of a word."""
    return U64(value) * ONES


def _digit_words(words):
    """True where all eight bytes of a word are ASCII digits. A byte that is
    no digit is caught even with carries: the first such byte gets none."""
    u = words ^ _bytes(0x30)
    return ((u | (u + _bytes(0x06))) & _bytes(0xF0)) == 0


def _zero_bytes(t):
    """0x80 in each byte of a word that is zero, exactly (no carries)."""
    low7 = _bytes(0x7F)
    return ~(((t & low7) + low7) | t | low7) & _bytes(0x80)


def _index_words(words, width):
    """The whole numbers of index fields of 1 to 8 characters (leading blanks,
    then digits) read from words that begin with the field, and whether each
    field was of that form. The bytes behind the field are shifted out and
    blanks shifted in at the front."""
    x = words
    if width < 8:
        shift = U64(8 * (8 - width))
        x = (words << shift) | (_bytes(0x20) & ((U64(1) << shift) - U64(1)))
    u = x ^ _bytes(0x30)
    digit = _zero_bytes((u | (u + _bytes(0x06))) & _bytes(0xF0))
    blank = _zero_bytes(x ^ _bytes(0x20))
    # Every byte a digit or a blank, no blank after a digit, the last a digit.
    ok = (((digit | blank) == _bytes(0x80)) & (((digit << U64(8)) & ~digit) == 0)
          & ((digit >> U64(63)) == 1))
    return _eight_digits(x), ok


def _eight_digits(x):
    """The number of eight ASCII digits (blanks read as 0) in a word, first
    character in the lowest byte: pairs, then quadruples, then the whole."""
    x = x & _bytes(0x0F)
    x = ((x * U64(2561)) >> U64(8)) & U64(0x00FF00FF00FF00FF)
    x = ((x * U64(6553601)) >> U64(16)) & U64(0x0000FFFF0000FFFF)
    return (x * U64(42949672960001)) >> U64(32)


# 10^p in extended precision, p from -340 to 340, each the correctly rounded
# value of its text.
_POW10 = np.array([np.longdouble(f"1e{p}") for p in range(-340, 341)])


def _decimal_values(w0, f1, f2, w3):
    """The values of fields ' sd.ddddddddddddddddEsdd' (s a sign or blank)
    given as the words at their bytes 0, 4, 12 and 16, and whether each field
    was of that form. The 17-digit mantissa is exact in extended precision and
    10^(e-16) correctly rounded, so the product lies within 2^-63 of the text's
    value; rounding it to a double gives the correctly rounded value unless
    the text lies that close to the midpoint between two doubles, which no
    17-digit text of a double does. Such values are flagged for an exact
    reading (the third array). Needs x86's 80-bit extended precision as
    numpy's longdouble (see EXTENDED)."""
    sign = (w0 >> U64(8)) & U64(0xFF)
    lead = ((w0 >> U64(16)) & U64(0xFF)) - U64(0x30)
    tail = w3 >> U64(32)
    esign = (tail >> U64(8)) & U64(0xFF)
    e1 = ((tail >> U64(16)) & U64(0xFF)) - U64(0x30)
    e2 = (tail >> U64(24)) - U64(0x30)
    ok = (((w0 & U64(0xFF0000FF)) == U64(0x2E000020)) & ((sign == U64(0x20)) | (sign == U64(0x2D)))
          & (lead <= U64(9)) & _digit_words(f1) & _digit_words(f2) & ((tail & U64(0xFF)) == U64(0x45))
          & ((esign == U64(0x2B)) | (esign == U64(0x2D))) & (e1 <= U64(9)) & (e2 <= U64(9)))
    mantissa = lead * U64(10**16) + _eight_digits(f1) * U64(10**8) + _eight_digits(f2)
    exponent = (e1 * U64(10) + e2).astype(np.int64)
    exponent = np.where(esign == U64(0x2D), -exponent, exponent)
    exact = mantissa.astype(np.longdouble) * np.take(_POW10, np.clip(exponent - 16 + 340, 0, 680))
    # Rounding to 53 bits looks at the 11 low bits of the 64-bit significand
    # (the first 8 bytes of an x86 extended number): near 0x400 is near a midpoint.
    low = exact.view(U64)[::2] & U64(0x7FF)
    hard = (low - U64(0x400 - 8)) <= U64(16)
    value = exact.astype(np.float64)
    return np.where(sign == U64(0x2D), -value, value), ok, hard


# The fast reading needs numpy's longdouble to be x86's 80-bit format.
EXTENDED = np.finfo(np.longdouble).nmant == 63 and np.dtype(np.longdouble).itemsize == 16


def _strided(body, dtype, offset, stride, count):
    return np.ndarray((count,), dtype=dtype, buffer=body, offset=offset, strides=(stride,))


def fixed_width_entries(raw, start, count, width, indices=True):
    """The entries of a coordinate file whose data lines all have the layout
    of the first, as this system writes them: two tab-ended index fields of
    at most 8 characters and width - 2 value fields ' sd.ddddddddddddddddEsdd',
    read with array operations. None when the data is not of that form (the
    caller then parses it as text). Without indices the index fields are
    taken as checked already (rows and cols come back as None)."""
    end = raw.find(b"\n", start)
    if count == 0 or end < 0 or not EXTENDED:
        return None
    length = end - start + 1
    first = raw[start:end + 1]
    tab1 = first.find(b"\t")
    tab2 = first.find(b"\t", tab1 + 1)
    values = width - 2
    if (len(raw) - start != count * length or not 1 <= tab1 <= 8 or not 1 <= tab2 - tab1 - 1 <= 8
            or length != tab2 + 1 + 24 * values + 1):
        return None
    body = np.frombuffer(raw, np.uint8, offset=start)
    # Fields of at most 8 digits fit 32 bits (half the memory to fill).
    rows = np.empty(count, np.int32) if indices else None
    cols = np.empty(count, np.int32) if indices else None
    data = np.empty((values, count))
    chunk = 1 << 15
    for at in range(0, count, chunk):
        n = min(chunk, count - at)
        lines = body[at * length:(at + n) * length]
        word = lambda offset: np.array(_strided(lines, "<u8", offset, length, n))  # noqa: E731
        byte = lambda offset: _strided(lines, np.uint8, offset, length, n)  # noqa: E731
        ok = byte(length - 1) == 10
        if indices:
            i, ok_i = _index_words(word(0), tab1)
            j, ok_j = _index_words(word(tab1 + 1), tab2 - tab1 - 1)
            ok &= ok_i & ok_j & (byte(tab1) == 9) & (byte(tab2) == 9)
            rows[at:at + n] = i
            cols[at:at + n] = j
        for k in range(values):
            v = tab2 + 1 + 24 * k
            x, ok_x, hard = _decimal_values(word(v), word(v + 4), word(v + 12), word(v + 16))
            ok &= ok_x
            for h in np.flatnonzero(hard):
                line = (at + h) * length
                x[h] = float(raw[start + line + v:start + line + v + 24])
            data[k, at:at + n] = x
        if not ok.all():
            return None
    return rows, cols, data


class Layout:
    """The positions of a symmetric matrix file whose lower triangle came by
    columns through the array path: its header, the bytes of its index
    fields and, for every entry of the CSC arrays, the line it came from. A
    second file of the pencil that lists the same positions in the same form
    (the matrices of one mesh share their pattern) takes its structure
    instead of parsing and mirroring them again."""

    def __init__(self, header, raw, start, matrix, lines):
        self.header, self.raw, self.start = header, raw, start
        self.matrix, self.lines = matrix, lines

    def index_bytes(self, raw, start, count):
        end = raw.find(b"\n", start)
        length = end - start + 1
        tab2 = raw.find(b"\t", raw.find(b"\t", start) + 1) - start
        if end < 0 or tab2 < 0 or len(raw) - start != count * length:
            return None
        return np.ndarray((count, tab2 + 1), np.uint8, raw, start, (length, 1))

    def values_of(self, header, raw, start, width):
        """The CSC matrix of a file with this file's positions, or None."""
        count = header[2]
        if header != self.header or count == 0:
            return None
        mine = self.index_bytes(self.raw, self.start, count)
        theirs = self.index_bytes(raw, start, count)
        if mine is None or theirs is None or mine.shape != theirs.shape or not np.array_equal(mine, theirs):
            return None
        entries = fixed_width_entries(raw, start, count, width, indices=False)
        if entries is None:
            return None
        data = entries[2]
        values = data[0] + 1j * data[1] if width == 4 else data[0]
        m = self.matrix
        return sp.csc_matrix((values[self.lines], m.indices, m.indptr), shape=m.shape)


def read_coordinate(path, like=None):
    """A real or complex coordinate MatrixMarket file as a CSC matrix,
    whether the file was symmetric (one triangle), and its Layout where it
    has one (else None); like, the Layout of a file read before, spares the
    parsing of the same positions."""
    with open(path, "rb") as f:
        raw = f.read()
    end = raw.find(b"\n")
    banner = raw[:end].decode(errors="replace").split()
    if len(banner) < 5 or banner[1:3] != ["matrix", "coordinate"] or banner[3] not in ("real", "complex"):
        sys.exit(f"{path}: not a real or complex coordinate MatrixMarket file")
    start = end + 1
    while raw.startswith(b"%", start):
        start = raw.find(b"\n", start) + 1 or len(raw)
    end = raw.find(b"\n", start)
    end = len(raw) if end < 0 else end
    size = raw[start:end].split()
    if len(size) != 3 or not all(word.isdigit() for word in size):
        sys.exit(f"{path}: the size line must hold rows, columns and entries")
    rows, cols, count = (int(word) for word in size)
    start = end + 1
    width = 4 if banner[3] == "complex" else 3
    symmetric = banner[4] == "symmetric"
    header = (rows, cols, count, banner[3], banner[4])
    if like is not None:
        matrix = like.values_of(header, raw, start, width)
        if matrix is not None:
            return matrix, symmetric, like
    entries = fixed_width_entries(raw, start, count, width)
    if entries is None:
        data = np.fromstring(raw[start:], sep=" ")
        if data.size != width * count:
            sys.exit(f"{path}: {data.size // width} entries, but the size line says {count}")
        data = data.reshape(count, width).T
        i, j, values = data[0].astype(np.int64), data[1].astype(np.int64), data[2:]
        if not (np.array_equal(i, data[0]) and np.array_equal(j, data[1])):
            sys.exit(f"{path}: an index that is no whole number")
    else:
        i, j, values = entries
    if count and (i.min() < 1 or i.max() > rows or j.min() < 1 or j.max() > cols):
        sys.exit(f"{path}: an index outside the {rows} x {cols} matrix")
    values = values[0] + 1j * values[1] if width == 4 else values[0]
    i -= 1
    j -= 1
    # The structure is built with the line numbers as values, which then
    # pick the file's values (and those of a file of the same positions).
    matrix = _mirrored_lower(i, j, np.arange(count, dtype=np.float64), (rows, cols)) if symmetric else None
    if matrix is not None:
        lines = matrix.data.astype(np.intp)
        layout = Layout(header, raw, start, matrix, lines) if entries is not None else None
        return sp.csc_matrix((values[lines], matrix.indices, matrix.indptr), shape=matrix.shape), symmetric, layout
    if symmetric:
        off = i != j
        i, j, values = np.concatenate([i, j[off]]), np.concatenate([j, i[off]]), np.concatenate([values, values[off]])
    return sp.csc_matrix((values, (i, j)), shape=(rows, cols)), symmetric, None


def _pointers(major, minor, n):
    """The start of each of the n lines of entries listed by major, then
    minor index, each position once; None for entries in any other order."""
    step = np.diff(major)
    if not (np.all(step >= 0) and np.all((step > 0) | (np.diff(minor) > 0))):
        return None
    return np.concatenate([[0], np.cumsum(np.bincount(major, minlength=n))])


def _mirrored_lower(i, j, values, shape):
    """The whole matrix of a symmetric file's entries (0-based) as CSC,
    built without sorting when they are the lower triangle by columns, as
    this system writes them; None for any other order, which the caller
    sorts. (A general file goes through scipy's conversion, which is as fast
    for entries by rows.)"""
    n = shape[0]
    if shape[1] != n or not np.all(i >= j):
        return None
    pointers = _pointers(j, i, n)
    if pointers is None:
        return None
    # Column c of the whole matrix: row c of the strict lower triangle
    # (mirrored), then column c of the lower triangle; a row-wise copy of the
    # strict part lists those rows.
    off = i != j
    strict = np.concatenate([[0], np.cumsum(np.bincount(j[off], minlength=n))])
    upper = sp.csc_matrix((values[off], i[off], strict), shape=shape).tocsr()
    start = upper.indptr + pointers
    at_upper = np.arange(upper.nnz) + np.repeat(pointers[:-1], np.diff(upper.indptr))
    at_lower = np.arange(i.size) + np.repeat(upper.indptr[1:], np.diff(pointers))
    indices = np.empty(start[-1], upper.indices.dtype)
    data = np.empty(start[-1], values.dtype)
    indices[at_upper], data[at_upper] = upper.indices, upper.data
    indices[at_lower], data[at_lower] = i, values
    return sp.csc_matrix((data, indices, start), shape=shape)


# 0 to 9999 as four ASCII digits, the first in the lowest byte.
_FOUR_DIGITS = sum((0x30 + np.arange(10000, dtype="<u4") // 10**(3 - d) % 10) << (8 * d) for d in range(4))
# The sign (blank or "-") and the lead digit; negative numbers at 10 to 19.
_HEADS = np.array([int.from_bytes(sign + bytes([0x30 + d]), "little") for sign in (b" ", b"-") for d in range(10)],
                  dtype="<u2")
_EXPONENTS = 400


def _exponent_texts(suffix):
    """'e+ddd' and the bytes that follow the number, for the decimal exponents
    -400 to 400 (index exponent + 400)."""
    texts = [b"e%+04d" % k + suffix for k in range(-_EXPONENTS, _EXPONENTS + 1)]
    return np.array(texts, dtype=f"S{5 + len(suffix)}")


def _power_table():
    """10^p for p = _P_LOW to _P_HIGH as hi + lo, two doubles within 2^-106
    of it, with the halves of hi (Dekker's split), each times 2^-scale; with
    the number multiplied by 2^scale first, every term of the products stays
    a normal double (10^340 overflows, the low half of 10^-300 would be
    subnormal)."""
    rows = []
    for p in range(_P_LOW, _P_HIGH + 1):
        scale = 512 if p > 280 else -512 if p < -200 else 0
        exact = Fraction(10) ** p / Fraction(2) ** scale
        hi = float(exact)
        t = hi * _SPLITTER
        high = t - (t - hi)
        rows.append((2.0 ** scale, hi, float(exact - Fraction(hi)), high, hi - high))
    return np.array(rows).T.copy()


_SPLITTER = 134217729.0  # 2^27 + 1
_P_LOW, _P_HIGH = -300, 345
_SCALES, _HI, _LO, _HI_HIGH, _HI_LOW = _power_table()


def _scaled_round(a, p):
    """The whole numbers nearest a 10^p (below 2^62) within half a unit plus
    about 1e-14, in double arithmetic: the product with hi is split exactly
    into prod + err (Dekker), lo adds its share and the fraction of prod (0
    from 2^53 on) is rounded together with them."""
    i = p - _P_LOW
    b = a
    # Only the extreme powers carry a scale (most chunks have none).
    if _SCALES[i.min()] != 1.0 or _SCALES[i.max()] != 1.0:
        b = a * np.take(_SCALES, i)
    hi, hi_high, hi_low = np.take(_HI, i), np.take(_HI_HIGH, i), np.take(_HI_LOW, i)
    prod = b * hi
    t = b * _SPLITTER
    b_high = t - (t - b)
    b_low = b - b_high
    err = ((b_high * hi_high - prod) + b_high * hi_low + b_low * hi_high) + b_low * hi_low
    whole = np.floor(prod)
    return whole.astype(np.int64) + np.rint((prod - whole) + (err + b * np.take(_LO, i))).astype(np.int64)


def _decade_table():
    """For each biased exponent E of a double, floor(log10 2^(E-1023)) (exact
    for these exponents) and 10 to the next power as a double: a positive
    double with that exponent lies in the first decade, or in the next once it
    reaches that power. E = 0 (zeros, subnormals) gives decade 0."""
    s = np.arange(2048) - 1023
    decades = np.floor(s * np.log10(2.0)).astype(np.int64)
    decades[0] = 0
    # "1e309" reads as inf, as the next power of the top exponents should.
    nexts = np.array([float(f"1e{d + 1}") if e else np.inf for e, d in enumerate(decades.tolist())])
    return decades, nexts


_DECADES, _NEXT_DECADE = _decade_table()


def _mantissas(x):
    """The 17 significant digits of finite doubles as whole numbers m in
    [10^16, 10^17) (0 for zeros) and the decimal exponents k, x = m 10^(k-16)
    within half a unit of m. m = a 10^(16-k) comes within 0.5 + 1e-14 units
    of the last digit (_scaled_round), below the 0.555 units that the gap
    between neighbouring doubles leaves: the text reads back to the same
    double."""
    a = np.abs(x)
    nonzero = a != 0
    # The decade from the binary exponent (a table), log10 for subnormals.
    e = (a.view(U64) >> U64(52)).view(np.int64)
    k = np.take(_DECADES, e) + (a >= np.take(_NEXT_DECADE, e))
    subnormal = (e == 0) & nonzero
    if subnormal.any():
        k[subnormal] = np.floor(np.log10(a[subnormal]))
    m = _scaled_round(a, 16 - k)
    # A power of ten that is no double makes the decade one off near it: put
    # the mantissa in [1e16, 1e17).
    for wrong, step in ((m >= 10**17, 1), (nonzero & (m < 10**16), -1)):
        if wrong.any():
            k[wrong] += step
            m[wrong] = _scaled_round(a[wrong], 16 - k[wrong])
    return m, k


def _number_fields(at):
    """The fields of a text ' d.dddddddddddddddde+ddd' that starts at byte at:
    sign and lead digit, the point, four groups of four digits, then the
    exponent with the bytes after the number."""
    return [("h", "<u2", at), ("dot", "S1", at + 2), ("g0", "<u4", at + 3), ("g1", "<u4", at + 7),
            ("g2", "<u4", at + 11), ("g3", "<u4", at + 15), ("e", None, at + 19)]


def _put_numbers(lines, prefix, x, exponents):
    """Composes the texts of the finite doubles x into the fields of lines
    (names beginning with prefix); exponents from _exponent_texts."""
    m, k = _mantissas(x)
    # Unsigned division by constants is the fast kind; the quotients are
    # indices below 10^4 (viewed as signed for take).
    m = m.view(U64)
    lead = m // U64(10**16)
    rest = m - lead * U64(10**16)
    high = rest // U64(10**8)
    low = rest - high * U64(10**8)
    # (numpy's remainder by a constant divides; its quotient multiplies.)
    high_4, low_4 = high // U64(10**4), low // U64(10**4)
    for name, group in (("g0", high_4), ("g1", high - high_4 * U64(10**4)),
                        ("g2", low_4), ("g3", low - low_4 * U64(10**4))):
        lines[prefix + name] = np.take(_FOUR_DIGITS, group.view(np.int64))
    lines[prefix + "h"] = np.take(_HEADS, lead.view(np.int64) + 10 * np.signbit(x))
    lines[prefix + "e"] = np.take(exponents, k + _EXPONENTS)


def write_array(path, columns, field=None):
    """A column as a MatrixMarket array: real, or complex as two columns
    (zero imaginary parts throughout as "0"); field "complex" writes real
    values as complex ones. columns is one 1-D array or a list of them,
    written one after the other (the eigenvectors, without a copy of them
    all). Numbers as ' d.dddddddddddddddde+ddd' (or a leading '-'), composed
    in place as records of fields from digit tables: Python's own formatting
    takes about half a microsecond a number. Non-finite values, which these
    texts do not take, are written by Python's repr."""
    pieces = [columns] if isinstance(columns, np.ndarray) else list(columns)
    size = sum(piece.size for piece in pieces)
    field = field or ("complex" if any(np.iscomplexobj(piece) for piece in pieces) else "real")
    with open(path, "wb") as f:
        f.write(f"%%MatrixMarket matrix array {field} general\n{size} 1\n".encode())
        if not all(np.all(np.isfinite(piece)) for piece in pieces):
            v = np.concatenate(pieces) if pieces else np.zeros(0)
            rows = zip(v.real.tolist(), v.imag.tolist()) if field == "complex" else ((r,) for r in v.tolist())
            f.write("".join(" ".join(map(repr, row)) + "\n" for row in rows).encode())
            return
        imaginary = field == "complex" and any(np.iscomplexobj(piece) and bool(np.any(piece.imag)) for piece in pieces)
        parts = [("r", np.real, b" " if imaginary else b" 0\n" if field == "complex" else b"\n")]
        if imaginary:
            parts.append(("i", np.imag, b"\n"))
        names, formats, offsets, tables = [], [], [], {}
        at = 0
        for prefix, _, suffix in parts:
            tables[prefix] = _exponent_texts(suffix)
            for name, dtype, offset in _number_fields(at):
                names.append(prefix + name)
                formats.append(tables[prefix].dtype if dtype is None else dtype)
                offsets.append(offset)
            at += 24 + len(suffix)
        record = np.dtype({"names": names, "formats": formats, "offsets": offsets, "itemsize": at})
        chunk = 1 << 15
        lines = np.empty(min(chunk, size), record)
        for prefix, _, _ in parts:
            lines[prefix + "dot"] = b"."
        for piece in pieces:
            for start in range(0, piece.size, chunk):
                part = lines[:min(chunk, piece.size - start)]
                values = piece[start:start + part.size]
                for prefix, component, _ in parts:
                    _put_numbers(part, prefix, component(values), tables[prefix])
                f.write(part.view(np.uint8))


def start_vector(size):
    """ARPACK's starting vector: fixed pseudo-random entries, the same for the
    outside program and the direct call it is compared with (ARPACK's own
    random start makes the work, and the time, vary from run to run)."""
    return np.random.default_rng(20261227).standard_normal(size)


def memory_settings():
    """Memory settings for the array code here and for ARPACK's calls, set
    alike in the bench's own process (its direct scipy calls):
    - glibc's malloc keeps freed memory for the next allocation. By default
      it returns the top of the heap to the system whenever 128 KiB lie
      free there, and the array operations above, on chunks of some hundred
      KiB, then fault in fresh pages for nearly every temporary (they ran
      three to four times slower). Allocations up to 32 MiB come from the
      heap.
    - numpy does not ask for transparent huge pages for its large arrays. A
      huge page needs a free 2 MiB block, and on a virtual machine that
      reports free memory to its host those are the blocks the host has
      taken back: touching one waits for the host (512 MB of new arrays took
      2.2 s instead of 0.35 s with small pages)."""
    try:
        libc = ctypes.CDLL("libc.so.6")
        m_trim_threshold, m_mmap_threshold = -1, -3
        libc.mallopt(m_trim_threshold, 1 << 30)
        libc.mallopt(m_mmap_threshold, 32 << 20)
    except OSError:
        pass
    set_huge_pages = getattr(np.core.multiarray, "_set_madvise_hugepage", None)
    if set_huge_pages is not None:
        set_huge_pages(False)


def main():
    if len(sys.argv) not in (7, 8) or sys.argv[1] not in ("hermitian", "general"):
        sys.exit(__doc__)
    memory_settings()
    kind, n, shift = sys.argv[1], int(sys.argv[2]), complex(sys.argv[3])
    A, _, layout = read_coordinate(sys.argv[4])
    B, symmetric, _ = read_coordinate(sys.argv[5], layout) if len(sys.argv) == 8 else (None, True, None)
    if not symmetric and abs(B - B.T).max() > 1e-14 * abs(B).max():
        sys.exit(f"{sys.argv[5]}: shift-invert ARPACK needs a symmetric B")
    if kind == "hermitian":
        w, v = spla.eigsh(A, n, M=B, sigma=shift.real, v0=start_vector(A.shape[0]))
        order = np.argsort(np.abs(w - shift.real))
    else:
        w, v = spla.eigs(A, n, M=B, sigma=shift, v0=start_vector(A.shape[0]))
        order = np.argsort(np.abs(w - shift))
    # scipy's ARPACK wrapper leaves the factorisation in a reference cycle:
    # collected now, its memory (mapped already) serves the writing below
    # instead of fresh pages, and the exit has less to unmap.
    gc.collect()
    write_array(sys.argv[-2], w[order])
    write_array(sys.argv[-1], [v[:, j] for j in order], "complex")


if __name__ == "__main__":
    main()
    # The files are written and closed: the interpreter's teardown of numpy
    # and scipy (about 0.1 s) would only delay the caller.
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(0)
