#!/usr/bin/python3
"""Times reading an ANSYS file of a million tetrahedra into a grid
(bench_cdb_unv) against meshio reading the same mesh as an Abaqus .inp
file, with `wc -l` of the ANSYS file as the I/O floor; and writing the grid
as a universal file against gmsh.write of the same mesh. Best of three
each, one run; prints "key: value" lines and the ratios.

Usage: run_bench.py BUILD_DIR [WORK_DIR]
BUILD_DIR is an optimised build configured with -DVRT_BUILD_BENCH=ON."""
import os
import subprocess
import sys
import time

import gmsh
import meshio
import numpy as np

build = sys.argv[1]
work = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "bench-cdb")
os.makedirs(work, exist_ok=True)
N = 56  # N^3 cubes of six tetrahedra: 1,053,696 elements


def structured_tets(n):
    g = np.linspace(0.0, 1.0, n + 1)
    x, y, z = np.meshgrid(g, g, g, indexing="ij")
    coords = np.column_stack([x.ravel(), y.ravel(), z.ravel()])
    idx = np.arange((n + 1) ** 3).reshape(n + 1, n + 1, n + 1) + 1
    c = [idx[i:i + n, j:j + n, k:k + n].ravel()
         for i, j, k in ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
                         (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1))]
    # Six tetrahedra around the diagonal 0-6 of every cube, positively oriented.
    split = [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)]
    tets = np.concatenate([np.column_stack([c[a], c[b], c[d], c[e]]) for a, b, d, e in split])
    return coords, tets


cdb = os.path.join(work, "tets.cdb")
inp = os.path.join(work, "tets_abaqus.inp")
msh = os.path.join(work, "tets.msh")
if not all(os.path.exists(p) for p in (cdb, inp, msh)):
    coords, tets = structured_tets(N)
    with open(cdb, "w") as f:
        f.write("ET,1,185\nNBLOCK,6,SOLID,%d,%d\n(3i9,6e21.13e3)\n" % (len(coords), len(coords)))
        f.writelines("%9d%9d%9d%21.13E%21.13E%21.13E\n" % (i + 1, 0, 0, *p) for i, p in enumerate(coords))
        f.write("N,R5.3,LOC,       -1,\nEBLOCK,19,SOLID,%d,%d\n(19i9)\n" % (len(tets), len(tets)))
        f.writelines("%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d%9d\n" %
                     (1, 1, 1, 1, 0, 0, 0, 0, 8, 0, e + 1, t[0], t[1], t[2], t[2], t[3], t[3], t[3], t[3])
                     for e, t in enumerate(tets))
        f.write("       -1\n")
        f.write("CMBLOCK,BOX,ELEM,%8d\n(8i10)\n%10d%10d\n" % (2, 1, -len(tets)))
    m = meshio.Mesh(coords, [("tetra", tets - 1)])
    meshio.write(inp, m, file_format="abaqus")
    meshio.write(msh, m, file_format="gmsh22", binary=True)


def best(fn, repeats=3):
    times = []
    for _ in range(repeats):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


wc = best(lambda: subprocess.run(["wc", "-l", cdb], check=True, capture_output=True))
ours = dict(line.split(": ") for line in subprocess.check_output(
    [os.path.join(build, "bench", "AnsysCDB", "bench_cdb_unv"), cdb, os.path.join(work, "unv")],
    text=True).split("\n") if line)
meshio_s = best(lambda: meshio.read(inp, file_format="abaqus"))

gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
gmsh.open(msh)
gmsh_s = best(lambda: gmsh.write(os.path.join(work, "gmsh.unv")))
gmsh.finalize()

read_s, write_s = float(ours["read_s"]), float(ours["unv_write_s"])
print("elements: %s" % ours["elems"])
print("nodes: %s" % ours["nodes"])
print("wc_l_s: %.3f" % wc)
print("cdb_read_s: %.3f" % read_s)
print("meshio_abaqus_read_s: %.3f" % meshio_s)
print("read_ratio: %.3f" % (read_s / meshio_s))
print("unv_write_s: %.3f" % write_s)
print("gmsh_unv_write_s: %.3f" % gmsh_s)
print("write_ratio: %.3f" % (write_s / gmsh_s))
