#!/usr/bin/python3
"""Inverse-distance blend of the k nearest data points, by scipy's KD tree.

  scattered_reference.py DATA QUERIES K P

DATA has one "x y z vx vy vz" line per data point, QUERIES one "x y z" line
per query. Prints the blended vector of every query, one "vx vy vz" line,
numbers written with repr.
"""
import sys

import numpy as np
from scipy.spatial import cKDTree


def main(args):
    data = np.loadtxt(args[0], ndmin=2)
    queries = np.loadtxt(args[1], ndmin=2)
    k, p = int(args[2]), float(args[3])
    dist, idx = cKDTree(data[:, :3]).query(queries, k=k, workers=1)
    radius = 1.01 * dist[:, -1:]
    weights = ((radius - dist) / (radius * dist)) ** p
    values = data[:, 3:][idx]
    blend = (weights[:, :, None] * values).sum(axis=1) / weights.sum(axis=1)[:, None]
    for row in blend:
        print(' '.join(repr(float(v)) for v in row))


if __name__ == '__main__':
    main(sys.argv[1:])
