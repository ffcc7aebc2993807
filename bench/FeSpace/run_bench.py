#!/usr/bin/python3
"""Equation numbering of a second-order Lagrange space on hexahedra against
numpy, in one run.

usage: run_bench.py path/to/bench_FeSpace [cells per direction, default 100] [rounds, default 3]

The mesh is the unit cube in n^3 hexahedra (10^6 for n = 100), each turned
by a random rotation of its reference shape so that edge and face
orientations vary. Ours: MapEdges + MapFaces, AssignNodes (27 carriers per
element on vertices, edges, faces and interiors) and both numbering
phases. numpy: the same numbering from the connectivity: unique of the
sorted vertex pairs and quadruples (lexsort), numbering vertices, then
edges, faces and interiors, and the 27 equations of every element.
The two sides take turns for the given number of rounds; the figures are
medians over the rounds. Prints one "key: value" line per figure; the
equation counts and the sets of equations per element are compared."""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

EDGES = [(0, 1), (1, 2), (3, 2), (0, 3), (4, 5), (5, 6), (7, 6), (4, 7), (0, 4), (1, 5), (2, 6), (3, 7)]
FACES = [(0, 1, 5, 4), (1, 2, 6, 5), (3, 2, 6, 7), (0, 3, 7, 4), (0, 1, 2, 3), (4, 5, 6, 7)]
ROTATIONS = [[1, 2, 3, 0, 5, 6, 7, 4], [7, 6, 5, 4, 3, 2, 1, 0], [3, 2, 6, 7, 0, 1, 5, 4]]


def cube(n):
    x = np.linspace(0.0, 1.0, n + 1)
    nodes = np.stack(np.meshgrid(x, x, x, indexing="ij"), axis=-1).reshape(-1, 3)
    idx = np.arange((n + 1) ** 3).reshape(n + 1, n + 1, n + 1) + 1
    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    corner = lambda a, b, c: idx[i + a, j + b, k + c].ravel()
    hexes = np.stack([corner(0, 0, 0), corner(1, 0, 0), corner(1, 1, 0), corner(0, 1, 0),
                      corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1)], axis=1)
    rng = np.random.default_rng(3)
    for _ in range(3):
        choice = rng.integers(len(ROTATIONS) + 1, size=len(hexes))
        for r, rot in enumerate(ROTATIONS):
            sel = choice == r
            hexes[sel] = hexes[sel][:, rot]
    return nodes, hexes


def distinct_numbers(keys):
    """1-based number of every row among the distinct rows (lexsort order)."""
    keys = np.sort(keys, axis=1)
    order = np.lexsort(keys.T[::-1])
    s = keys[order]
    new = np.concatenate(([True], np.any(s[1:] != s[:-1], axis=1)))
    numbers = np.empty(len(keys), dtype=np.int64)
    numbers[order] = np.cumsum(new)
    return numbers


def numpy_numbering(hexes):
    m = len(hexes)
    _, vertex = np.unique(hexes, return_inverse=True)
    vertex = vertex.reshape(m, 8) + 1
    edge = distinct_numbers(hexes[:, EDGES].reshape(-1, 2)).reshape(m, 12)
    face = distinct_numbers(hexes[:, FACES].reshape(-1, 4)).reshape(m, 6)
    nv, ne, nf = vertex.max(), edge.max(), face.max()
    eqns = np.concatenate([vertex, nv + edge, nv + ne + face, (nv + ne + nf + 1 + np.arange(m))[:, None]], axis=1)
    return int(nv + ne + nf + m), eqns


def run(binary, *args):
    out = subprocess.run([binary, *args], check=True, capture_output=True, text=True).stdout
    return {k: float(v) for k, v in (line.split(": ") for line in out.splitlines())}


def main():
    binary = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    check = n <= 40
    nodes, hexes = cube(n)
    steps = ("map_edges_faces_s", "assign_nodes_s", "numbering_phases_s")
    with tempfile.TemporaryDirectory() as tmp:
        files = [os.path.join(tmp, f) for f in ("nodes.f64", "hexes.i32", "eqns.i32")]
        nodes.astype(np.float64).tofile(files[0])
        hexes.astype(np.int32).tofile(files[1])
        # The sides take turns, so that a change of the machine's load
        # falls on both; the figures are the medians over the rounds.
        figures = {key: [] for key in steps + ("ours_total_s", "numpy_s", "ratio")}
        for _ in range(rounds):
            ours = run(binary, *(files if check else files[:2]))
            start = time.perf_counter()
            count, eqns = numpy_numbering(hexes)
            ref = time.perf_counter() - start
            total = sum(ours[key] for key in steps)
            for key in steps:
                figures[key].append(ours[key])
            figures["ours_total_s"].append(total)
            figures["numpy_s"].append(ref)
            figures["ratio"].append(total / ref)
        print(f"hexahedra: {len(hexes)}")
        print(f"rounds: {rounds}")
        for key in steps + ("ours_total_s",):
            print(f"{key}: {np.median(figures[key]):.3f}")
        print(f"numpy_unique_numbering_s: {np.median(figures['numpy_s']):.3f}")
        print("ratios: " + " ".join(f"{r:.2f}" for r in figures["ratio"]))
        print(f"ratio: {np.median(figures['ratio']):.2f}")
        print(f"equations_agree: {int(ours['equations']) == count}")
        if check:
            mine = np.fromfile(files[2], dtype=np.int32).reshape(-1, 27)
            # Both number each entity once; per element the sets of numbers
            # must match up to a renumbering: compare the sorted partition.
            same = len(np.unique(mine)) == count and len(np.unique(eqns)) == count
            pairs = np.unique(np.stack([mine.ravel(), eqns.ravel()], axis=1), axis=0)
            print(f"element_equations_agree: {same and len(pairs) == count}")


if __name__ == "__main__":
    main()
