#!/usr/bin/python3
"""Times the text formats against Python references in one run, best of
three each, and prints key: value lines with the ratios:

  - a .mesh of 10^6 hexahedra (a 100^3 block) read into a grid against
    meshio.read of the same mesh as a Medit .mesh;
  - a CSV of 10^6 points (x, y, z and three components) read by the
    scattered-data registry against numpy.loadtxt(delimiter=",").

Usage: run_bench.py BUILD_DIR [WORK_DIR]
BUILD_DIR is an optimised build configured with -DVRT_BUILD_BENCH=ON."""
import os
import subprocess
import sys
import time

import meshio
import numpy as np

build = sys.argv[1]
work = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "bench-text")
os.makedirs(work, exist_ok=True)
timer = os.path.join(build, "bench", "TextFormats", "bench_text_formats")
N = 100


def block():
    """Nodes and HEXA8 connectivity (1-based) of an N^3 block of unit cubes."""
    n = N + 1
    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    points = np.column_stack([i.ravel(), j.ravel(), k.ravel()]).astype(float) * 0.01
    idx = np.arange(n ** 3).reshape(n, n, n)
    c = idx[:-1, :-1, :-1].ravel()
    dx, dy, dz = n * n, n, 1
    hexes = np.column_stack([c, c + dx, c + dx + dy, c + dy,
                             c + dz, c + dx + dz, c + dx + dy + dz, c + dy + dz]) + 1
    return points, hexes


def write_text_mesh(path, points, hexes):
    with open(path, "w") as f:
        f.write("[Info]\nDimension 3\nNumNodes %d\nNum3DElements %d\nNum2DElements 0\n"
                "Num1DElements 0\nNumNodeBC 0\nNumSaveNodes 0\nNumSaveElements 0\nVersion 1\n\n"
                "[Nodes]\n#\n" % (len(points), len(hexes)))
        nodes = np.column_stack([np.arange(1, len(points) + 1), points])
        np.savetxt(f, nodes, fmt="%d %.17g %.17g %.17g")
        f.write("\n[1D Elements]\n#\n#\n\n[2D Elements]\n#\n#\n\n[3D Elements]\n#\n#\n")
        head = ["%d 10 8 block" % (e + 1) for e in range(len(hexes))]
        conn = [" ".join(map(str, row)) for row in hexes.tolist()]
        f.write("\n".join(h + "\n" + c for h, c in zip(head, conn)))
        f.write("\n\n[Node BC]\n#\n\n[Save Nodes]\n#\n\n[Save Elements]\n#\n")


def best(fn, repeats=3):
    """Best wall-clock and best CPU seconds of a call."""
    wall, cpu = [], []
    for _ in range(repeats):
        t, c = time.perf_counter(), time.process_time()
        fn()
        wall.append(time.perf_counter() - t)
        cpu.append(time.process_time() - c)
    return min(wall), min(cpu)


def ours(kind, path):
    out = subprocess.check_output([timer, kind, path, "3"], text=True)
    return dict(line.split(": ", 1) for line in out.strip().split("\n"))


text_mesh = os.path.join(work, "block.mesh")
medit_mesh = os.path.join(work, "block_medit.mesh")
csv_file = os.path.join(work, "points.csv")
if not os.path.exists(csv_file):
    points, hexes = block()
    write_text_mesh(text_mesh, points, hexes)
    meshio.write(medit_mesh, meshio.Mesh(points, [("hexahedron", hexes - 1)]), file_format="medit")
    rng = np.random.default_rng(7)
    data = np.column_stack([rng.random((10 ** 6, 3)), rng.standard_normal((10 ** 6, 3))])
    np.savetxt(csv_file, data, fmt="%.17g", delimiter=",", header="x,y,z,u,v,w", comments="")

mesh = ours("mesh", text_mesh)
t_meshio, c_meshio = best(lambda: meshio.read(medit_mesh, file_format="medit"))
csv = ours("csv", csv_file)
reference = np.loadtxt(csv_file, delimiter=",", skiprows=1)
t_numpy, c_numpy = best(lambda: np.loadtxt(csv_file, delimiter=",", skiprows=1))
assert int(csv["points"]) == len(reference)
assert abs(float(csv["value_sum"]) - reference[:, 3:].sum()) < 1e-6 * abs(reference[:, 3:]).sum()

print("mesh_file_mb: %.0f" % (os.path.getsize(text_mesh) / 1e6))
print("mesh_elems: %s" % mesh["elems"])
print("mesh_nodes: %s" % mesh["nodes"])
print("mesh_read_s: %.3f" % float(mesh["mesh_read_s"]))
print("meshio_medit_read_s: %.3f" % t_meshio)
print("mesh_ratio: %.2f" % (float(mesh["mesh_read_s"]) / t_meshio))
print("mesh_read_cpu_s: %.3f" % float(mesh["mesh_read_cpu_s"]))
print("meshio_medit_read_cpu_s: %.3f" % c_meshio)
print("mesh_cpu_ratio: %.2f" % (float(mesh["mesh_read_cpu_s"]) / c_meshio))
print("csv_file_mb: %.0f" % (os.path.getsize(csv_file) / 1e6))
print("csv_points: %s" % csv["points"])
print("csv_read_s: %.3f" % float(csv["csv_read_s"]))
print("numpy_loadtxt_s: %.3f" % t_numpy)
print("csv_ratio: %.2f" % (float(csv["csv_read_s"]) / t_numpy))
print("csv_read_cpu_s: %.3f" % float(csv["csv_read_cpu_s"]))
print("numpy_loadtxt_cpu_s: %.3f" % c_numpy)
print("csv_cpu_ratio: %.2f" % (float(csv["csv_read_cpu_s"]) / c_numpy))
