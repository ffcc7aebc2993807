#!/usr/bin/python3
"""Reference side of the test of hierarchical H1 spaces with regions of
orders 2 and 4 on gmsh-made meshes.

usage: hi_two_orders.py mesh DIR
  Two unit cubes side by side (x in [0, 1]: region 0 of order 2, x in
  [1, 2]: region 1 of order 4), as hexahedra (transfinite, each element
  turned by random rotations of its reference shape) and as tetrahedra
  (each with its vertices evenly permuted at random). Writes hex.txt and
  tet.txt: "nodes N", N lines "x y z", "elems M n", M lines "region" and n
  1-based vertex numbers, then "equations E": numpy's count of the
  functions, every edge and face at the highest order of the elements
  holding it.

usage: hi_two_orders.py fit DIR
  Reads the sample rows that the test wrote (rows.i32, cols.i32, vals.f64:
  one row per sample point with the values of the space's functions there,
  columns 0-based equations; points.f64 their coordinates; pairs.i32 rows
  i, j that are one point seen from the two elements of a shared face) and
  writes fit.txt: "rank", "residual" (largest |A c - f| of the numpy least
  squares fit c of a random global quadratic f), "pair_fit" (largest
  difference of the fit between the rows of a pair) and "pair_random" (the
  same for random coefficients, relative to their largest value)."""
import itertools
import sys

import numpy as np

ORDERS = (2, 4)
HEX_EDGES = [(0, 1), (1, 2), (3, 2), (0, 3), (4, 5), (5, 6), (7, 6), (4, 7), (0, 4), (1, 5), (2, 6), (3, 7)]
HEX_FACES = [(0, 1, 5, 4), (1, 2, 6, 5), (3, 2, 6, 7), (0, 3, 7, 4), (0, 1, 2, 3), (4, 5, 6, 7)]
HEX_ROTATIONS = [[1, 2, 3, 0, 5, 6, 7, 4], [7, 6, 5, 4, 3, 2, 1, 0], [3, 2, 6, 7, 0, 1, 5, 4]]
TET_EDGES = list(itertools.combinations(range(4), 2))
TET_FACES = list(itertools.combinations(range(4), 3))
TET_EVEN = [[1, 2, 0, 3], [0, 2, 3, 1], [1, 0, 3, 2], [3, 1, 0, 2]]


def count(elems, edges, faces, face_fncs, cell_fncs):
    """Vertices, then every edge and face at the highest order around it,
    then the interiors."""
    edge_order, face_order = {}, {}
    for region, conn in elems:
        p = ORDERS[region]
        for e in edges:
            key = tuple(sorted(conn[list(e)]))
            edge_order[key] = max(edge_order.get(key, 0), p)
        for f in faces:
            key = tuple(sorted(conn[list(f)]))
            face_order[key] = max(face_order.get(key, 0), p)
    vertices = len(np.unique(np.concatenate([conn for _, conn in elems])))
    return (vertices + sum(p - 1 for p in edge_order.values()) + sum(face_fncs(p) for p in face_order.values())
            + sum(cell_fncs(ORDERS[region]) for region, _ in elems))


def mesh(out):
    import gmsh

    rng = np.random.default_rng(5)
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    for name in ("hex", "tet"):
        gmsh.model.add(name)
        occ = gmsh.model.occ
        occ.fragment([(3, occ.addBox(0, 0, 0, 1, 1, 1))], [(3, occ.addBox(1, 0, 0, 1, 1, 1))])
        occ.synchronize()
        if name == "hex":
            for _, tag in gmsh.model.getEntities(1):
                gmsh.model.mesh.setTransfiniteCurve(tag, 3)
            for _, tag in gmsh.model.getEntities(2):
                gmsh.model.mesh.setTransfiniteSurface(tag)
                gmsh.model.mesh.setRecombine(2, tag)
            for _, tag in gmsh.model.getEntities(3):
                gmsh.model.mesh.setTransfiniteVolume(tag)
        else:
            gmsh.option.setNumber("Mesh.CharacteristicLengthMin", 1.0)
            gmsh.option.setNumber("Mesh.CharacteristicLengthMax", 1.2)
        gmsh.model.mesh.generate(3)
        tags, coords, _ = gmsh.model.mesh.getNodes()
        index = {t: i + 1 for i, t in enumerate(tags)}
        gtype, nv, turns = (5, 8, HEX_ROTATIONS) if name == "hex" else (4, 4, TET_EVEN)
        elems = []
        for _, volume in gmsh.model.getEntities(3):
            lo = gmsh.model.getBoundingBox(3, volume)[0]
            region = 0 if lo < 0.5 else 1
            _, nodes = gmsh.model.mesh.getElementsByType(gtype, volume)
            for conn in np.array([index[t] for t in nodes]).reshape(-1, nv):
                for _ in range(3):
                    r = rng.integers(len(turns) + 1)
                    if r < len(turns):
                        conn = conn[turns[r]]
                elems.append((region, conn))
        if name == "hex":
            eqns = count(elems, HEX_EDGES, HEX_FACES, lambda p: (p - 1) ** 2, lambda p: (p - 1) ** 3)
        else:
            eqns = count(elems, TET_EDGES, TET_FACES, lambda p: (p - 1) * (p - 2) // 2,
                         lambda p: (p - 1) * (p - 2) * (p - 3) // 6)
        with open("%s/%s.txt" % (out, name), "w") as f:
            f.write("nodes %d\n" % len(tags))
            for x in coords.reshape(-1, 3):
                f.write("%.17g %.17g %.17g\n" % tuple(x))
            f.write("elems %d %d\n" % (len(elems), nv))
            for region, conn in elems:
                f.write("%d %s\n" % (region, " ".join(str(v) for v in conn)))
            f.write("equations %d\n" % eqns)
    gmsh.finalize()


def fit(d):
    rows = np.fromfile(d + "/rows.i32", dtype=np.int32)
    cols = np.fromfile(d + "/cols.i32", dtype=np.int32)
    vals = np.fromfile(d + "/vals.f64")
    points = np.fromfile(d + "/points.f64").reshape(-1, 3)
    pairs = np.fromfile(d + "/pairs.i32", dtype=np.int32).reshape(-1, 2)
    a = np.zeros((len(points), cols.max() + 1))
    np.add.at(a, (rows, cols), vals)
    rng = np.random.default_rng(9)
    x, y, z = points.T
    monomials = [np.ones_like(x), x, y, z, x * x, y * y, z * z, x * y, y * z, x * z]
    f = sum(c * m for c, m in zip(rng.uniform(-1, 1, len(monomials)), monomials))
    c, _, rank, _ = np.linalg.lstsq(a, f, rcond=None)
    value = a @ c
    random = a @ rng.uniform(-1, 1, a.shape[1])
    with open(d + "/fit.txt", "w") as out:
        out.write("rank %d\n" % rank)
        out.write("residual %.3e\n" % np.abs(value - f).max())
        out.write("pair_fit %.3e\n" % np.abs(value[pairs[:, 0]] - value[pairs[:, 1]]).max())
        out.write("pair_random %.3e\n" % (np.abs(random[pairs[:, 0]] - random[pairs[:, 1]]).max()
                                          / np.abs(random).max()))


if __name__ == "__main__":
    (mesh if sys.argv[1] == "mesh" else fit)(sys.argv[2])
