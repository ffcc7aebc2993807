"""Checks a file written through the result handler: result u saved in the
steps 2, 5 and 8 only, and its sum over those steps written once, as step 11.

Usage: check_saved_steps.py <file.vrt> <entity list>
"""
import sys

import h5py
import numpy as np


def main(path, listname):
    errors = []
    with h5py.File(path, "r") as f:
        ms = f["Results/Mesh/MultiStep_1"]
        desc = ms["ResultDescription"]
        steps_u = desc["u/StepNumbers"][()].tolist()
        steps_sum = desc["u-sum/StepNumbers"][()].tolist()
        if steps_u != [2, 5, 8]:
            errors.append("u/StepNumbers %s, not [2, 5, 8]" % steps_u)
        if steps_sum != [11]:
            errors.append("u-sum/StepNumbers %s, not [11]" % steps_sum)
        values = [ms["Step_%d/u/%s/Nodes/Real" % (s, listname)][()] for s in (2, 5, 8)]
        total = ms["Step_11/u-sum/%s/Nodes/Real" % listname][()]
        if not np.allclose(total, np.sum(values, axis=0), rtol=1e-15, atol=0):
            errors.append("u-sum %s, numpy %s" % (total.tolist(), np.sum(values, axis=0).tolist()))
        if np.allclose(values[0], values[1]):
            errors.append("steps 2 and 5 hold the same values")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
