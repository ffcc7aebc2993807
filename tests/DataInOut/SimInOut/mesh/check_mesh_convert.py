#!/usr/bin/python3
"""Writes gmsh-made meshes as text .mesh files (LF and CR LF line ends),
converts them with the program to .msh and .h5, and checks what meshio and
h5py read there against the source mesh: node coordinates, the elements of
every region and the named node and element lists.

    check_mesh_convert.py <vrttool> [work folder, default a temporary one]

Meshes: 2-D triangles and quadrilaterals of first and second order (made
here), tetrahedra of first and second order and a hexahedron, prisms and a
pyramid of first and second order (made by make_gmsh_meshes.py). Last, a
Medit .mesh written by gmsh must be refused cleanly.
"""
import os
import subprocess
import sys
import tempfile

import gmsh
import h5py
import meshio
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.abspath(sys.argv[1])
WORK = None

for cell_type in ("wedge15", "wedge18", "pyramid13", "pyramid14", "hexahedron20", "hexahedron27"):
    meshio._mesh.topological_dimension.setdefault(cell_type, 3)

# gmsh element type -> (.mesh element code, program position of each gmsh
# position: program[perm[g]] = gmsh[g]).
TYPES = {
    1: (100, None), 8: (101, None),
    2: (4, None), 9: (5, None), 3: (6, None), 16: (7, None), 10: (107, None),
    4: (8, None), 11: (9, [0, 1, 2, 3, 4, 5, 6, 7, 9, 8]),
    5: (10, None),
    17: (11, [0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 16, 9, 17, 10, 18, 19, 12, 15, 13, 14]),
    12: (111, [0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 16, 9, 17, 10, 18, 19, 12, 15, 13, 14,
               24, 20, 23, 21, 22, 25, 26]),
    7: (12, None), 19: (13, [0, 1, 2, 3, 4, 5, 8, 9, 6, 10, 7, 11, 12]),
    6: (14, None), 18: (15, [0, 1, 2, 3, 4, 5, 6, 8, 12, 7, 13, 14, 9, 11, 10]),
}
SHAPE_DIM = {1: 1, 8: 1, 2: 2, 9: 2, 3: 2, 16: 2, 10: 2, 4: 3, 11: 3, 5: 3, 17: 3, 12: 3,
             7: 3, 19: 3, 6: 3, 18: 3}


def program_order(gtype, nodes):
    perm = TYPES[gtype][1]
    if perm is None:
        return list(nodes)
    out = [None] * len(nodes)
    for g, p in enumerate(perm):
        out[p] = nodes[g]
    return out


def collect():
    """The current gmsh model: coordinates by node tag, regions (name ->
    [(gmsh type, node tags)]) of the mesh dimension and one below, named
    node lists from point groups."""
    tags, xyz, _ = gmsh.model.mesh.getNodes()
    coords = dict(zip((int(t) for t in tags), np.asarray(xyz).reshape(-1, 3)))
    groups = gmsh.model.getPhysicalGroups()
    dim = max(d for d, _ in groups)
    regions, named = {}, {}
    for d, tag in groups:
        name = gmsh.model.getPhysicalName(d, tag)
        for entity in gmsh.model.getEntitiesForPhysicalGroup(d, tag):
            types, _, nodes = gmsh.model.mesh.getElements(d, entity)
            for gtype, ns in zip(types, nodes):
                if d == 0:
                    named.setdefault(name, []).extend(int(n) for n in ns)
                elif d >= dim - 1:
                    k = gmsh.model.mesh.getElementProperties(gtype)[3]
                    for i in range(0, len(ns), k):
                        regions.setdefault(name, []).append(
                            (int(gtype), [int(n) for n in ns[i:i + k]]))
    return dim, coords, regions, named


def write_mesh(path, dim, coords, regions, named, line_end):
    """The text mesh: nodes in tag order, elements numbered region by region
    (volume regions first), named nodes in the node-group block with one
    name split over two runs, the first element of every region saved."""
    order = sorted(coords)
    index = {t: i + 1 for i, t in enumerate(order)}
    blocks = {1: [], 2: [], 3: []}
    numbers = {}
    number = 1
    for name in sorted(regions, key=lambda n: -SHAPE_DIM[regions[n][0][0]]):
        for gtype, nodes in regions[name]:
            conn = [index[n] for n in program_order(gtype, nodes)]
            blocks[SHAPE_DIM[gtype]].append((number, TYPES[gtype][0], conn, name))
            numbers.setdefault(name, []).append(number)
            number += 1
    # Node groups: every list split into halves written apart, so that one
    # name's entries are not adjacent.
    bc = []
    for name, nodes in named.items():
        half = (len(nodes) + 1) // 2
        bc.append([(index[n], name) for n in nodes[:half]])
        bc.append([(index[n], name) for n in nodes[half:]])
    bc_lines = [e for part in bc[0::2] + bc[1::2] for e in part]
    saved = [(nums[0], "first_" + name.replace(" ", "_")) for name, nums in sorted(numbers.items())]
    out = ["text mesh written from a gmsh model", "[Info]",
           "Dimension %d" % dim, "NumNodes %d" % len(order),
           "Num3DElements %d" % len(blocks[3]), "Num2DElements %d" % len(blocks[2]),
           "Num1DElements %d" % len(blocks[1]), "NumNodeBC %d" % len(bc_lines),
           "NumSaveNodes 0", "NumSaveElements %d" % len(saved), "Version 1", "",
           "[Nodes]", "# number x y z"]
    for t in order:
        x, y, z = coords[t]
        out.append("%d %.17g %.17g %.17g" % (index[t], x, y, z))
    for d in (1, 3, 2):
        out += ["", "[%dD Elements]" % d, "# number code nodes region", "# nodes"]
        for num, code, conn, name in blocks[d]:
            out.append("%d %d %d %s" % (num, code, len(conn), name))
            out.append(" ".join(str(n) for n in conn))
    out += ["", "[Node BC]", "# number name"] + ["%d %s" % e for e in bc_lines]
    out += ["", "[Save Nodes]", "#"]
    out += ["", "[Save Elements]", "#"] + ["%d %s" % e for e in saved]
    with open(path, "w", newline="") as f:
        f.write(line_end.join(out) + line_end)
    elems = {name: [conn for b in blocks.values() for num, _, conn, n in b if n == name]
             for name in regions}
    return [coords[t] for t in order], elems, saved, numbers


def run(args):
    proc = subprocess.run([TOOL, "-m", "convert"] + args, cwd=WORK, capture_output=True,
                          text=True, env=dict(os.environ, HOME=WORK, XDG_DATA_HOME=WORK,
                                              XDG_CONFIG_HOME=WORK))
    return proc.returncode, proc.stdout + proc.stderr


def cell_sets(mesh, points):
    """Region name -> sorted element node coordinates, from meshio."""
    names = {int(tag): name for name, (tag, _) in mesh.field_data.items()}
    out = {}
    for block, phys in zip(mesh.cells, mesh.cell_data["gmsh:physical"]):
        for conn, tag in zip(block.data, phys):
            name = names.get(int(tag))
            if name is not None:
                out.setdefault(name, []).append(
                    (block.type, tuple(tuple(points[i]) for i in conn)))
    return {k: sorted(v) for k, v in out.items()}


def check(name, source_msh, errors):
    gmsh.open(source_msh)
    dim, coords, regions, named = collect()
    results = []
    for suffix, line_end in (("lf", "\n"), ("crlf", "\r\n")):
        mesh_file = os.path.join(WORK, "%s_%s.mesh" % (name, suffix))
        points, elems, saved, numbers = write_mesh(mesh_file, dim, coords, regions, named, line_end)
        # Binary in the host's byte order keeps the coordinates exact for meshio.
        exact_msh = ["--formatArgs", '<output><gmsh endianness="little"/></output>']
        for args in (exact_msh + [mesh_file, "%s_%s.msh" % (name, suffix)],
                     [mesh_file, "%s_%s.h5" % (name, suffix)]):
            rc, out = run(args)
            if rc != 0:
                errors.append("%s: exit %d\n%s" % (" ".join(args), rc, out))
                return
        results.append(os.path.join(WORK, "results_hdf5", "%s_%s.vrt" % (name, suffix)))
    pts = np.asarray(points)[:, :3]

    # meshio: the converted .msh against the gmsh source, region by region.
    src = meshio.read(source_msh)
    got = meshio.read(os.path.join(WORK, "results_gmsh", "%s_lf.msh" % name))
    if not np.array_equal(np.asarray(got.points)[:, :3], pts):
        errors.append("%s: .msh node coordinates differ" % name)
    want = {k: v for k, v in cell_sets(src, np.asarray(src.points)).items() if k in regions}
    have = cell_sets(got, np.asarray(got.points))
    if {k: have.get(k) for k in want} != want:
        errors.append("%s: .msh regions differ: %s" % (name, sorted(have)))

    # h5py: coordinates, per-region connectivity in the program's order and
    # the named lists; the CR LF file gives the same arrays.
    with h5py.File(results[0], "r") as f, h5py.File(results[1], "r") as g:
        for path in ("Mesh/Nodes/Coordinates", "Mesh/Elements/Connectivity"):
            if not np.array_equal(f[path][()], g[path][()]):
                errors.append("%s: %s differs between LF and CR LF" % (name, path))
        xyz = f["Mesh/Nodes/Coordinates"][()]
        if not np.array_equal(xyz[:, :dim], pts[:, :dim]):
            errors.append("%s: .h5 node coordinates differ" % name)
        conn = f["Mesh/Elements/Connectivity"][()]
        for region, want_conn in elems.items():
            nums = f["Mesh/Regions/%s/Elements" % region][()]
            have_conn = [[int(n) for n in conn[e - 1] if n != 0] for e in nums]
            if have_conn != want_conn:
                errors.append("%s: region '%s' connectivity differs" % (name, region))
        for group, nodes in named.items():
            index = {t: i + 1 for i, t in enumerate(sorted(coords))}
            have_nodes = sorted(int(n) for n in f["Mesh/Groups/%s/Nodes" % group][()])
            if have_nodes != sorted(set(index[n] for n in nodes)):
                errors.append("%s: named nodes '%s' differ" % (name, group))
        for number, group in saved:
            have_elems = [int(e) for e in f["Mesh/Groups/%s/Elements" % group][()]]
            if have_elems != [number]:
                errors.append("%s: named elements '%s' are %s" % (name, group, have_elems))
    print("%s: %d regions (%d in .msh), %d nodes checked" % (name, len(elems), len(want), len(pts)))


def plane(order, quads, complete):
    gmsh.model.add("plane")
    a = gmsh.model.occ.addRectangle(0, 0, 0, 1.0, 0.6)
    b = gmsh.model.occ.addRectangle(1.0, 0, 0, 0.8, 0.6)
    gmsh.model.occ.fragment([(2, a)], [(2, b)])
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.25)
    gmsh.model.addPhysicalGroup(2, [a], 1)
    gmsh.model.setPhysicalName(2, 1, "left part")
    gmsh.model.addPhysicalGroup(2, [b], 2)
    gmsh.model.setPhysicalName(2, 2, "right")
    gmsh.model.addPhysicalGroup(1, [1], 3)
    gmsh.model.setPhysicalName(1, 3, "bottom edge")
    gmsh.model.addPhysicalGroup(0, [1, 2], 4)
    gmsh.model.setPhysicalName(0, 4, "corners")
    if quads:
        gmsh.option.setNumber("Mesh.RecombineAll", 1)
    gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 0 if complete else 1)
    gmsh.model.mesh.generate(2)
    if order == 2:
        gmsh.model.mesh.setOrder(2)


def main():
    global WORK
    if len(sys.argv) > 2:
        WORK = sys.argv[2]
        os.makedirs(WORK, exist_ok=True)
        return check_all()
    with tempfile.TemporaryDirectory() as work:
        WORK = work
        return check_all()


def check_all():
    gmsh_dir = os.path.join(WORK, "gmsh")
    os.makedirs(gmsh_dir, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "..", "gmsh", "make_gmsh_meshes.py"),
                    gmsh_dir], check=True, capture_output=True)
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
    gmsh.option.setNumber("Mesh.Binary", 0)
    made = []
    for order, quads, complete, name in ((1, False, False, "tri3"), (2, False, False, "tri6"),
                                         (1, True, False, "quad4"), (2, True, False, "quad8"),
                                         (2, True, True, "quad9")):
        plane(order, quads, complete)
        path = os.path.join(gmsh_dir, name + ".msh")
        gmsh.write(path)
        gmsh.model.remove()
        made.append((name, path))
    for name in ("tet1", "tet2", "mixed1", "mixed2"):
        made.append((name, os.path.join(gmsh_dir, name + "_v22a.msh")))
    errors = []
    for name, path in made:
        check(name, path, errors)

    # A Medit .mesh written by gmsh is no text mesh of this format.
    gmsh.open(os.path.join(gmsh_dir, "tet1_v22a.msh"))
    medit = os.path.join(WORK, "medit.mesh")
    gmsh.write(medit)
    gmsh.finalize()
    rc, out = run([medit, "medit.h5"])
    if rc != 255 or "Input file is no valid Dorvane mesh file: " not in out or "Sanitizer" in out:
        errors.append("Medit file: exit %d\n%s" % (rc, out))

    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
