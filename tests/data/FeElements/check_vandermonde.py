#!/usr/bin/python3
"""Reference nodal bases by Vandermonde inversion.
usage: check_vandermonde.py values dump.json shape_table.json
       check_vandermonde.py glob dump.json shape_table.json
For each element type the polynomial space is spanned by the monomials below
(the pyramids' also by rational terms x^a y^b z^c / (1 - z)^k, a + b > k,
whose value at the apex is their limit 0); with V[j, k] = m_k(node_j) the nodal basis is N(x) = m(x) V^-1, so N_i is 1 at
node i and 0 at the others. 'values' compares values and local derivatives at
the dumped points; 'glob' compares global derivatives of an affinely mapped
element (x = A xi + b) with dN A^-1."""
import itertools
import json
import sys

import numpy as np


def total(dim, deg):
    return [e for e in itertools.product(range(deg + 1), repeat=dim) if sum(e) <= deg]


def tensor(dim, deg):
    return list(itertools.product(range(deg + 1), repeat=dim))


def wedge(tri_deg, z_terms):
    return [(a, b, c) for (a, b) in total(2, tri_deg) for c in z_terms]


SPACES = {
    'LINE2': tensor(1, 1), 'LINE3': tensor(1, 2),
    'TRIA3': total(2, 1), 'TRIA6': total(2, 2),
    'QUAD4': tensor(2, 1), 'QUAD9': tensor(2, 2),
    'QUAD8': total(2, 2) + [(2, 1), (1, 2)],
    'TET4': total(3, 1), 'TET10': total(3, 2),
    'HEXA8': tensor(3, 1), 'HEXA27': tensor(3, 2),
    # serendipity: degree <= 2, then the cubic and quartic terms linear in two variables
    'HEXA20': total(3, 2) + [(2, 1, 0), (2, 0, 1), (1, 2, 0), (0, 2, 1), (1, 0, 2), (0, 1, 2), (1, 1, 1),
                             (2, 1, 1), (1, 2, 1), (1, 1, 2)],
    'WEDGE6': wedge(1, [0, 1]),
    'WEDGE15': wedge(2, [0, 1]) + [(a, b, 2) for (a, b) in total(2, 1)],
    'WEDGE18': wedge(2, [0, 1, 2]),
    # pyramids: polynomials and rational terms whose traces are polynomials
    # of the faces' spaces (linear or quadratic on the triangles; bilinear,
    # serendipity or biquadratic on the base)
    'PYRA5': [e + (0,) for e in total(3, 1)] + [(1, 1, 0, 1)],
    'PYRA13': [e + (0,) for e in total(3, 2)] + [(1, 1, 0, 1), (2, 1, 0, 1), (1, 2, 0, 1)],
    'PYRA14': [e + (0,) for e in total(3, 2)] + [(1, 1, 0, 1), (2, 1, 0, 1), (1, 2, 0, 1), (2, 2, 0, 2)],
}


def split(E):
    """Exponents of x, y, z and of 1 / (1 - z) (0 for a polynomial term)."""
    if E.shape[1] == 4:
        return E[:, :3], E[:, 3]
    return E, np.zeros(E.shape[0], dtype=int)


def mono(E, x):
    P, K = split(E)
    p = np.prod(x[None, :] ** P, axis=1)
    if not K.any():
        return p
    t = 1.0 - x[2]
    return np.where(K == 0, p, 0.0) if t == 0.0 else p / t ** K


def dmono(E, x, k):
    P, K = split(E)
    d = P[:, k].astype(float)
    P2 = P.copy()
    P2[:, k] = np.maximum(P2[:, k] - 1, 0)
    dp = d * np.prod(x[None, :] ** P2, axis=1)
    if not K.any():
        return dp
    t = 1.0 - x[2]
    assert t != 0.0, 'no derivative reference at the apex'
    extra = K * np.prod(x[None, :] ** P, axis=1) / t if k == 2 else 0.0
    return (dp + extra) / t ** K


def basis(t, shapes):
    E = np.array(SPACES[t], dtype=int)
    X = np.array(shapes[t]['nodeCoords'], dtype=float)
    assert E.shape[0] == X.shape[0], (t, E.shape, X.shape)
    V = np.array([mono(E, x) for x in X])
    return E, np.linalg.inv(V)


mode, dump, table = sys.argv[1], json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
errors = []
checked = 0
for t, pts in dump.items():
    E, C = basis(t, table)
    dim = min(E.shape[1], 3)
    for entry in pts:
        x = np.array(entry['point'], dtype=float)
        if mode == 'values':
            N = mono(E, x) @ C
            dN = np.array([dmono(E, x, k) @ C for k in range(dim)]).T
            if not np.allclose(entry['values'], N, rtol=0, atol=1e-12):
                errors.append('%s values at %s: %s vs %s' % (t, x, entry['values'], N))
            if not np.allclose(entry['derivs'], dN, rtol=0, atol=1e-12):
                errors.append('%s derivatives at %s' % (t, x))
        else:
            A = np.array(entry['A'], dtype=float)
            dN = np.array([dmono(E, x, k) @ C for k in range(dim)]).T
            G = dN @ np.linalg.inv(A)
            if not np.allclose(entry['glob'], G, rtol=0, atol=1e-12):
                errors.append('%s global derivatives at %s:\n%s\nvs\n%s' % (t, x, np.array(entry['glob']), G))
        checked += 1
if errors or checked == 0:
    print('\n'.join(errors[:20]) or 'nothing checked')
    sys.exit(1)
print('%d points checked' % checked)
