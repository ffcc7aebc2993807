#!/usr/bin/python3
"""Grid completion (FinishInit) of a gmsh box of about a million tetrahedra
against a meshio + numpy boundary extraction of the same mesh, in one run.

usage: run_bench.py path/to/bench_Geometry [mesh size]
needs gmsh (python3-gmsh) and meshio; writes into a temporary folder."""
import os
import subprocess
import sys
import tempfile
import time

import gmsh
import meshio
import numpy as np


def make_mesh(path, size):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("box")
    box = gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.model.addPhysicalGroup(3, [box], 1)
    gmsh.model.addPhysicalGroup(2, [t for _, t in gmsh.model.getBoundary([(3, box)])], 2)
    gmsh.option.setNumber("Mesh.MeshSizeMax", size)
    gmsh.option.setNumber("Mesh.MeshSizeMin", size)
    gmsh.model.mesh.generate(3)
    gmsh.write(path)
    gmsh.finalize()


def boundary_faces(tets):
    """Faces that belong to one tetrahedron only, with numpy."""
    faces = np.concatenate([tets[:, [0, 1, 2]], tets[:, [0, 1, 3]], tets[:, [0, 2, 3]], tets[:, [1, 2, 3]]])
    faces.sort(axis=1)
    _, counts = np.unique(faces, axis=0, return_counts=True)
    return int(np.sum(counts == 1))


def main():
    binary = sys.argv[1]
    size = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0165
    with tempfile.TemporaryDirectory() as tmp:
        msh = os.path.join(tmp, "box.msh")
        make_mesh(msh, size)

        start = time.perf_counter()
        mesh = meshio.read(msh)
        read = time.perf_counter() - start
        tets = np.concatenate([c.data for c in mesh.cells if c.type == "tetra"]).astype(np.int64)
        tris = np.concatenate([c.data for c in mesh.cells if c.type == "triangle"]).astype(np.int64)
        start = time.perf_counter()
        reference = boundary_faces(tets)
        extract = time.perf_counter() - start

        files = [os.path.join(tmp, n) for n in ("nodes.f64", "tets.i32", "tris.i32")]
        mesh.points.astype(np.float64).tofile(files[0])
        (tets + 1).astype(np.int32).tofile(files[1])
        (tris + 1).astype(np.int32).tofile(files[2])
        out = subprocess.run([binary] + files, check=True, capture_output=True, text=True).stdout
        result = dict(line.split() for line in out.splitlines())
        finish = float(result["finishInit"])
        assert int(result["boundary"]) == reference == len(tris), (result, reference, len(tris))

        print(f"tetrahedra {len(tets)}, boundary triangles {len(tris)}, nodes {len(mesh.points)}")
        print(f"meshio read {read:.3f} s, numpy boundary extraction {extract:.3f} s")
        print(f"grid fill {float(result['fill']):.3f} s, FinishInit {finish:.3f} s")
        print(f"ratio FinishInit / numpy extraction {finish / extract:.2f}")
        print(f"ratio FinishInit / (meshio read + numpy extraction) {finish / (read + extract):.2f}")


if __name__ == "__main__":
    main()
