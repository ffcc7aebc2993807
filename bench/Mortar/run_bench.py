#!/usr/bin/python3
"""Mortar intersection of two triangulated unit squares (bench_Mortar)
against shapely on the same triangles in the same run: an STRtree over the
secondary triangles, a query per primary triangle and the polygon
intersections of the candidate pairs. Prints `key: value` lines: both
sides' pair counts, area sums and seconds, and the ratios (goal <= 1.0 on one
thread; all threads reported too).

usage: run_bench.py path/to/bench_Mortar [n1 [n2]]   (defaults 200 199)"""
import subprocess
import sys
import time

import numpy as np
from shapely.geometry import Polygon
from shapely.strtree import STRtree


def triangles(n):
    """Corner coordinates (m x 3 x 2) of the n x n cells split along
    alternating diagonals, as bench_Mortar makes them."""
    x = np.arange(n + 1) / n
    out = []
    for j in range(n):
        for i in range(n):
            q = [(x[i], x[j]), (x[i + 1], x[j]), (x[i + 1], x[j + 1]), (x[i], x[j + 1])]
            if (i + j) % 2 == 0:
                out += [(q[0], q[1], q[2]), (q[0], q[2], q[3])]
            else:
                out += [(q[0], q[1], q[3]), (q[1], q[2], q[3])]
    return np.array(out)


def shapely_pairs(primary, secondary):
    """Debian's shapely 1.8: the tree returns the candidate geometries."""
    a = [Polygon(t) for t in primary]
    b = [Polygon(t) for t in secondary]
    start = time.perf_counter()
    tree = STRtree(b)
    pairs, total = 0, 0.0
    for poly in a:
        for other in tree.query(poly):
            if poly.intersects(other):
                area = poly.intersection(other).area
                total += area
                pairs += area > 1e-12
    seconds = time.perf_counter() - start
    return pairs, total, seconds


def main():
    exe = sys.argv[1]
    n1 = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    n2 = int(sys.argv[3]) if len(sys.argv) > 3 else 199
    ours = {}
    for line in subprocess.run([exe, str(n1), str(n2)], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        key, value = line.split(": ")
        ours[key] = float(value)
    pairs, area, seconds = shapely_pairs(triangles(n1), triangles(n2))
    print("triangles: %d %d" % (2 * n1 * n1, 2 * n2 * n2))
    print("ours_pairs: %d" % ours["pairs"])
    print("shapely_pairs: %d" % pairs)
    print("ours_area_sum: %.15g" % ours["area_sum"])
    print("shapely_area_sum: %.15g" % area)
    print("areas_equal: %s" % (abs(ours["area_sum"] - area) < 1e-9 and ours["pairs"] == pairs))
    print("ours_seconds_1_thread: %.4f" % ours["seconds_1_thread"])
    print("ours_seconds_%d_threads: %.4f" % (ours["threads"], ours["seconds_all_threads"]))
    print("shapely_seconds: %.4f" % seconds)
    print("ratio_1_thread: %.3f" % (ours["seconds_1_thread"] / seconds))
    print("ratio_all_threads: %.3f" % (ours["seconds_all_threads"] / seconds))


if __name__ == "__main__":
    main()
