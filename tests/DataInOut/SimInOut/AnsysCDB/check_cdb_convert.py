#!/usr/bin/python3
"""Converts ANSYS files made by cdb_meshes.py to .msh with vrttool and checks
with meshio what convert wrote: the generator's coordinates bit for bit,
every element's nodes (for TET10 the midside nodes at their edges), the
regions and node components, the surface elements of the node components
and the box's volume.

  check_cdb_convert.py [WORKDIR]   (VRT_BUILD names the build tree; without
                                   WORKDIR a temporary folder is used)
"""
import os
import shutil
import sys
import tempfile

import meshio
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import cdb_meshes as cm  # noqa: E402
from convert_tool import check, failures, run_convert  # noqa: E402

HEX_FACES = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
TET_FACES = [(0, 2, 1), (0, 3, 2), (0, 1, 3), (1, 2, 3)]
VOLUME_CELL = {"hex": "hexahedron", "tet4": "tetra", "tet10": "tetra10"}
SURFACE_CELL = {"hex": "quad", "tet4": "triangle", "tet10": "triangle6"}
# meshio orders TET10 as VTK does.
TET10_EDGES = {4: (0, 1), 5: (1, 2), 6: (0, 2), 7: (0, 3), 8: (1, 3), 9: (2, 3)}



def tet_volume(p):
    return abs(np.linalg.det(np.array([p[1] - p[0], p[2] - p[0], p[3] - p[0]]))) / 6.0


def hex_volume(p):
    # Six tetrahedra around the diagonal 0-6.
    tets = [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)]
    return sum(tet_volume(p[list(t)]) for t in tets)


def expected_faces(mesh, group):
    faces = set()
    members = set(group)
    for e in mesh.elems:
        corner = e[:8] if mesh.kind == "hex" else e[:4]
        for f in (HEX_FACES if mesh.kind == "hex" else TET_FACES):
            nodes = frozenset(corner[i] for i in f)
            if nodes <= members:
                faces.add(nodes)
    return len(faces)


def check_file(mesh, form, msh, regions, groups):
    tag = "%s/%s" % (mesh.kind, form)
    m = meshio.read(msh)
    check(m.points.shape == mesh.coords.shape and np.array_equal(m.points, mesh.coords),
          tag + ": node coordinates differ from the generator's")
    names = {name: int(v[0]) for name, v in m.field_data.items()}
    for name in regions + ["LEFT", "TOP", "CORNER"]:
        check(name in names, "%s: no physical group %s (have %s)" % (tag, name, sorted(names)))
    vol = VOLUME_CELL[mesh.kind]
    cells = [c for c in m.cells if c.type == vol]
    check(len(cells) == 1, tag + ": one block of " + vol)
    conn = cells[0].data + 1
    check(len(conn) == len(mesh.elems), "%s: %d volume elements instead of %d" %
          (tag, len(conn), len(mesh.elems)))
    for got, want in zip(conn, mesh.elems):
        if set(got) != set(want):
            check(False, "%s: element nodes %s instead of %s" % (tag, sorted(got), sorted(want)))
            break
    if mesh.kind == "tet10":
        p = m.points
        bad = [c for c in cells[0].data
               if any(np.abs(p[c[k]] - 0.5 * (p[c[a]] + p[c[b]])).max() > 1e-9
                      for k, (a, b) in TET10_EDGES.items())]
        check(not bad, tag + ": %d TET10 elements with midside nodes off their edges" % len(bad))
    volume = sum((hex_volume if mesh.kind == "hex" else tet_volume)(m.points[c[:8 if mesh.kind == "hex" else 4]])
                 for c in cells[0].data)
    check(abs(volume - 2.0) < 1e-12, "%s: volume %.15g instead of 2" % (tag, volume))
    physical = dict(zip([c.type for c in m.cells], m.cell_data["gmsh:physical"]))
    surf = SURFACE_CELL[mesh.kind]
    for name in ("LEFT", "TOP"):
        got = int(np.sum(physical.get(surf, np.array([])) == names.get(name, -1)))
        want = expected_faces(mesh, groups[name])
        check(got == want and want > 0, "%s: %d surface elements for %s instead of %d" %
              (tag, got, name, want))
    if mesh.kind == "hex":
        vols = physical[vol]
        for name in regions:
            sel = cells[0].data[vols == names[name]]
            v = sum(hex_volume(m.points[c]) for c in sel)
            check(abs(v - 1.0) < 1e-12, "%s: region %s has volume %.15g, not 1" % (tag, name, v))


def main(workdir):
    os.makedirs(workdir, exist_ok=True)
    for kind in ("hex", "tet4", "tet10"):
        mesh = cm.box_mesh(kind)
        for form, write in cm.FORMS.items():
            lines, regions, groups = write(mesh)
            base = "%s_%s" % (kind, form)
            names = [base + ".cdb"] + ([base + ".inp"] if form == "blocked" else [])
            for name in names:
                with open(os.path.join(workdir, name), "w") as f:
                    f.write("\n".join(lines) + "\n")
                out = name.replace(".", "_") + ".msh"
                r = run_convert(workdir, *["--formatArgs",
                                       '<output><gmsh binaryFormat="yes" endianness="little"/></output>', name, out])
                check(r.returncode == 0, "%s: convert failed (%d)\n%s%s" %
                      (name, r.returncode, r.stdout[-2000:], r.stderr[-2000:]))
                if r.returncode == 0:
                    check_file(mesh, form, os.path.join(workdir, "results_gmsh", out), regions, groups)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        shutil.rmtree(sys.argv[1], ignore_errors=True)
        sys.exit(main(sys.argv[1]))
    with tempfile.TemporaryDirectory() as work:
        sys.exit(main(work))
