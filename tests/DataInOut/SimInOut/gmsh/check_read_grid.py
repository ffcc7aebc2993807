#!/usr/bin/python3
"""Compares a grid read by the Gmsh reader (dumped as JSON by the test) with
what meshio reads from the same mesh in MSH 2.2 ASCII.

Usage: check_read_grid.py DUMP.json REFERENCE.msh [--numbered]

With --numbered the dump comes from a file without physical names (MSH 1):
then every physical group of elements other than points is a region named
"physical_entity_<number>", and there are no named lists.

Expected from the reader: physical groups of dimension 2 and 3 are regions;
in a 3-D mesh groups of dimension 1 go to the region "GmshNamedElems" and to a
named element list of their name; groups of dimension 0 become named node
lists; point elements never become elements; only the nodes the elements use
are read. Elements are compared as sets of node coordinates, so the check
does not depend on node order (orientation and node order are checked by
the test itself)."""
import collections
import json
import sys

import meshio
import numpy as np

# Some meshio releases miss the dimension of a few second-order cell types.
for cell_type in ("wedge15", "wedge18", "pyramid13", "pyramid14", "hexahedron20", "hexahedron27"):
    meshio._mesh.topological_dimension.setdefault(cell_type, 3)

dump = json.load(open(sys.argv[1]))
ref = meshio.read(sys.argv[2])
errors = []

numbered = "--numbered" in sys.argv[3:]
names = {int(tag): (name, int(dim)) for name, (tag, dim) in ref.field_data.items()}
mesh_dim = max(dim for _, dim in names.values())
pts = np.asarray(ref.points)
got_pts = np.asarray(dump["nodes"])


def key(p):
    return tuple(np.round(p, 7) + 0.0)


def elem_key(coords):
    return tuple(sorted(key(c) for c in coords))


want_regions = collections.defaultdict(collections.Counter)
want_elem_lists = collections.defaultdict(collections.Counter)
want_node_lists = collections.defaultdict(collections.Counter)
used = set()
for block, phys in zip(ref.cells, ref.cell_data["gmsh:physical"]):
    for conn, p in zip(block.data, phys):
        name, dim = names[int(p)]
        k = elem_key(pts[conn])
        if numbered:
            if dim > 0:
                want_regions["physical_entity_%d" % p][k] += 1
                used.update(key(pts[c]) for c in conn)
            continue
        if dim == 0:
            want_node_lists[name][key(pts[conn[0]])] += 1
            continue
        if dim == 1 and mesh_dim == 3:
            want_regions["GmshNamedElems"][k] += 1
            want_elem_lists[name][k] += 1
        else:
            want_regions[name][k] += 1
        used.update(key(pts[c]) for c in conn)

got_regions = collections.defaultdict(collections.Counter)
elem_keys = {}
for num, e in enumerate(dump["elems"], start=1):
    k = elem_key(got_pts[np.array(e["conn"]) - 1])
    got_regions[e["region"]][k] += 1
    elem_keys[num] = k
if dict(got_regions) != dict(want_regions):
    errors.append("regions differ: got %s, want %s" % (
        {r: sum(c.values()) for r, c in got_regions.items()},
        {r: sum(c.values()) for r, c in want_regions.items()}))
got_elem_lists = {n: collections.Counter(elem_keys[i] for i in l)
                  for n, l in dump["elemLists"].items()}
if got_elem_lists != dict(want_elem_lists):
    errors.append("named element lists differ: got %s, want %s" % (
        sorted(got_elem_lists), sorted(want_elem_lists)))
got_node_lists = {n: collections.Counter(key(got_pts[i - 1]) for i in l)
                  for n, l in dump["nodeLists"].items()}
if got_node_lists != dict(want_node_lists):
    errors.append("named node lists differ: got %s, want %s" % (got_node_lists, dict(want_node_lists)))
got_keys = [key(p) for p in got_pts]
if sorted(got_keys) != sorted(used):
    errors.append("nodes differ: %d read, %d used by the elements" % (len(got_keys), len(used)))
if len(set(got_keys)) != len(got_keys):
    errors.append("a node was read twice")

print("\n".join(errors) if errors else "ok")
sys.exit(1 if errors else 0)
