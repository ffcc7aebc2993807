#!/usr/bin/python3
"""Independent check of a dumped reference-shape table.
usage: check_shape_table.py dump.json expected.json
expected.json holds the printed table cells (counts, measures, midpoints, node
coordinates, edges, faces, boundary-piece types). The node lists of edges and
faces are rebuilt here from their rule, measures and centroids from the vertex
hull (scipy), and every higher-order node is checked against its edge, face
or element."""
import json
import sys

import numpy as np
from scipy.spatial import ConvexHull, Delaunay

dump = json.load(open(sys.argv[1]))
expected = json.load(open(sys.argv[2]))
errors = []


def check(cond, msg):
    if not cond:
        errors.append(msg)


check(sorted(dump) == sorted(expected), 'types: %s' % sorted(dump))
check(len(dump) == 19, '%d types' % len(dump))

for t, e in expected.items():
    d = dump.get(t)
    if d is None:
        continue
    for key in ('dim', 'order', 'numVertices', 'numNodes', 'numEdges', 'numFaces', 'numSurfElems',
                'surfElemTypes'):
        check(d[key] == e[key], '%s %s: %s != %s' % (t, key, d[key], e[key]))
    check(np.allclose(d['volume'], e['volume'], rtol=0, atol=1e-15), '%s volume' % t)
    check(np.allclose(d['midPoint'], e['midPoint'], rtol=0, atol=1e-15), '%s midpoint' % t)
    check(d['edgeVertices'] == [x[:2] for x in e['edges']], '%s edge vertices' % t)
    check(d['edgeDirections'] == [x[2] for x in e['edges']], '%s edge directions' % t)
    check(d['faceVertices'] == [f[0] for f in e['faces']], '%s face vertices' % t)
    check(d['faceDirections'] == [f[1] for f in e['faces']], '%s face directions' % t)
    X = np.array(d['nodeCoords'], dtype=float).reshape(d['numNodes'], d['dim'])
    check(np.array_equal(X, np.array(e['nodeCoords'], dtype=float).reshape(X.shape)), '%s coords' % t)
    nv, quad = d['numVertices'], d['order'] == 2
    # every mid-edge node is the mean of its edge's vertices
    edgeNodes = []
    for k, (a, b) in enumerate(d['edgeVertices']):
        edgeNodes.append([a, b] + ([nv + k + 1] if quad else []))
        if quad:
            check(np.allclose(X[nv + k], 0.5 * (X[a - 1] + X[b - 1])), '%s mid-edge node %d' % (t, nv + k + 1))
    check(d['edgeNodes'] == edgeNodes, '%s edge nodes' % t)
    # face node lists: vertices, mid-edge nodes of the sides, face centre
    used = set(range(1, nv + 1)) | {nv + k + 1 for k in range(d['numEdges']) if quad}
    for j, fv in enumerate(d['faceVertices']):
        if d['dim'] == 2:
            check(d['faceNodes'][j] == list(range(1, d['numNodes'] + 1)), '%s face nodes' % t)
            continue
        lst = list(fv)
        if quad:
            for q in range(len(fv)):
                side = {fv[q], fv[(q + 1) % len(fv)]}
                lst.append(nv + 1 + [set(ev) for ev in d['edgeVertices']].index(side))
        rest = d['faceNodes'][j][len(lst):]
        check(d['faceNodes'][j][:len(lst)] == lst, '%s face %d nodes %s' % (t, j + 1, d['faceNodes'][j]))
        check(len(rest) <= 1, '%s face %d extra nodes' % (t, j + 1))
        for c in rest:
            check(len(fv) == 4, '%s centre node on a triangle' % t)
            check(np.allclose(X[c - 1], X[np.array(fv) - 1].mean(axis=0)), '%s face centre %d' % (t, c))
            used.add(c)
    # any node not yet explained is the element centre
    for c in range(1, d['numNodes'] + 1):
        if c not in used and d['dim'] > 0:
            check(np.allclose(X[c - 1], X[:nv].mean(axis=0)), '%s centre node %d' % (t, c))
            check(c == d['numNodes'], '%s centre node %d is not last' % (t, c))
    # measure and centroid of the reference domain from its vertex hull
    if d['dim'] == 1:
        vol, cen = X[1, 0] - X[0, 0], X[:2].mean(axis=0)
    elif d['dim'] >= 2:
        V = X[:nv]
        vol = ConvexHull(V).volume
        simp = Delaunay(V).simplices
        pts = V[simp]
        w = np.abs(np.linalg.det(pts[:, 1:] - pts[:, :1])) 
        cen = (w[:, None] * pts.mean(axis=1)).sum(axis=0) / w.sum()
    if d['dim'] >= 1:
        check(abs(vol - d['volume']) < 1e-14, '%s volume %r vs hull %r' % (t, d['volume'], vol))
        check(np.allclose(cen, d['midPoint'], atol=1e-14), '%s midpoint %s vs centroid %s' % (t, d['midPoint'], cen))

if errors:
    print('\n'.join(errors))
    sys.exit(1)
print('reference shape table: %d types checked' % len(dump))
