#!/usr/bin/python3
"""Checks mtx_bench against numpy on scipy-written files and its errors on
broken ones. Usage: mtx_check.py build/release/bench/MatVec/mtx_bench"""
import os
import subprocess
import sys
import tempfile
from decimal import Decimal

import numpy as np
import scipy.io
import scipy.linalg
import scipy.sparse as sp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import eigs_script  # noqa: E402

driver = sys.argv[1]
rng = np.random.default_rng(5)
failures = []


def run(*args):
    p = subprocess.run([driver, *args], capture_output=True, text=True)
    values = dict(line.split(": ", 1) for line in p.stdout.splitlines() if ": " in line)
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
    # The outside eigensolver's number texts. Written: every double reads
    # back to itself through Python's float (random over the whole exponent
    # range, powers of 2 and 10 with both neighbours, subnormals, signed zeros).
    every = np.concatenate([rng.standard_normal(100000) * 10.0 ** rng.integers(-320, 300, 100000),
                            np.ldexp(1.0, np.arange(-1074, 1024)), 10.0 ** np.arange(-323, 309.0),
                            [5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.0, -0.0, 1 / 3]])
    with np.errstate(over="ignore"):
        every = np.concatenate([every, np.nextafter(every, np.inf), np.nextafter(every, -np.inf)])
    every = np.concatenate([every, -every])
    every = every[np.isfinite(every)]
    half = every.size // 2
    pairs = every[:half] + 1j * every[half:2 * half]
    for name, v in (("real", every), ("complex", pairs), ("real modes", every + 0j)):
        eigs_script.write_array(f"{d}/texts.mtx", v)
        with open(f"{d}/texts.mtx") as f:
            texts = f.read().splitlines()[2:]
        back = np.array([complex(*map(float, t.split())) if name != "real" else float(t) for t in texts])
        if not (np.array_equal(back.real.view(np.uint64), v.real.view(np.uint64))
                and np.array_equal(np.imag(back).view(np.uint64), np.imag(v).view(np.uint64))):
            failures.append(f"eigs_script.write_array ({name}): a text that does not read back to its double")
    # Several columns (the eigenvectors, written without a copy of them all)
    # give the bytes of their concatenation: strided columns, one of them
    # real, chunks that end inside a column.
    modes = (rng.standard_normal((70001, 4)) + 1j * rng.standard_normal((70001, 4)))[::-1]
    modes[:, 2] = modes[:, 2].real
    columns = [modes[:, 2].real, modes[:, 3], modes[:, 0]]
    eigs_script.write_array(f"{d}/pieces.mtx", columns, "complex")
    eigs_script.write_array(f"{d}/whole.mtx", np.concatenate(columns), "complex")
    with open(f"{d}/pieces.mtx", "rb") as f, open(f"{d}/whole.mtx", "rb") as g:
        if f.read() != g.read():
            failures.append("eigs_script.write_array: columns written one after the other differ from their concatenation")
    # Read: the system's matrix lines ("%6u\t%6u\t % 22.16E", printed here by
    # Python) take the array path and give the doubles printed; texts near
    # the midpoint between two doubles give what float() gives; a line that
    # strays from the layout anywhere sends the file to numpy's parser.
    fast = every[(np.abs(every) >= 1e-99) & (np.abs(every) < 1e99) | (every == 0)][:40000]
    near = []
    for x in fast[:4000]:
        t = format((Decimal(x) + Decimal(np.nextafter(x, np.inf))) / 2, ".16E")
        mantissa, exponent = t.split("E")
        near.append(" %s%sE%s%02d" % ("" if t[0] == "-" else " ", mantissa, exponent[0], abs(int(exponent))))
    texts = [" % 22.16E" % x for x in fast] + near
    want = np.concatenate([fast, [float(t) for t in near]])
    body = "".join("%6u\t%6u\t%s\n" % (k % 999 + 1, k % 997 + 1, t) for k, t in enumerate(texts)).encode()
    got = eigs_script.fixed_width_entries(body, 0, len(texts), 3)
    if (got is None or not np.array_equal(got[2][0].view(np.uint64), want.view(np.uint64))
            or not np.array_equal(got[0], np.arange(len(texts)) % 999 + 1)
            or not np.array_equal(got[1], np.arange(len(texts)) % 997 + 1)):
        failures.append("eigs_script.fixed_width_entries: the system's lines are not read exactly")
    pairs = np.array([fast, fast[::-1]])
    complex_body = "".join("%6u\t%6u\t % 22.16E % 22.16E\n" % (k + 1, 1, a, b) for k, (a, b) in enumerate(pairs.T))
    got = eigs_script.fixed_width_entries(complex_body.encode(), 0, fast.size, 4)
    if got is None or not np.array_equal(got[2].view(np.uint64), pairs.view(np.uint64)):
        failures.append("eigs_script.fixed_width_entries: the system's complex lines are not read exactly")
    line = len(body) // len(texts)
    for at, what in ((0, "row index"), (10, "column index"), (6, "tab"), (14, "blank"), (15, "sign"),
                     (16, "lead digit"), (17, "point"), (25, "fraction digit"), (34, "E"), (35, "exponent sign"),
                     (37, "exponent digit"), (38, "line end")):
        broken = bytearray(body)
        broken[5 * line + at] = ord("x")
        if eigs_script.fixed_width_entries(bytes(broken), 0, len(texts), 3) is not None:
            failures.append(f"eigs_script.fixed_width_entries: an 'x' as {what} is taken")
    with open(f"{d}/mixed.mtx", "wb") as f:
        f.write(b"%%MatrixMarket matrix coordinate real general\n%\n999\t997\t" + str(len(texts) + 1).encode()
                + b"\n" + body + b"     1\t     1\t  1.0000000000000000E+100\n")
    mixed = eigs_script.read_coordinate(f"{d}/mixed.mtx")[0].tocoo()
    total = np.zeros((999, 997))
    np.add.at(total, (np.arange(len(texts)) % 999, np.arange(len(texts)) % 997), want)
    total[0, 0] += 1e100
    if not np.array_equal(mixed.toarray(), total):
        failures.append("eigs_script.read_coordinate: a file off the layout is not read as numpy parses it")
    print(f"eigs_script texts: {every.size} doubles written, {len(texts)} matrix lines read")
    # The matrix built from the entries: by columns or rows, in any other
    # order, with a repeated position (summed), symmetric as its lower
    # triangle (by columns: mirrored without sorting) or not a lower
    # triangle; real and complex; an explicit zero stays.
    for field, scale in (("real", 1), ("complex", 1 + 2j)):
        dense = sp.random(37, 37, density=0.2, random_state=7).toarray() * scale
        dense = dense + dense.T + np.diag(np.arange(1, 38.0))
        lower = sp.tril(dense).tocoo()
        for kind, (r, c, v) in (("symmetric", (lower.row, lower.col, lower.data)),
                                ("general", sp.coo_matrix(dense).nonzero() + (dense[dense != 0],))):
            earlier = None
            for order in ("columns", "rows", "shuffled", "repeated", "upper"):
                if order == "upper" and kind == "general":
                    continue
                rr, cc, vv = (c, r, v) if order == "upper" else (r, c, v)
                p = {"columns": np.lexsort((rr, cc)), "rows": np.lexsort((cc, rr))}.get(order, rng.permutation(rr.size))
                rr, cc, vv = rr[p], cc[p], vv[p]
                want_m = dense.copy()
                if order == "repeated":
                    # The first entry twice (halves that sum to it), at the end.
                    half = vv[0] / 2
                    vv = np.concatenate([[half], vv[1:], [vv[0] - half]])
                    rr, cc = np.concatenate([rr, rr[:1]]), np.concatenate([cc, cc[:1]])
                zero = (rr == cc) & (rr == 0)
                vv = np.where(zero, 0, vv)
                want_m[0, 0] = 0
                for name, factor in (("order", 1), ("scaled", -2.5)):
                    with open(f"{d}/{name}.mtx", "w") as f:
                        f.write(f"%%MatrixMarket matrix coordinate {field} {kind}\n%\n37\t37\t{rr.size}\n")
                        for a, b, x in zip(rr + 1, cc + 1, vv * factor):
                            text = " % 22.16E % 22.16E" % (x.real, x.imag) if field == "complex" else " % 22.16E" % x.real
                            f.write("%6u\t%6u\t%s\n" % (a, b, text))
                got, symmetric, layout = eigs_script.read_coordinate(f"{d}/order.mtx")
                # The same positions with other values take the first file's
                # structure; the positions of an earlier order (other bytes)
                # must not.
                again = [(eigs_script.read_coordinate(f"{d}/scaled.mtx", layout)[0], -2.5)]
                if earlier is not None:
                    again.append((eigs_script.read_coordinate(f"{d}/order.mtx", earlier)[0], 1))
                earlier = layout or earlier
                for matrix, factor in [(got, 1)] + again:
                    matrix.check_format(full_check=True)
                    if (symmetric != (kind == "symmetric") or not np.array_equal(matrix.toarray(), want_m * factor)
                            or not matrix.has_sorted_indices or (order != "repeated" and matrix.nnz != rr.size
                                                                 + (kind == "symmetric") * int(np.sum(rr != cc)))):
                        failures.append(f"eigs_script.read_coordinate: {field} {kind} entries by {order} read wrongly")
    # The eigensolver section: a 1-D P1 pencil (standard, generalised and
    # damped) through eigs_script.py, against dense scipy.linalg eigenvalues.
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "eigs_script.py")
    ne = 40
    hh = 1.0 / (ne + 1)
    K = sp.diags([-np.ones(ne - 1), 2 * np.ones(ne), -np.ones(ne - 1)], [-1, 0, 1]) / hh
    M = sp.diags([np.ones(ne - 1), 4 * np.ones(ne), np.ones(ne - 1)], [-1, 0, 1]) * hh / 6
    C = 0.5 * M + 0.01 * K
    for name, mat in (("K", K), ("M", M), ("C", C)):
        scipy.io.mmwrite(f"{d}/{name}.mtx", sp.csr_matrix(mat), symmetry="symmetric")

    def external(kind, id_="default", b="<BFileName>B</BFileName>"):
        return (f'<external id="{id_}"><cmd>/usr/bin/python3</cmd><arguments><arg>{script}</arg>'
                f'<arg>{kind}</arg><number/><shiftPoint/><AFileName>A</AFileName>{b}'
                '<EigenValuesFileName>ev</EigenValuesFileName><EigenVectorsFileName>evec</EigenVectorsFileName>'
                '</arguments></external>')

    quadratic = ('<quadratic id="default"><generalisedEigenSolver id="inner"/><linearisation>firstCompanion'
                 f'</linearisation></quadratic>{external("general", "inner")}')
    Kd, Md, Cd = K.toarray(), M.toarray(), C.toarray()
    Z, I = np.zeros((ne, ne)), np.eye(ne)
    eigen_cases = [
        ("standard", external("hermitian", b=""), [], 3000.0, scipy.linalg.eigvalsh(Kd)),
        ("generalised", external("hermitian"), ["--mass", f"{d}/M.mtx"], 3000.0, scipy.linalg.eigvalsh(Kd, Md)),
        ("quadratic", quadratic, ["--mass", f"{d}/M.mtx", "--damping", f"{d}/C.mtx"], -1.0,
         scipy.linalg.eigvals(np.block([[Z, I], [-Kd, -Cd]]), np.block([[I, Z], [Z, Md]]))),
    ]
    for name, section, extra, shift, every in eigen_cases:
        with open(f"{d}/{name}.xml", "w") as f:
            f.write(f"<eigenSolverList>{section}</eigenSolverList>")
        code, out, err = run(f"{d}/K.mtx", "--eigen", f"{d}/{name}.xml", "--nev", "6", "--shift", str(shift),
                             *extra, "--info", f"{d}/{name}_info.xml")
        # Conjugate pairs lie equally far from the real shift: rounding the
        # distance lets the imaginary part order them.
        def order(v):
            return round(abs(v - shift), 6), v.imag

        want = sorted(every[np.argsort(np.abs(every - shift))[:6]], key=order)
        got = []
        if code == 0 and out.get("num_eigenvalues") == "6":
            got = sorted((complex(*map(float, out[f"eigenvalue_{k}"].split())) for k in range(6)),
                         key=order)
        ok = (len(got) == 6 and all(abs(a - b) <= 1e-10 * abs(b) for a, b in zip(got, want))
              and float(out["max_residual"]) < 1e-10 and out["problem"] == name
              and os.path.exists(f"{d}/{name}_info.xml"))
        if not ok:
            failures.append(f"eigen {name}: exit {code} {out} {err} want {want}")
        else:
            print(f"eigen {name}: {out['eigensolver']}, max_residual {out['max_residual']}")
    # Refusals of the eigenproblem options: exit 2 for a usage error, 1 with the file named.
    with open(f"{d}/big.mtx", "w") as f:
        f.write("%%MatrixMarket matrix coordinate real symmetric\n41 41 1\n1 1 1.0\n")
    refused = [
        (["--damping", f"{d}/C.mtx"], 2, "--mass and --damping need --eigen"),
        (["--eigen", f"{d}/standard.xml", "--damping", f"{d}/C.mtx"], 2, "--damping needs --mass"),
        (["--eigen", f"{d}/generalised.xml", "--mass", f"{d}/big.mtx"], 1, f"{d}/big.mtx: a 41 x 41 matrix"),
        (["--eigen", f"{d}/standard.xml", "--nev", "0"], 2, "--nev takes a count"),
        (["--eigen", f"{d}/directLU.xml"], 1, "no eigenSolverList element"),
    ]
    for args, expected_code, expected in refused:
        code, out, err = run(f"{d}/K.mtx", *args)
        if code != expected_code or expected not in err:
            failures.append(f"eigen refusal {args}: exit {code}, stderr {err!r}")
        else:
            print(f"eigen refusal: {err.strip().splitlines()[0]}")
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
