#!/usr/bin/python3
"""Curls of mapped HCurl functions against numpy central differences.

Each case holds, at one physical point x of an affine element, the mapped
functions at x + h e_k and x - h e_k (k = 0, 1, 2; arrays dims x functions)
and the element's mapped curls at x. The reference curl of function j is
the curl of the central-difference Jacobian of its values.
"""
import json
import sys

import numpy as np


def main(path):
    with open(path) as f:
        data = json.load(f)
    worst = 0.0
    for c in data["cases"]:
        h = c["h"]
        plus = np.array(c["plus"])    # 3 (k) x 3 (component) x functions
        minus = np.array(c["minus"])
        grad = (plus - minus) / (2 * h)  # grad[k, i, j] = d u_i / d x_k of function j
        ref = np.stack([grad[1, 2] - grad[2, 1], grad[2, 0] - grad[0, 2], grad[0, 1] - grad[1, 0]])
        got = np.array(c["curls"])
        err = np.abs(got - ref).max() / max(1.0, np.abs(ref).max())
        worst = max(worst, err)
        if err > 1e-6:
            print("FAIL: %s curls differ from central differences by %g" % (c["name"], err))
            sys.exit(1)
    print("curls: %d cases, worst relative difference %.2e" % (len(data["cases"]), worst))


if __name__ == "__main__":
    main(sys.argv[2])
