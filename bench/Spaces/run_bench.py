#!/usr/bin/python3
"""Thin-element grouping and Dirichlet-value projection of the hierarchical
spaces against numpy + scipy, in one run, ours and the peer in turns.

usage: run_bench.py path/to/bench_Spaces [cells per direction, default 100]
                    [rounds, default 3] [projection cells, default 40]

Thin grouping: n^3 hexahedra (10^6 for n = 100), each turned by random
rotations of its reference shape. Along z, four thin layers (height 0.0005)
follow one thick layer (0.01); along x the first tenth of the cells is thin
as well, so that elements thin in one and in two directions meet. Threshold
10. Ours: FindThinElementGroups of an HCurl space (the grid's edges and
faces numbered before). numpy + scipy: edge lengths from the connectivity,
aspect ratios, per-direction shortest edges, the faces across the thin
directions, the face graph and scipy.sparse.csgraph.connected_components,
given the same face numbers per element. The groups (their order and the
order of the faces in them) must agree.

Projection: order-3 hierarchical H1 space on one layer of m x m hexahedra
(m = 40: 14 641 unknowns on the bottom face),
the bottom face (QUAD4) as Dirichlet list. Ours: the first call (system,
factorisation, solve) and a reuse call (right-hand side, solve). scipy: splu
of the exported matrix and its solve (first), the solve alone (reuse). The
solutions must agree.

Both sides run on one thread unless the environment says otherwise:
OMP_NUM_THREADS=1 for ours, OPENBLAS_NUM_THREADS=1 for numpy and scipy
(splu's dense kernels), set before numpy is loaded. Prints one "key: value" line
per figure; medians over the rounds last."""
import importlib.util
import os
import statistics
import subprocess
import sys
import tempfile
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

import numpy as np  # noqa: E402  (after the thread settings)
from scipy.sparse import coo_matrix, csr_matrix  # noqa: E402
from scipy.sparse.csgraph import connected_components  # noqa: E402
from scipy.sparse.linalg import splu  # noqa: E402

RATIO = 10.0
EDGES = np.array([(0, 1), (1, 2), (3, 2), (0, 3), (4, 5), (5, 6), (7, 6), (4, 7), (0, 4), (1, 5), (2, 6), (3, 7)])
EDGE_DIR = np.array([0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2])
FACE_SPANS = [(0, 2), (1, 2), (0, 2), (1, 2), (0, 1), (0, 1)]
# ACROSS[d][f]: face f lies across local direction d.
ACROSS = np.array([[d not in spans for spans in FACE_SPANS] for d in range(3)])


def load_numbering_bench():
    """bench/FeSpace/run_bench.py, whose cube of turned hexahedra is reused."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "FeSpace", "run_bench.py")
    spec = importlib.util.spec_from_file_location("numbering_bench", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def spacing(thin):
    """Node coordinates from cell widths: thin[i] chooses 0.0005, else 0.01."""
    return np.concatenate(([0.0], np.cumsum(np.where(thin, 0.0005, 0.01))))


def thin_mesh(n):
    """The numbering benchmark's unit cube of turned hexahedra with its
    nodes moved onto the thin and thick cell widths."""
    nodes, hexes = load_numbering_bench().cube(n)
    cells = np.arange(n)
    ijk = np.rint(nodes * n).astype(np.int64)
    widths = [cells < n // 10, np.zeros(n, dtype=bool), cells % 5 != 4]
    moved = np.stack([spacing(w)[ijk[:, d]] for d, w in enumerate(widths)], axis=1)
    return moved, hexes


def exceeds(a, b):
    """a / b > RATIO; a length 0 divides nothing: then a > 0 counts."""
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(b == 0.0, a > 0.0, a / b > RATIO)


def numpy_groups(nodes, hexes, faces):
    """The face groups, in the order of the lowest first-met face, each in
    first-met order."""
    # Coordinate by coordinate: gathers of (elements x 8) arrays are several
    # times faster than one gather of (elements x 12 x 3).
    h = hexes - 1
    square = np.zeros((len(h), len(EDGES)))
    for k in range(3):
        c = nodes[:, k][h]
        diff = c[:, EDGES[:, 1]] - c[:, EDGES[:, 0]]
        square += diff * diff
    length = np.sqrt(square)
    longest, shortest = length.max(axis=1), length.min(axis=1)
    examined = ~(RATIO > np.where(shortest > 0, longest / np.where(shortest > 0, shortest, 1),
                                  np.where(longest > 0, np.inf, 0.0)))
    per_dir = np.stack([length[:, EDGE_DIR == k].min(axis=1) for k in range(3)], axis=1)
    order = np.argsort(-per_dir, axis=1, kind="stable")
    s = np.take_along_axis(per_dir, order, axis=1)
    thin2 = examined & exceeds(s[:, 0], s[:, 2])
    thin1 = examined & exceeds(s[:, 0], s[:, 1])
    mask = (thin2[:, None] & ACROSS[order[:, 2]]) | (thin1[:, None] & ACROSS[order[:, 1]])
    big = np.iinfo(np.int64).max
    fid = np.sort(np.where(mask, faces, big), axis=1)
    met = fid[fid < big]
    unique, first = np.unique(met, return_index=True)
    face_of_vertex = unique[np.argsort(first)]
    vertex = np.empty(int(unique[-1]) + 1 if len(unique) else 0, dtype=np.int64)
    vertex[face_of_vertex] = np.arange(len(face_of_vertex))
    a, b = [], []
    for k in range(1, 6):
        sel = fid[:, k] < big
        a.append(vertex[fid[sel, 0]])
        b.append(vertex[fid[sel, k]])
    a, b = np.concatenate(a), np.concatenate(b)
    nv = len(face_of_vertex)
    graph = coo_matrix((np.ones(len(a), dtype=np.int8), (a, b)), shape=(nv, nv)).tocsr()
    count, labels = connected_components(graph, directed=False)
    by_group = np.argsort(labels, kind="stable")
    return count, np.bincount(labels, minlength=count), face_of_vertex[by_group]


def run(binary, *args):
    out = subprocess.run([binary, *map(str, args)], check=True, capture_output=True, text=True).stdout
    return {k: float(v) for k, v in (line.split(": ") for line in out.splitlines())}


def thin_round(binary, tmp, nodes, hexes):
    files = [os.path.join(tmp, f) for f in ("nodes.f64", "hexes.i32", "faces.i32", "groups.i32")]
    ours = run(binary, "thin", files[0], files[1], RATIO, files[2], files[3])
    faces = np.fromfile(files[2], dtype=np.int32).reshape(-1, 6).astype(np.int64)
    start = time.perf_counter()
    count, sizes, grouped = numpy_groups(nodes, hexes, faces)
    ref = time.perf_counter() - start
    flat = np.fromfile(files[3], dtype=np.int32)
    our_sizes, our_faces, pos = [], [], 0
    while pos < len(flat):
        our_sizes.append(flat[pos])
        our_faces.append(flat[pos + 1:pos + 1 + flat[pos]])
        pos += 1 + flat[pos]
    agree = (len(our_sizes) == count and np.array_equal(our_sizes, sizes)
             and np.array_equal(np.concatenate(our_faces) if our_faces else [], grouped))
    return ours, ref, count, int(sizes.sum()), agree


def projection_round(binary, tmp, m):
    ours = run(binary, "project", m, 3, tmp)
    ptr = np.fromfile(os.path.join(tmp, "rowptr.u32"), dtype=np.uint32)
    cols = np.fromfile(os.path.join(tmp, "cols.u32"), dtype=np.uint32)
    vals = np.fromfile(os.path.join(tmp, "vals.f64"))
    rhs = np.fromfile(os.path.join(tmp, "rhs.f64"))
    sol = np.fromfile(os.path.join(tmp, "sol.f64"))
    n = len(ptr) - 1
    a = csr_matrix((vals, cols, ptr), shape=(n, n))
    if ours["upper_triangle"]:
        a = a + a.T - csr_matrix((a.diagonal(), (np.arange(n), np.arange(n))), shape=(n, n))
    a = a.tocsc()
    start = time.perf_counter()
    lu = splu(a)
    x = lu.solve(rhs)
    first = time.perf_counter() - start
    start = time.perf_counter()
    x = lu.solve(rhs)
    reuse = time.perf_counter() - start
    diff = np.abs(x - sol).max() / max(np.abs(x).max(), 1e-300)
    return ours, first, reuse, diff


def main():
    binary = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    m = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    nodes, hexes = thin_mesh(n)
    print(f"hexahedra: {len(hexes)}")
    figures = {k: [] for k in ("thin_ours", "thin_numpy", "first_ours", "first_scipy", "reuse_ours", "reuse_scipy")}
    with tempfile.TemporaryDirectory() as tmp:
        nodes.astype(np.float64).tofile(os.path.join(tmp, "nodes.f64"))
        hexes.astype(np.int32).tofile(os.path.join(tmp, "hexes.i32"))
        for r in range(rounds):
            ours, ref, count, grouped, agree = thin_round(binary, tmp, nodes, hexes)
            figures["thin_ours"].append(ours["thin_groups_s"])
            figures["thin_numpy"].append(ref)
            print(f"round_{r}_thin_groups_s: {ours['thin_groups_s']:.3f}")
            print(f"round_{r}_numpy_scipy_s: {ref:.3f}")
            print(f"round_{r}_groups_agree: {agree and int(ours['groups']) == count}")
            ours, first, reuse, diff = projection_round(binary, tmp, m)
            figures["first_ours"].append(ours["first_call_s"])
            figures["first_scipy"].append(first)
            figures["reuse_ours"].append(ours["reuse_call_s"])
            figures["reuse_scipy"].append(reuse)
            print(f"round_{r}_first_call_s: {ours['first_call_s']:.3f}")
            print(f"round_{r}_splu_solve_s: {first:.3f}")
            print(f"round_{r}_reuse_call_s: {ours['reuse_call_s']:.4f}")
            print(f"round_{r}_lu_solve_s: {reuse:.4f}")
            print(f"round_{r}_solution_rel_diff: {diff:.2e}")
    med = {k: statistics.median(v) for k, v in figures.items()}
    print(f"groups: {count}")
    print(f"grouped_faces: {grouped}")
    print(f"projection_unknowns: {int(ours['unknowns'])}")
    print(f"projection_nnz: {int(ours['nnz'])}")
    print(f"median_thin_groups_s: {med['thin_ours']:.3f}")
    print(f"median_numpy_scipy_s: {med['thin_numpy']:.3f}")
    print(f"thin_ratio: {med['thin_ours'] / med['thin_numpy']:.2f}")
    print(f"median_first_call_s: {med['first_ours']:.3f}")
    print(f"median_splu_solve_s: {med['first_scipy']:.3f}")
    print(f"first_ratio: {med['first_ours'] / med['first_scipy']:.2f}")
    print(f"median_reuse_call_s: {med['reuse_ours']:.4f}")
    print(f"median_lu_solve_s: {med['reuse_scipy']:.4f}")
    print(f"reuse_ratio: {med['reuse_ours'] / med['reuse_scipy']:.2f}")


if __name__ == "__main__":
    main()
