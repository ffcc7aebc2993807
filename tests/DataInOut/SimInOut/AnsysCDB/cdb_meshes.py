#!/usr/bin/python3
"""ANSYS input files written from gmsh meshes of the box [0, 2] x [0, 1] x [0, 1].

Meshes: "hex" (bricks of element 185), "tet4" (tetrahedra as collapsed 185
bricks I,J,K,K,L,L,L,L), "tet10" (element 187). Elements with x < 1 at their
centroid have material 1, the others material 2; material 1 comes first in
the element numbering.

Forms of one mesh:
  blocked   NBLOCK/EBLOCK; components PART1 (CMBLOCK with ranges) and PART2
            (ESEL,S,MAT + CM); a skipped element of a type without
            counterpart; a Workbench contact block that the reader skips.
  commands  N commands and EN,ATTR/NODE records; PART1 by CMBLOCK, PART2
            by ESEL,S,ELEM ranges with an increment and ESEL,A + CM.
  typemat   N commands, TYPE/MAT/EN/EMORE; regions MAT_1 and MAT_2.
Every form has the node components LEFT (x = 0, CMBLOCK), TOP (z = 1, NSEL,S
and NSEL,A lines + CM) and CORNER (one node, NSEL + CM), and ET/KEYOPT
lines of unused types.
"""
import numpy as np
import gmsh

BOX = (2.0, 1.0, 1.0)
GMSH_TET10_TO_ANSYS = [0, 1, 2, 3, 4, 5, 6, 7, 9, 8]


class Mesh:
    def __init__(self, kind, coords, elems):
        self.kind = kind
        self.coords = coords          # (n, 3), node i + 1
        self.elems = elems            # list of node lists (1-based), material 1 first
        self.materials = []
        for e in elems:
            centre = coords[np.array(e[:4 if kind != "hex" else 8]) - 1].mean(axis=0)
            self.materials.append(1 if centre[0] < 1.0 else 2)
        order = np.argsort(self.materials, kind="stable")
        self.elems = [elems[i] for i in order]
        self.materials = [self.materials[i] for i in order]

    def nodes_where(self, test):
        return [i + 1 for i, c in enumerate(self.coords) if test(c)]


def box_mesh(kind):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add(kind)
    gmsh.model.occ.addBox(0, 0, 0, *BOX)
    gmsh.model.occ.synchronize()
    if kind == "hex":
        for _, c in gmsh.model.getEntities(1):
            x0, y0, z0, x1, y1, z1 = gmsh.model.getBoundingBox(1, c)
            gmsh.model.mesh.setTransfiniteCurve(c, 5 if x1 - x0 > 1.5 else 3)
        for _, s in gmsh.model.getEntities(2):
            gmsh.model.mesh.setTransfiniteSurface(s)
            gmsh.model.mesh.setRecombine(2, s)
        gmsh.model.mesh.setTransfiniteVolume(1)
    else:
        gmsh.option.setNumber("Mesh.MeshSizeMax", 0.45)
    gmsh.model.mesh.generate(3)
    if kind == "tet10":
        gmsh.model.mesh.setOrder(2)
    tags, xyz, _ = gmsh.model.mesh.getNodes()
    renum = {int(t): i + 1 for i, t in enumerate(tags)}
    coords = np.array(xyz).reshape(-1, 3)
    gtype = {"hex": 5, "tet4": 4, "tet10": 11}[kind]
    _, enodes = gmsh.model.mesh.getElementsByType(gtype)
    k = {"hex": 8, "tet4": 4, "tet10": 10}[kind]
    elems = [[renum[int(t)] for t in enodes[i:i + k]] for i in range(0, len(enodes), k)]
    gmsh.finalize()
    if kind == "tet10":
        elems = [[e[j] for j in GMSH_TET10_TO_ANSYS] for e in elems]
    # Coordinates as the files hold them (13 digits after the point).
    coords = np.array([[float("%.13E" % v) for v in c] for c in coords])
    return Mesh(kind, coords, elems)


def e21(v):
    mantissa, exponent = ("%.13E" % v).split("E")
    return "%21s" % ("%sE%+04d" % (mantissa, int(exponent)))


def ranges(numbers):
    """CMBLOCK entries: runs k..m written as k, -m."""
    out, i = [], 0
    numbers = sorted(numbers)
    while i < len(numbers):
        j = i
        while j + 1 < len(numbers) and numbers[j + 1] == numbers[j] + 1:
            j += 1
        out += [numbers[i]] if i == j else [numbers[i], -numbers[j]]
        i = j + 1
    return out


def cmblock(name, kind, entries):
    lines = ["CMBLOCK,%s,%s,%8d  ! users component" % (name, kind, len(entries)), "(8i10)"]
    for i in range(0, len(entries), 8):
        lines.append("".join("%10d" % e for e in entries[i:i + 8]))
    return lines


def ansys_nodes(mesh, elem):
    if mesh.kind == "tet4":
        i, j, k, l = elem
        return [i, j, k, k, l, l, l, l]
    return elem


def element_types(mesh):
    et = "ET,1,SOLID187" if mesh.kind == "tet10" else "ET,1,185"
    return [et, "KEYOPT,1,2,0", "ET,2,154", "KEYOPT,2,4,1", "ET,3,21"]


def node_components(mesh):
    left = mesh.nodes_where(lambda c: c[0] == 0.0)
    top = mesh.nodes_where(lambda c: c[2] == 1.0)
    corner = mesh.nodes_where(lambda c: c[0] == 2.0 and c[1] == 1.0 and c[2] == 0.0)
    lines = cmblock("LEFT", "NODE", ranges(left))
    lines.append("NSEL,S,NODE,,%d" % top[0])
    lines += ["NSEL,A,NODE,,%d,%d" % (n, n) for n in top[1:]]
    lines += ["CM,TOP,NODE", "NSEL,S,NODE,,%d" % corner[0], "CM,CORNER,NODE", "ALLSEL"]
    return lines, {"LEFT": left, "TOP": top, "CORNER": corner}


def n_commands(mesh):
    return ["N,%d,%r,%r,%r" % (i + 1, *c) for i, c in enumerate(mesh.coords)]


def blocked(mesh):
    n = len(mesh.coords)
    m = len(mesh.elems)
    lines = ["/COM,ANSYS RELEASE 2023 R1", "/PREP7"] + element_types(mesh)
    lines += ["NBLOCK,6,SOLID,%10d,%10d" % (n, n), "(3i9,6e21.13e3)"]
    lines += ["%9d%9d%9d" % (i + 1, 0, 0) + "".join(e21(v) for v in c)
              for i, c in enumerate(mesh.coords)]
    lines += ["N,R5.3,LOC,       -1,", "EBLOCK,19,SOLID,%10d,%10d" % (m + 1, m + 1), "(19i9)"]
    for num, (elem, mat) in enumerate(zip(mesh.elems, mesh.materials), 1):
        nodes = ansys_nodes(mesh, elem)
        head = [mat, 1, 1, 1, 0, 0, 0, 0, len(nodes), 0, num]
        lines.append("".join("%9d" % v for v in head + nodes[:8]))
        if len(nodes) > 8:
            lines.append("".join("%9d" % v for v in nodes[8:]))
    # A mass element (no counterpart): skipped and counted.
    lines.append("".join("%9d" % v for v in [1, 3, 1, 1, 0, 0, 0, 0, 1, 0, m + 1, 1]))
    lines.append("       -1")
    lines += ["/wb,contact,start", "ET,4,174", "NBLOCK,6,SOLID,1,1", "EBLOCK,19,SOLID,1,1",
              "/wb,contact,end"]
    part1 = [i + 1 for i, mt in enumerate(mesh.materials) if mt == 1]
    lines += cmblock("PART1", "ELEM", ranges(part1))
    lines += ["ESEL,S,MAT,,2", "CM,PART2,ELEM"]
    nodes, groups = node_components(mesh)
    return lines + nodes + ["FINISH"], ["PART1", "PART2"], groups


def commands(mesh):
    lines = ["/PREP7"] + element_types(mesh) + n_commands(mesh)
    for num, elem in enumerate(mesh.elems, 1):
        nodes = ansys_nodes(mesh, elem)
        lines.append("EN,R5.5,ATTR,%d,1,1,1,1,1,%d" % (len(nodes), num))
        for i in range(0, len(nodes), 8):
            lines.append("EN,R5.5,NODE," + ",".join(str(v) for v in nodes[i:i + 8]))
    part1 = [i + 1 for i, mt in enumerate(mesh.materials) if mt == 1]
    first2, last2 = len(part1) + 1, len(mesh.elems)
    lines += cmblock("PART1", "ELEM", ranges(part1))
    lines += ["ESEL,S,ELEM,,%d,%d,2" % (first2, last2),
              "ESEL,A,ELEM,,%d,%d,2" % (first2 + 1, last2), "CM,PART2,ELEM"]
    nodes, groups = node_components(mesh)
    return lines + nodes, ["PART1", "PART2"], groups


def typemat(mesh):
    lines = ["/PREP7"] + element_types(mesh) + n_commands(mesh)
    for mat in (1, 2):
        lines += ["TYPE,1", "MAT,%d" % mat]
        for num, (elem, mt) in enumerate(zip(mesh.elems, mesh.materials), 1):
            if mt != mat:
                continue
            nodes = ansys_nodes(mesh, elem)
            lines.append("EN,%d," % num + ",".join(str(v) for v in nodes[:8]))
            for i in range(8, len(nodes), 8):
                lines.append("EMORE," + ",".join(str(v) for v in nodes[i:i + 8]))
    nodes, groups = node_components(mesh)
    return lines + nodes, ["MAT_1", "MAT_2"], groups


FORMS = {"blocked": blocked, "commands": commands, "typemat": typemat}


if __name__ == "__main__":
    # Writes the small hexahedron mesh in every form into the folder given.
    import os
    import sys
    mesh = box_mesh("hex")
    for form, write in FORMS.items():
        with open(os.path.join(sys.argv[1], "hex_%s.cdb" % form), "w") as f:
            f.write("\n".join(write(mesh)[0]) + "\n")
