#!/usr/bin/python3
"""Writes small Gmsh meshes with named physical groups of dimensions 0 to 3
into the folder given as argument, each as MSH 1, MSH 2.2 ASCII, MSH 2.2
binary and a byte-swapped copy of the binary file:

  tet1, tet2     box of first- / second-order tetrahedra (meshed by gmsh)
  mixed1         hexahedron, prisms and a pyramid (first order)
  mixed2         the same of second order without centre nodes
  mixed2c        the same with the complete second-order types

tet1_v41.msh is the first mesh in MSH 4.1."""
import struct
import sys

import gmsh
import numpy as np

OUT = sys.argv[1]


def physical(dim, tags, tag, name):
    gmsh.model.addPhysicalGroup(dim, tags, tag)
    gmsh.model.setPhysicalName(dim, tag, name)


def box_tets(order):
    gmsh.model.add("tet%d" % order)
    gmsh.model.occ.addBox(0, 0, 0, 1, 0.8, 0.6)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.45)
    physical(3, [1], 7, "solid")
    # The faces of an OCC box: 1 x=0, 2 x=1, 3 y=0, 4 y=1, 5 z=0, 6 z=1.
    physical(2, [5], 3, "bottom")
    physical(2, [2, 6], 4, "sides")
    physical(1, [1], 11, "rail")
    physical(0, [1, 2], 21, "corners")
    gmsh.model.mesh.generate(3)
    if order == 2:
        gmsh.model.mesh.setOrder(2)


class Builder:
    """Elements placed by hand as affine images of Gmsh's reference elements."""

    def __init__(self):
        self.nodes = {}
        self.next_node = 1
        self.next_elem = 1

    def node(self, x):
        key = tuple(np.round(x, 9))
        if key not in self.nodes:
            self.nodes[key] = self.next_node
            self.next_node += 1
        return self.nodes[key]

    def element(self, entity, gtype, vertices):
        _, dim, _, nn, local, nprim = gmsh.model.mesh.getElementProperties(gtype)
        v = np.array(vertices, dtype=float)
        if dim == 0:
            entity.setdefault(gtype, []).append((self.next_elem, [self.node(v[0])]))
            self.next_elem += 1
            return
        local = np.array(local).reshape(nn, dim)
        # Affine map from the reference vertices onto the given vertices.
        ref = np.hstack([local[:len(v)], np.ones((len(v), 1))])
        coef, *_ = np.linalg.lstsq(ref, v, rcond=None)
        pts = np.hstack([local, np.ones((nn, 1))]) @ coef
        assert np.allclose(pts[:len(v)], v), "vertices are no affine image"
        tags = [self.node(p) for p in pts]
        entity.setdefault(gtype, []).append((self.next_elem, tags))
        self.next_elem += 1

    def commit(self, entities):
        coords = sorted(self.nodes.items(), key=lambda kv: kv[1])
        dim_tags = {}
        for (dim, name, phys), types in entities:
            tag = gmsh.model.addDiscreteEntity(dim)
            dim_tags[(dim, name, phys)] = tag
        first = True
        for (dim, name, phys), types in entities:
            tag = dim_tags[(dim, name, phys)]
            if first:  # all nodes on the volume entity
                gmsh.model.mesh.addNodes(dim, tag, [t for _, t in coords],
                                         np.array([c for c, _ in coords]).ravel())
                first = False
            for gtype, elems in types.items():
                gmsh.model.mesh.addElementsByType(tag, gtype, [e for e, _ in elems],
                                                  [n for _, ns in elems for n in ns])
            physical(dim, [tag], phys, name)


def mixed(order, complete):
    gmsh.model.add("mixed")
    hexa, wedge, pyra, quad, tri, line = (
        (5, 6, 7, 3, 2, 1) if order == 1 else
        (12, 13, 14, 10, 9, 8) if complete else (17, 18, 19, 16, 9, 8))
    b = Builder()
    vol, surf, curve, point = {}, {}, {}, {}
    b.element(vol, hexa, [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
                          (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)])
    b.element(vol, wedge, [(1, 0, 0), (2, 0, 0), (2, 1, 0), (1, 0, 1), (2, 0, 1), (2, 1, 1)])
    b.element(vol, wedge, [(1, 0, 0), (2, 1, 0), (1, 1, 0), (1, 0, 1), (2, 1, 1), (1, 1, 1)])
    b.element(vol, pyra, [(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1), (0.5, 0.5, 1.5)])
    b.element(surf, quad, [(0, 0, 0), (0, 1, 0), (1, 1, 0), (1, 0, 0)])
    b.element(surf, tri, [(1, 0, 0), (1, 1, 0), (2, 1, 0)])
    b.element(curve, line, [(0, 0, 0), (1, 0, 0)])
    point[15] = []
    b.element(point, 15, [(0, 0, 0)])
    b.element(point, 15, [(2, 1, 1)])
    b.commit([((3, "block", 1), vol), ((2, "floor", 2), surf), ((1, "rail", 3), curve),
              ((0, "marks", 4), point)])


def write_all(name):
    for version, binary, suffix in ((1.0, 0, "v1"), (2.2, 0, "v22a"), (2.2, 1, "v22b")):
        gmsh.option.setNumber("Mesh.MshFileVersion", version)
        gmsh.option.setNumber("Mesh.Binary", binary)
        gmsh.write("%s/%s_%s.msh" % (OUT, name, suffix))
    swap_binary("%s/%s_v22b.msh" % (OUT, name), "%s/%s_v22b_swapped.msh" % (OUT, name))


def swap_binary(src, dst):
    """Rewrites a little-endian MSH 2.2 binary file in big-endian order."""
    data = open(src, "rb").read()
    out = bytearray()
    pos = 0

    def line():
        nonlocal pos
        end = data.index(b"\n", pos) + 1
        text = data[pos:end]
        pos = end
        return text

    def ints(count):
        nonlocal pos
        vals = struct.unpack("<%di" % count, data[pos:pos + 4 * count])
        pos += 4 * count
        out.extend(struct.pack(">%di" % count, *vals))
        return vals

    while pos < len(data):
        text = line()
        out.extend(text)
        key = text.strip()
        if key == b"$MeshFormat":
            out.extend(line())
            ints(1)
        elif key == b"$Nodes":
            text = line()
            out.extend(text)
            for _ in range(int(text)):
                ints(1)
                vals = struct.unpack("<3d", data[pos:pos + 24])
                pos += 24
                out.extend(struct.pack(">3d", *vals))
        elif key == b"$Elements":
            text = line()
            out.extend(text)
            left = int(text)
            while left > 0:
                gtype, count, ntags = ints(3)
                _, _, _, nn, _, _ = gmsh.model.mesh.getElementProperties(gtype)
                ints(count * (1 + ntags + nn))
                left -= count
    open(dst, "wb").write(bytes(out))


gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
for order in (1, 2):
    box_tets(order)
    write_all("tet%d" % order)
    if order == 1:
        gmsh.option.setNumber("Mesh.MshFileVersion", 4.1)
        gmsh.option.setNumber("Mesh.Binary", 0)
        gmsh.write("%s/tet1_v41.msh" % OUT)
    gmsh.model.remove()
mixed(1, False)
write_all("mixed1")
gmsh.model.remove()
mixed(2, False)
write_all("mixed2")
gmsh.model.remove()
mixed(2, True)
write_all("mixed2c")
gmsh.finalize()
