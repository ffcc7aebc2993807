#!/usr/bin/python3
"""Opens a Gmsh mesh and the file the Gmsh writer made of it (after reading
it with the Gmsh reader) in gmsh and compares them: the same volume elements
(matched by their centroids), with the same nodes, and the same signs of
the Jacobian determinants (gmsh.model.mesh.getJacobians at the element's
barycentre); every sign must be positive.

Usage: check_round_trip.py ORIGINAL.msh WRITTEN.msh"""
import sys

import gmsh
import numpy as np
from scipy.spatial import cKDTree


def volume_elements(path):
    gmsh.model.add(path)
    gmsh.merge(path)
    tags, coords, _ = gmsh.model.mesh.getNodes()
    x = dict(zip(tags, np.asarray(coords).reshape(-1, 3)))
    result = {}
    types, _, _ = gmsh.model.mesh.getElements(3)
    for t in types:
        name, _, _, nn, _, _ = gmsh.model.mesh.getElementProperties(t)
        etags, ntags = gmsh.model.mesh.getElementsByType(t)
        ntags = np.asarray(ntags).reshape(len(etags), nn)
        # Barycentre of the reference element, from its vertices.
        _, _, _, _, local, nv = gmsh.model.mesh.getElementProperties(t)
        centre = list(np.asarray(local).reshape(nn, 3)[:nv].mean(axis=0))
        _, dets, _ = gmsh.model.mesh.getJacobians(t, centre)
        dets = np.asarray(dets).reshape(len(etags), -1)[:, 0]
        for nodes, det in zip(ntags, dets):
            pts = np.array([x[n] for n in nodes])
            result.setdefault(t, []).append((pts.mean(axis=0), np.sign(det), pts))
    gmsh.model.remove()
    return result


gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
original = volume_elements(sys.argv[1])
written = volume_elements(sys.argv[2])
gmsh.finalize()

errors = []
if sorted(original) != sorted(written):
    errors.append("element types differ: %s in the original, %s written" %
                  (sorted(original), sorted(written)))
count = 0
for t in original:
    if t not in written or len(original[t]) != len(written[t]):
        errors.append("type %d: the number of elements differs" % t)
        continue
    tree = cKDTree(np.array([c for c, _, _ in written[t]]))
    for centre, sign, pts in original[t]:
        dist, i = tree.query(centre)
        _, wsign, wpts = written[t][i]
        count += 1
        if dist > 1e-5 or not np.allclose(pts, wpts, atol=1e-5):
            errors.append("type %d element at %s: not written with the same nodes" % (t, centre))
        elif sign != wsign:
            errors.append("type %d element at %s: Jacobian sign %d became %d" % (t, centre, sign, wsign))
        elif sign <= 0:
            errors.append("type %d element at %s: sign %d in the original" % (t, centre, sign))
print("\n".join(errors[:20]) if errors else "ok %d elements" % count)
sys.exit(1 if errors else 0)
