#!/usr/bin/python3
"""Writes the example meshes of one gmsh model in every input format:

  box_ascii.msh    Gmsh 2.2 ASCII, written by gmsh
  box_binary.msh   Gmsh 2.2 binary, written by gmsh
  box.mesh         the suite's text mesh
  box.cdb          ANSYS blocked form (NBLOCK, EBLOCK, CMBLOCK)
  box.inp          ANSYS command form (N, EN, ESEL + CM)

The model: the box [0, 2] x [0, 1] x [0, 1] of 4 x 2 x 2 HEXA8 elements in
two volume regions "left" (x < 1) and "right", the QUAD4 surface region
"inlet" (x = 0) and the named node "corner" at (2, 1, 1). The ANSYS files
hold the volume regions as element components LEFT and RIGHT and the inlet
nodes as the node component INLET.

usage: make_meshes.py [OUTDIR]   (default: the folder of this script)
"""
import os
import sys

import gmsh

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "DataInOut", "SimInOut", "AnsysCDB"))
import cdb_meshes as cdb  # noqa: E402

HEXA8, QUAD4, POINT = 5, 3, 15  # gmsh element types


def build_model():
    gmsh.model.add("box")
    occ = gmsh.model.occ
    left = occ.addBox(0, 0, 0, 1, 1, 1)
    right = occ.addBox(1, 0, 0, 1, 1, 1)
    occ.fragment([(3, left)], [(3, right)])
    corner = occ.addPoint(2, 1, 1)
    occ.fragment(occ.getEntities(3), [(0, corner)])
    occ.synchronize()
    for _, c in gmsh.model.getEntities(1):
        gmsh.model.mesh.setTransfiniteCurve(c, 3)
    for _, s in gmsh.model.getEntities(2):
        gmsh.model.mesh.setTransfiniteSurface(s)
        gmsh.model.mesh.setRecombine(2, s)
    for _, v in gmsh.model.getEntities(3):
        gmsh.model.mesh.setTransfiniteVolume(v)

    def centre(dim, tag):
        x0, y0, z0, x1, y1, z1 = gmsh.model.getBoundingBox(dim, tag)
        return (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2

    volumes = sorted((centre(3, v)[0], v) for _, v in gmsh.model.getEntities(3))
    inlet = [s for _, s in gmsh.model.getEntities(2) if abs(centre(2, s)[0]) < 1e-9]
    point = [p for _, p in gmsh.model.getEntities(0) if centre(0, p) == (2.0, 1.0, 1.0)]
    for dim, tags, name in ((3, [volumes[0][1]], "left"), (3, [volumes[1][1]], "right"),
                            (2, inlet, "inlet"), (0, point, "corner")):
        gmsh.model.setPhysicalName(dim, gmsh.model.addPhysicalGroup(dim, tags), name)
    gmsh.model.mesh.generate(3)


def collect():
    """Nodes 1..n in gmsh tag order, and per physical group its elements as
    lists of node numbers."""
    tags, xyz, _ = gmsh.model.mesh.getNodes()
    order = sorted(range(len(tags)), key=lambda i: tags[i])
    number = {int(tags[i]): k + 1 for k, i in enumerate(order)}
    coords = [tuple(float(v) for v in xyz[3 * i:3 * i + 3]) for i in order]
    groups = {}
    for dim, tag in gmsh.model.getPhysicalGroups():
        name = gmsh.model.getPhysicalName(dim, tag)
        elems = []
        for entity in gmsh.model.getEntitiesForPhysicalGroup(dim, tag):
            types, _, nodes = gmsh.model.mesh.getElements(dim, entity)
            for gtype, ns in zip(types, nodes):
                k = gmsh.model.mesh.getElementProperties(gtype)[3]
                elems += [[number[int(n)] for n in ns[i:i + k]] for i in range(0, len(ns), k)]
        groups[name] = elems
    return coords, groups


def write_text_mesh(path, coords, groups):
    volume = [(1 + i, "left" if i < len(groups["left"]) else "right", e)
              for i, e in enumerate(groups["left"] + groups["right"])]
    first = len(volume) + 1
    surface = [(first + i, "inlet", e) for i, e in enumerate(groups["inlet"])]
    corner = groups["corner"][0][0]
    lines = ["Example mesh written by examples/make_meshes.py", "[Info]",
             "Dimension 3", "NumNodes %d" % len(coords), "Num3DElements %d" % len(volume),
             "Num2DElements %d" % len(surface), "Num1DElements 0", "NumNodeBC 1",
             "NumSaveNodes 0", "NumSaveElements 0", "Version 1", "", "[Nodes]",
             "#Number x y z"]
    lines += ["%d %.17g %.17g %.17g" % (i + 1, *c) for i, c in enumerate(coords)]
    for title, code, elems in (("[3D Elements]", 10, volume), ("[2D Elements]", 6, surface),
                               ("[1D Elements]", 0, [])):
        lines += ["", title, "#Number Type NumNodes Region", "#NodeNumbers"]
        for num, region, nodes in elems:
            lines += ["%d %d %d %s" % (num, code, len(nodes), region),
                      " ".join(str(n) for n in nodes)]
    lines += ["", "[Node BC]", "#NodeNr Name", "%d corner" % corner,
              "", "[Save Nodes]", "#NodeNr Name", "", "[Save Elements]", "#ElemNr Name"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_cdb(path, coords, groups):
    elems = groups["left"] + groups["right"]
    n, m = len(coords), len(elems)
    lines = ["/COM,example mesh written by examples/make_meshes.py", "/PREP7", "ET,1,185",
             "NBLOCK,6,SOLID,%10d,%10d" % (n, n), "(3i9,6e21.13e3)"]
    lines += ["%9d%9d%9d" % (i + 1, 0, 0) + "".join(cdb.e21(v) for v in c)
              for i, c in enumerate(coords)]
    lines += ["N,R5.3,LOC,       -1,", "EBLOCK,19,SOLID,%10d,%10d" % (m, m), "(19i9)"]
    for num, nodes in enumerate(elems, 1):
        head = [1, 1, 1, 1, 0, 0, 0, 0, len(nodes), 0, num]
        lines.append("".join("%9d" % v for v in head + nodes))
    lines.append("       -1")
    left = range(1, len(groups["left"]) + 1)
    lines += cdb.cmblock("LEFT", "ELEM", cdb.ranges(left))
    lines += cdb.cmblock("RIGHT", "ELEM", cdb.ranges(range(len(left) + 1, m + 1)))
    lines += cdb.cmblock("INLET", "NODE", cdb.ranges(sorted({k for e in groups["inlet"]
                                                              for k in e})))
    with open(path, "w") as f:
        f.write("\n".join(lines + ["FINISH"]) + "\n")


def write_inp(path, coords, groups):
    elems = groups["left"] + groups["right"]
    lines = ["/PREP7", "ET,1,185"]
    lines += ["N,%d,%r,%r,%r" % (i + 1, *c) for i, c in enumerate(coords)]
    for num, nodes in enumerate(elems, 1):
        lines += ["EN,R5.5,ATTR,%d,1,1,1,1,1,%d" % (len(nodes), num),
                  "EN,R5.5,NODE," + ",".join(str(v) for v in nodes)]
    left = len(groups["left"])
    lines += ["ESEL,S,ELEM,,1,%d" % left, "CM,LEFT,ELEM",
              "ESEL,S,ELEM,,%d,%d" % (left + 1, len(elems)), "CM,RIGHT,ELEM", "ALLSEL"]
    inlet = sorted({k for e in groups["inlet"] for k in e})
    lines += cdb.cmblock("INLET", "NODE", cdb.ranges(inlet))
    with open(path, "w") as f:
        f.write("\n".join(lines + ["FINISH"]) + "\n")


def main(outdir):
    out = lambda name: os.path.join(outdir, name)  # noqa: E731
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    build_model()
    gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
    for name, binary in (("box_ascii.msh", 0), ("box_binary.msh", 1)):
        gmsh.option.setNumber("Mesh.Binary", binary)
        gmsh.write(out(name))
    coords, groups = collect()
    gmsh.finalize()
    write_text_mesh(out("box.mesh"), coords, groups)
    write_cdb(out("box.cdb"), coords, groups)
    write_inp(out("box.inp"), coords, groups)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
