#!/usr/bin/python3
"""Checks files the tool modes wrote, with h5py and numpy only.

usage:
  check_outputs.py same INPUT OUTPUT      mesh and mesh results equal
  check_outputs.py steps OUTPUT MS LIST   StepNumbers of every result of
                                          sequence step MS equal LIST (1,2,4)
  check_outputs.py average INPUT OUTPUT   every output dataset is the mean
                                          of the input dataset
  check_outputs.py diff OUTPUT EXPECTED NORMED
                                          differences equal numpy's
Exit 0 when the check holds; otherwise 1 with the reason on stderr.
"""
import json
import sys

import h5py
import numpy as np


def fail(msg):
    sys.stderr.write(msg + "\n")
    sys.exit(1)


def datasets(f, root):
    out = {}

    def visit(name, obj):
        if isinstance(obj, h5py.Dataset) and obj.dtype.kind in "fiu":
            out[name] = obj[()]
    f[root].visititems(visit)
    return out


def value_sets(f):
    """Result values: path below Results/Mesh -> array (Real/Imag)."""
    return {k: v for k, v in datasets(f, "Results/Mesh").items()
            if k.endswith("/Real") or k.endswith("/Imag")}


def same(inp, outp):
    with h5py.File(inp, "r") as a, h5py.File(outp, "r") as b:
        for root in ("Mesh",):
            da, db = datasets(a, root), datasets(b, root)
            if set(da) != set(db):
                fail("%s datasets differ: %s vs %s" % (root, sorted(da), sorted(db)))
            for k in da:
                if not np.array_equal(np.asarray(da[k]), np.asarray(db[k])):
                    fail("%s/%s differs" % (root, k))
        va, vb = value_sets(a), value_sets(b)
        if not va or set(va) != set(vb):
            fail("result datasets differ: %s vs %s" % (sorted(va), sorted(vb)))
        for k in va:
            if not np.array_equal(va[k], vb[k]):
                fail("Results/Mesh/%s differs" % k)


def steps(outp, ms, expect):
    expect = [int(x) for x in expect.split(",")]
    with h5py.File(outp, "r") as f:
        desc = f["Results/Mesh/MultiStep_%s/ResultDescription" % ms]
        for name in desc:
            got = desc[name]["StepNumbers"][()].tolist()
            if got != expect:
                fail("StepNumbers of %s: %s, expected %s" % (name, got, expect))
        groups = sorted(int(k.split("_")[1]) for k in f["Results/Mesh/MultiStep_%s" % ms]
                        if k.startswith("Step_"))
        if groups != expect:
            fail("step groups %s, expected %s" % (groups, expect))


def average(inp, outp):
    with h5py.File(inp, "r") as a, h5py.File(outp, "r") as b:
        va, vb = value_sets(a), value_sets(b)
        if not va or set(va) != set(vb):
            fail("result datasets differ: %s vs %s" % (sorted(va), sorted(vb)))
        for k in va:
            mean = np.mean(va[k])
            # The sum of values near 10 cancels to a small mean: its rounding
            # scales with the values, not with the mean.
            atol = 1e-13 * np.abs(va[k]).max()
            if vb[k].shape != va[k].shape or not np.allclose(vb[k], mean, rtol=1e-14, atol=atol):
                fail("%s: %s is not the mean %r" % (k, vb[k].ravel()[:4], mean))


def worst(got, want):
    """Where two arrays differ most, for the failure message."""
    got, want = np.asarray(got).ravel(), np.asarray(want).ravel()
    if got.shape != want.shape:
        return "shapes %s and %s" % (got.shape, want.shape)
    i = int(np.argmax(np.abs(got - want)))
    return "at %d: %r vs %r" % (i, got[i], want[i])


def diff(outp, expected, normed):
    normed = normed == "1"
    exp = json.load(open(expected))["pert"]
    with h5py.File(outp, "r") as f:
        for name, per_step in exp["staticDiff"].items():
            for s, per_list in per_step.items():
                for lst, values in per_list.items():
                    grp = f["Results/Mesh/MultiStep_1/Step_%s/%s/%s" % (s, name, lst)]
                    got = grp[list(grp)[0]]["Real"][()].ravel()
                    want = np.asarray(values)
                    if normed:
                        want = want / exp["staticMax"][name][lst]
                    if not np.allclose(got, want, rtol=1e-12, atol=1e-300):
                        fail("%s step %s %s: %s" % (name, s, lst, worst(got, want)))
        for s, d in exp["harmonicDiff"].items():
            grp = f["Results/Mesh/MultiStep_2/Step_%s/mechDisplacement/solid/Nodes" % s]
            re, im = grp["Real"][()].ravel(), grp["Imag"][()].ravel()
            want = np.asarray(d["amplitudeNormed" if normed else "amplitude"])
            # |t| - |r| of values near 10 cancels: its rounding is absolute.
            if not np.allclose(re, want, rtol=1e-12, atol=1e-13):
                fail("harmonic amplitude step %s: %s" % (s, worst(re, want)))
            if not np.allclose(im, np.asarray(d["phaseDeg"]), rtol=1e-12, atol=1e-12):
                fail("harmonic phase step %s: %s" % (s, worst(im, d["phaseDeg"])))


if __name__ == "__main__":
    cmd = sys.argv[1] if len(sys.argv) > 1 else ""
    if cmd == "same" and len(sys.argv) == 4:
        same(sys.argv[2], sys.argv[3])
    elif cmd == "steps" and len(sys.argv) == 5:
        steps(sys.argv[2], sys.argv[3], sys.argv[4])
    elif cmd == "average" and len(sys.argv) == 4:
        average(sys.argv[2], sys.argv[3])
    elif cmd == "diff" and len(sys.argv) == 5:
        diff(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        fail(__doc__)
