#!/usr/bin/python3
"""scipy's cKDTree.query(k=20, workers=1) plus numpy's inverse-distance
weighting on the benchmark's cloud and queries: best of three.

Arguments: the cloud file (x y z vx vy vz doubles per point), the query file
(x y z doubles per query), the number of points, the scattered-data
function's seconds for all queries (for the ratio), and its first results
file (vx vy vz doubles per query) for the largest difference.
"""
import sys
import time

import numpy as np
from scipy.spatial import cKDTree

cloud = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 6)
queries = np.fromfile(sys.argv[2], dtype=np.float64).reshape(-1, 3)
label = sys.argv[3]
coef = float(sys.argv[4])
coef_values = np.fromfile(sys.argv[5], dtype=np.float64).reshape(-1, 3)
tree = cKDTree(cloud[:, :3])
values = cloud[:, 3:]


def run():
    dist, idx = tree.query(queries, k=20, workers=1)
    radius = 1.01 * dist[:, -1:]
    w = ((radius - dist) / (radius * dist)) ** 2
    return (w[:, :, None] * values[idx]).sum(axis=1) / w.sum(axis=1)[:, None]


best = 1e300
for _ in range(3):
    start = time.perf_counter()
    blend = run()
    best = min(best, time.perf_counter() - start)
print('scipy_s_%s: %g' % (label, best))
print('scipy_us_per_query_%s: %g' % (label, 1e6 * best / len(queries)))
print('ratio_coef_to_scipy_%s: %g' % (label, coef / best))
print('max_abs_difference_%s: %g' % (label, np.abs(blend - coef_values).max()))
