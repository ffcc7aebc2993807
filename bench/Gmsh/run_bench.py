#!/usr/bin/python3
"""Times reading a binary MSH 2.2 file of one to two million tetrahedra with
the Gmsh reader (bench_gmsh_read: file scan, then transfer into a grid)
against gmsh.open and meshio.read in the same run, best of three each, and
prints the ratios.

Usage: run_bench.py BUILD_DIR [WORK_DIR]
BUILD_DIR is an optimised build configured with -DVRT_BUILD_BENCH=ON."""
import json
import os
import subprocess
import sys
import time

import gmsh
import meshio

build = sys.argv[1]
work = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "bench-gmsh")
os.makedirs(work, exist_ok=True)
mesh = os.path.join(work, "box_tets.msh")
if not os.path.exists(mesh):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.option.setNumber("General.NumThreads", os.cpu_count() or 1)
    gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.model.addPhysicalGroup(3, [1], 1)
    gmsh.model.setPhysicalName(3, 1, "box")
    gmsh.model.addPhysicalGroup(2, [1, 2, 3, 4, 5, 6], 2)
    gmsh.model.setPhysicalName(2, 2, "skin")
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.015)
    gmsh.option.setNumber("Mesh.Algorithm3D", 10)
    gmsh.model.mesh.generate(3)
    gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
    gmsh.option.setNumber("Mesh.Binary", 1)
    gmsh.write(mesh)
    gmsh.finalize()


def best(fn, repeats=3):
    times = []
    for _ in range(repeats):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


ours = json.loads(subprocess.check_output(
    [os.path.join(build, "bench", "Gmsh", "bench_gmsh_read"), mesh, "3"]))
gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)


def gmsh_open():
    gmsh.clear()
    gmsh.open(mesh)


t_gmsh = best(gmsh_open)
gmsh.finalize()
t_meshio = best(lambda: meshio.read(mesh))
total = ours["scan"] + ours["grid"]
print("file: %s (%.0f MB), %d tetrahedra and triangles read, %d nodes" %
      (mesh, os.path.getsize(mesh) / 1e6, ours["elems"], ours["nodes"]))
print("vrttool reader: scan %.3f s + grid %.3f s = %.3f s" % (ours["scan"], ours["grid"], total))
print("gmsh.open:      %.3f s   ratio vrttool/gmsh   = %.2f" % (t_gmsh, total / t_gmsh))
print("meshio.read:    %.3f s   ratio vrttool/meshio = %.2f" % (t_meshio, total / t_meshio))
