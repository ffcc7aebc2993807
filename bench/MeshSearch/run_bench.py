#!/usr/bin/python3
"""Mesh searches of the grid against scipy and numpy, in one run.

usage: run_bench.py path/to/bench_MeshSearch [search mesh size] [topology mesh size]

- Element search: 10^5 random points in a gmsh box of about 10^5 tetrahedra;
  `GetElemsAtGlobalCoords` against scipy's cKDTree over the tetrahedron
  centroids (k nearest as candidates) with numpy barycentric tests.
- Nearest node: `InitKDTrees` + 10^5 `SearchKDTree` against cKDTree build +
  `query` of the same points.
- Edge and face numbering: `MapEdges` + `MapFaces` on about 10^6 tetrahedra
  against numpy: lexsort of the sorted vertex pairs and triples and the
  numbering of the distinct ones (numpy.unique with return_inverse).
Prints one "key: value" line per figure; both sides answer the same
questions, and the script checks that the answers agree.
needs gmsh (python3-gmsh), numpy and scipy; writes into a temporary folder."""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.spatial import cKDTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "Domain", "Mesh"))
from gmsh_arrays import unit_box_tets  # noqa: E402

CANDIDATES = 16


def scipy_element_search(nodes, tets, points):
    """Element (1-based, 0: none) per point: the k nearest centroids as
    candidates, the first whose barycentric coordinates are all >= 0."""
    v = nodes[tets - 1]
    tree = cKDTree(v.mean(axis=1))
    m = np.transpose(v[:, :3, :] - v[:, 3:4, :], (0, 2, 1))
    inv = np.linalg.inv(m)
    _, cand = tree.query(points, k=CANDIDATES)
    rel = points[:, None, :] - v[cand, 3, :]                    # (P, k, 3)
    m = inv[cand]                                               # (P, k, 3, 3)
    lam = [m[:, :, i, 0] * rel[:, :, 0] + m[:, :, i, 1] * rel[:, :, 1] + m[:, :, i, 2] * rel[:, :, 2]
           for i in range(3)]
    low = np.minimum(np.minimum(lam[0], lam[1]), np.minimum(lam[2], 1 - lam[0] - lam[1] - lam[2]))
    inside = low >= 0
    first = inside.argmax(axis=1)
    found = np.where(inside.any(axis=1), cand[np.arange(len(points)), first] + 1, 0)
    return found, low[np.arange(len(points)), first]


def numpy_numbering(tets):
    """Global numbers of the distinct edges and faces of every tetrahedron."""
    pairs = np.sort(tets[:, [[0, 1], [1, 2], [0, 2], [0, 3], [1, 3], [2, 3]]].reshape(-1, 2), axis=1)
    order = np.lexsort((pairs[:, 1], pairs[:, 0]))
    s = pairs[order]
    new = np.concatenate(([True], np.any(s[1:] != s[:-1], axis=1)))
    edge_numbers = np.empty(len(pairs), dtype=np.int64)
    edge_numbers[order] = np.cumsum(new)
    triples = np.sort(tets[:, [[0, 1, 2], [0, 1, 3], [0, 2, 3], [1, 2, 3]]].reshape(-1, 3), axis=1)
    order = np.lexsort((triples[:, 2], triples[:, 1], triples[:, 0]))
    s = triples[order]
    new = np.concatenate(([True], np.any(s[1:] != s[:-1], axis=1)))
    face_numbers = np.empty(len(triples), dtype=np.int64)
    face_numbers[order] = np.cumsum(new)
    return int(edge_numbers.max()), int(face_numbers.max())


def run(binary, *args):
    out = subprocess.run([binary, *args], check=True, capture_output=True, text=True).stdout
    return {k: float(v) for k, v in (line.split(": ") for line in out.splitlines())}


def main():
    binary = sys.argv[1]
    search_size = float(sys.argv[2]) if len(sys.argv) > 2 else 0.036
    topo_size = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0165
    with tempfile.TemporaryDirectory() as tmp:
        files = {n: os.path.join(tmp, n) for n in ("nodes.f64", "tets.i32", "points.f64", "out.i32")}

        nodes, tets = unit_box_tets(search_size)
        points = np.random.default_rng(1).random((100000, 3))
        nodes.astype(np.float64).tofile(files["nodes.f64"])
        tets.astype(np.int32).tofile(files["tets.i32"])
        points.tofile(files["points.f64"])
        ours = run(binary, "search", files["nodes.f64"], files["tets.i32"], files["points.f64"],
                   files["out.i32"])
        answers = np.fromfile(files["out.i32"], dtype=np.int32).reshape(-1, 2)

        start = time.perf_counter()
        found, low = scipy_element_search(nodes, tets, points)
        ref_search = time.perf_counter() - start
        start = time.perf_counter()
        node_tree = cKDTree(nodes)
        ref_build = time.perf_counter() - start
        start = time.perf_counter()
        nearest = node_tree.query(points)[1] + 1
        ref_query = time.perf_counter() - start

        clear = (found > 0) & (low > 1e-9)  # not on a shared face
        print(f"search_tetrahedra: {len(tets)}")
        print(f"search_points: {len(points)}")
        print(f"elem_search_s: {ours['elem_search_s']:.4f}")
        print(f"elem_search_cached_s: {ours['elem_search_cached_s']:.4f}")
        print(f"scipy_candidates_numpy_s: {ref_search:.4f}")
        print(f"elem_search_ratio: {ours['elem_search_s'] / ref_search:.2f}")
        print(f"scipy_points_found: {int(np.sum(found > 0))}")
        print(f"ours_points_found: {int(np.sum(answers[:, 0] > 0))}")
        print(f"elements_agree_where_scipy_found: {bool(np.all(answers[clear, 0] == found[clear]))}")
        ours_nearest = ours["node_tree_build_s"] + ours["nearest_node_query_s"]
        print(f"nearest_node_ours_build_s: {ours['node_tree_build_s']:.4f}")
        print(f"nearest_node_ours_query_s: {ours['nearest_node_query_s']:.4f}")
        print(f"nearest_node_ckdtree_build_s: {ref_build:.4f}")
        print(f"nearest_node_ckdtree_query_s: {ref_query:.4f}")
        print(f"nearest_node_ratio: {ours_nearest / (ref_build + ref_query):.2f}")
        print(f"nearest_node_query_ratio: {ours['nearest_node_query_s'] / ref_query:.2f}")
        print(f"nearest_nodes_agree: {bool(np.all(answers[:, 1] == nearest))}")

        nodes, tets = unit_box_tets(topo_size)
        nodes.astype(np.float64).tofile(files["nodes.f64"])
        tets.astype(np.int32).tofile(files["tets.i32"])
        ours = run(binary, "topology", files["nodes.f64"], files["tets.i32"])
        start = time.perf_counter()
        num_edges, num_faces = numpy_numbering(tets)
        ref_topo = time.perf_counter() - start
        print(f"topology_tetrahedra: {len(tets)}")
        print(f"map_edges_faces_s: {ours['map_edges_faces_s']:.4f}")
        print(f"numpy_lexsort_unique_s: {ref_topo:.4f}")
        print(f"map_edges_faces_ratio: {ours['map_edges_faces_s'] / ref_topo:.2f}")
        print(f"counts_agree: {ours['edges'] == num_edges and ours['faces'] == num_faces}")


if __name__ == "__main__":
    main()
