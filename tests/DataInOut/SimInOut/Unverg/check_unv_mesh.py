#!/usr/bin/python3
"""Gmsh-made meshes (first and second order: tetrahedra, hexahedra and
prisms with quadrilateral and triangle boundaries, a line group and a
point group) converted from .msh and from .h5 to .unv with vrttool:
gmsh opens the file with the same nodes and element node sets per type;
datasets 151 (time stamps aside) and 164 are as specified and 2411 equals
gmsh's own export byte for byte; the groups of 2467 hold the physical
groups; the .h5 road gives the same file. gmsh reads every element with
each node in its place (LINE3, TRIA6, QUAD8, TET10, HEXA20, WEDGE15), and
the complete second-order mesh with QUAD9, HEXA27 and WEDGE18 as their
eight-, twenty- and fifteen-node elements. As .unverg the first-order mesh
gives datasets -666, 781 and 780, and the second-order one is refused for
its TET10 elements. (VRT_BUILD names the build tree.)"""
import collections
import os
import sys
import tempfile

import gmsh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import unv_files as uf  # noqa: E402
from convert_tool import check, failures, run_convert  # noqa: E402

def make_mesh(path, order, rail=True, complete=False):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("mixed")
    geo = gmsh.model.geo

    def square(x0, structured):
        p = [geo.addPoint(x0 + dx, dy, 0, 0.4) for dx, dy in ((0, 0), (1, 0), (1, 1), (0, 1))]
        lines = [geo.addLine(p[i], p[(i + 1) % 4]) for i in range(4)]
        s = geo.addPlaneSurface([geo.addCurveLoop(lines)])
        if structured:
            for c in lines:
                geo.mesh.setTransfiniteCurve(c, 3)
            geo.mesh.setTransfiniteSurface(s)
            geo.mesh.setRecombine(2, s)
        return s, lines, p

    tets, _, _ = square(0.0, False)
    hexes, hex_lines, hex_points = square(2.0, True)
    prisms, _, _ = square(4.0, False)
    vols = {}
    for name, s, recombine in (("tets", tets, False), ("hexes", hexes, True),
                               ("prisms", prisms, True)):
        out = geo.extrude([(2, s)], 0, 0, 1, numElements=[2], recombine=recombine)
        vols[name] = [t for d, t in out if d == 3]
    geo.synchronize()

    def physical(dim, tags, tag, name):
        gmsh.model.addPhysicalGroup(dim, tags, tag)
        gmsh.model.setPhysicalName(dim, tag, name)

    for k, name in enumerate(("tets", "hexes", "prisms")):
        physical(3, vols[name], 10 + k, name)
    physical(2, [hexes], 20, "hexBottom")
    physical(2, [tets], 21, "tetBottom")
    if rail:
        physical(1, [hex_lines[0]], 30, "rail")
    physical(0, [hex_points[2]], 40, "corner")
    gmsh.model.mesh.generate(3)
    if order == 2:
        gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 0 if complete else 1)
        gmsh.model.mesh.setOrder(2)
    gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
    gmsh.write(path)
    gmsh.finalize()
    # gmsh's export of the mesh as the file holds it.
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.open(path)
    gmsh.write(path.replace(".msh", "_gmsh.unv"))
    gmsh.finalize()


#: gmsh types that UNV output writes without some of their nodes: the type
#: gmsh reads back and the number of leading nodes it keeps.
WRITTEN_AS = {10: (16, 8), 12: (17, 20), 13: (18, 15)}  # QUAD9, HEXA27, WEDGE18


def mesh_of(path, ordered=False):
    """Nodes (tag -> coordinates) and per gmsh element type the multiset of
    sorted node tuples, of a file gmsh opens; with ordered, the node tuples
    in gmsh's order."""
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.open(path)
    tags, xyz, _ = gmsh.model.mesh.getNodes()
    nodes = {int(t): tuple(xyz[3 * i:3 * i + 3]) for i, t in enumerate(tags)}
    elems = {}
    for etype, _, enodes in zip(*gmsh.model.mesh.getElements()):
        if etype == 15:
            continue  # point elements: UNV keeps node groups in 2467
        _, _, _, n, _, _ = gmsh.model.mesh.getElementProperties(etype)
        key = tuple if ordered else lambda labels: tuple(sorted(labels))
        elems[int(etype)] = collections.Counter(
            key(int(v) for v in enodes[i:i + n]) for i in range(0, len(enodes), n))
    groups = {}
    for dim, tag in gmsh.model.getPhysicalGroups():
        name = gmsh.model.getPhysicalName(dim, tag)
        sets = []
        for ent in gmsh.model.getEntitiesForPhysicalGroup(dim, tag):
            for etype, _, enodes in zip(*gmsh.model.mesh.getElements(dim, ent)):
                _, _, _, n, _, _ = gmsh.model.mesh.getElementProperties(etype)
                sets += [tuple(sorted(int(v) for v in enodes[i:i + n]))
                         for i in range(0, len(enodes), n)]
        groups[name] = collections.Counter(sets)
    gmsh.finalize()
    return nodes, elems, groups




def dataset(sets, number):
    found = [lines for n, lines in sets if n == number]
    return found[0] if len(found) == 1 else None


def check_header(tag, sets, name):
    h = dataset(sets, 151)
    stamp = h[3][:18]
    check(h[0] == name and h[1] == "UNV Flavor: SDRC I-DEAS" and h[4] == stamp and h[6][:18] == stamp
          and h[3][18:] == "%10d%10d%10d" % (1, 0, 0) and len(h) == 7
          and h[6][18:] == "%10d%10d%10d%10d%10d" % (2609, 0, 0, 0, 0),
          tag + ": header 151 differs: %r" % h)
    check(dataset(sets, 164) == ["         1Meter (newton)               2",
                                 "  1.00000000000000000D+00  1.00000000000000000D+00  1.00000000000000000D+00",
                                 "  2.73149999999999980D+02"], tag + ": units 164 differ")


def check_node_order(tag, msh, unv):
    """gmsh reads every element of the .unv with the nodes in the order of
    the .msh; a type written without some nodes keeps the leading ones."""
    _, want, _ = mesh_of(msh, ordered=True)
    _, got, _ = mesh_of(unv, ordered=True)
    expect = collections.defaultdict(collections.Counter)
    for etype, elems in want.items():
        written, keep = WRITTEN_AS.get(etype, (etype, None))
        for labels, count in elems.items():
            expect[written][labels[:keep]] += count
    for etype in expect:
        check(got.get(etype) == expect[etype],
              "%s: gmsh reads the elements of type %d with other nodes or in another order"
              % (tag, etype))
    check(set(got) == set(expect), "%s: gmsh reads the types %s, not %s"
          % (tag, sorted(got), sorted(expect)))


def check_complete(work):
    """The complete second-order mesh: QUAD9, HEXA27 and WEDGE18 lose their
    face and centre nodes, every other node is read in its place."""
    msh = os.path.join(work, "complete.msh")
    make_mesh(msh, 2, complete=True)
    r = run_convert(work, msh, "complete.unv")
    check(r.returncode == 0, "complete: convert to .unv failed\n" + r.stdout[-1500:] + r.stderr[-1500:])
    _, elems, _ = mesh_of(msh)
    check(all(t in elems for t in WRITTEN_AS), "complete: the mesh lacks QUAD9, HEXA27 or WEDGE18")
    check_node_order("complete", msh, os.path.join(work, "results_unv", "complete.unv"))


def check_mesh(work, order):
    tag = "order %d" % order
    msh = os.path.join(work, "mixed%d.msh" % order)
    make_mesh(msh, order)
    r = run_convert(work, msh, "mixed%d.unv" % order)
    check(r.returncode == 0, tag + ": convert to .unv failed\n" + r.stdout[-1500:] + r.stderr[-1500:])
    unv = os.path.join(work, "results_unv", "mixed%d.unv" % order)
    nodes, elems, groups = mesh_of(msh)
    got_nodes, got_elems, _ = mesh_of(unv)
    check(got_nodes == nodes, tag + ": gmsh sees other nodes in the .unv")
    for etype in elems:
        if etype in (1, 8):
            continue  # line elements are beams of the rail group; compared below
        check(got_elems.get(etype) == elems[etype], "%s: elements of gmsh type %d differ" % (tag, etype))
    sets = uf.datasets(unv)
    check([n for n, _ in sets] == [151, 164, 2411, 2412, 2467], tag + ": datasets %s" % [n for n, _ in sets])
    check_header(tag, sets, "mixed%d" % order)
    ref = uf.datasets(msh.replace(".msh", "_gmsh.unv"))
    # gmsh writes the records in its own node order: compared record by record.
    def records(lines):
        return sorted(zip(lines[0::2], lines[1::2]))
    check(records(dataset(sets, 2411)) == records(dataset(ref, 2411)),
          tag + ": 2411 differs from gmsh's export")

    # Groups: every physical group by the node sets of its elements.
    elem_nodes = {num: tuple(sorted(labels)) for num, (_, labels) in uf.elements_2412(dataset(sets, 2412)).items()}
    found = {name: ents for _, name, ents in uf.groups_2467(dataset(sets, 2467))}
    expect_names = {"tets", "hexes", "prisms", "hexBottom", "tetBottom", "GmshNamedElems", "rail", "corner"}
    check(set(found) == expect_names, "%s: groups %s" % (tag, sorted(found)))
    for name, want in groups.items():
        ents = found.get(name, [])
        if name == "corner":
            check(ents and all(c == 7 for c, _ in ents) and
                  collections.Counter((n,) for _, n in ents) == want, tag + ": node group corner")
            continue
        got = collections.Counter(elem_nodes.get(n) for c, n in ents if c == 8)
        check(len(ents) == sum(want.values()) and got == want, "%s: group %s differs" % (tag, name))

    check_node_order(tag, msh, unv)

    # The same grid through an HDF5 file.
    r = run_convert(work, msh, "mixed%d.h5" % order)
    check(r.returncode == 0, tag + ": convert to .h5 failed\n" + r.stderr[-1500:])
    h5 = r.stdout.split("Output successfully written to ")[-1].strip()
    r = run_convert(work, h5, "again%d.unv" % order)
    check(r.returncode == 0, tag + ": convert from .h5 failed\n" + r.stderr[-1500:])
    again = uf.datasets(os.path.join(work, "results_unv", "again%d.unv" % order))
    # The HDF5 reader may register the regions in another order, which
    # renumbers the property tables; elements and groups are the same.
    check(dataset(again, 2411) == dataset(sets, 2411) and
          {n: e[1] for n, e in uf.elements_2412(dataset(again, 2412)).items()} ==
          {n: e[1] for n, e in uf.elements_2412(dataset(sets, 2412)).items()} and
          {name: e for _, name, e in uf.groups_2467(dataset(again, 2467))} == found,
          tag + ": the .h5 road gives another file")

    # The ZUVA flavour, which writes volume regions only: the grid counts
    # the line region among them, so the mesh is made without it.
    plain = os.path.join(work, "plain%d.msh" % order)
    make_mesh(plain, order, rail=False)
    r = run_convert(work, plain, "mixed%d.unverg" % order)
    if order == 2:
        check(r.returncode == 255 and "Please, put element type according to unverg-format for 10 "
              "nodes per Element in 3D!" in r.stderr, tag + ": TET10 not refused in .unverg")
        return
    check(r.returncode == 0, tag + ": convert to .unverg failed\n" + r.stdout[-1500:] + r.stderr[-1500:])
    z = uf.datasets(os.path.join(work, "results_unverg", "mixed%d.unverg" % order))
    check([n for n, _ in z] == [-666, 781, 780], tag + ": ZUVA datasets %s" % [n for n, _ in z])
    volume = sum(sum(elems[t].values()) for t in (4, 5, 6))
    check(dataset(z, -666) == ["%10d%10d%10d" % (1, 1, 3), "%10d%10d" % (len(nodes), volume)],
          tag + ": -666 is %r" % dataset(z, -666))
    n781 = dataset(z, 781)
    check(len(n781) == 2 * len(nodes) and n781[0] == "%10d%10d%10d%10d" % (1, 0, 0, 11) and
          [float(v) for v in n781[1].split()] == list(nodes[1]), tag + ": dataset 781")
    check(len(dataset(z, 780)) == 2 * volume, tag + ": dataset 780 has not every volume element")


def main():
    if len(sys.argv) > 1:
        os.makedirs(sys.argv[1], exist_ok=True)
        for order in (1, 2):
            check_mesh(sys.argv[1], order)
        check_complete(sys.argv[1])
        return 1 if failures else 0
    with tempfile.TemporaryDirectory() as work:
        for order in (1, 2):
            check_mesh(work, order)
        check_complete(work)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
