#!/usr/bin/python3
"""Builds comparison pairs at the ends of the double range, and expected.json
with what numpy computes for them, every list scaled by its own largest
modulus first (so that nothing overflows or underflows on the way).

usage: make_range_fixtures.py OUTDIR

Files (the 3 x 2 QUAD4 grid, regions "big" and "small"):
  gaps.vrt, gaps_turned.vrt   eigenmodes (mechDisplacement on "big" and
                         "small"), one per step, whose part on "small" lies G
                         orders of magnitude below the part on "big" (G in 0,
                         300, 320, 330, 400); in gaps_turned.vrt the part on
                         "small" is turned: times -1 (minus), times i (i) or
                         zeroed (zero); steps 1, 2, 3 the gap 0 turned these
                         three ways, steps 4, 5, 6 the gap 300, and so on
  gap400.vrt, gap400_minus.vrt   the mode of step 13 alone
  mac_S.vrt, mac_S_half.vrt   a mode at the scale S (1e-300, 1e300, or
                         "peak": one entry of modulus above the largest double),
                         and the mode times 0.5
  plain.vrt, plain_nan.vrt, zero.vrt   a static result; the same full of NaN;
                         the same all zero
  harm_ref.vrt, harm_test.vrt   a harmonic result whose first value is
                         (1.3e308, 1.3e308) in the reference and
                         (1.3e308, -1.3e308) under test
"""
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "DataInOut", "SimInOut", "hdf5"))
import make_fixtures as mf  # noqa: E402

STEP = [(1, 12.5)]
GAP_STEPS = [(k + 1, 10.0 + k) for k in range(15)]
LISTS = ["big", "small"]
GAPS = [0, 300, 320, 330, 400]
TURNS = {"minus": -1.0, "i": 1j, "zero": 0.0}
HUGE = 1.3e308


def mesh():
    m = mf.quad4_mesh()
    return mf.Mesh(2, m.coords, m.elems, regions={"big": [1, 4], "small": [2, 3, 5, 6]},
                   node_groups={}, elem_groups={})


def mode(grid, scales):
    """values[list] = complex entities x 2, times scales[list]."""
    out = {}
    for k, lst in enumerate(LISTS):
        n = len(grid.list_entities(lst, True))
        real = mf.value_block(n, 2, 1, 70 + k)
        imag = mf.value_block(n, 2, 1, 80 + k, 0.3)
        out[lst] = scales[lst] * (real + 1j * imag)
    return out


def write(path, grid, analysis, name, values, entry="VECTOR", dofs=("x", "y"), steps=None):
    """values[list], or with steps given values[step][list]."""
    if steps is None:
        steps, values = STEP, {STEP[0][0]: values}
    lists = list(values[steps[0][0]])
    res = mf.MeshResult(name, list(dofs), "m", entry, "NODE", lists, steps,
                        {s: {l: (np.real(v), None if analysis == "static" else np.imag(v))
                             for l, v in per.items()} for s, per in values.items()})
    base = os.path.splitext(os.path.basename(path))[0]
    with mf.new_file(path) as f:
        mf.write_mesh(f, grid)
        f.create_group("UserData")
        f.create_group("Results")
        mf.write_multistep(f, base, 1, analysis, [res], [])
        mf.write_file_info(f, [1, 2, 3])


def scaled_norm(v):
    """||v|| and the list's largest modulus s, as s * ||v / s||."""
    s = np.abs(v).max()
    return 0.0 if s == 0 else s * np.linalg.norm(v / s)


def mode_expected(ref, test):
    """The worst relative difference over the lists after the normalisation
    of the whole mode, and log10 of the worst absolute one, each list
    scaled by its own largest reference modulus first."""
    r_all = np.concatenate([ref[l].ravel() for l in LISTS])
    t_all = np.concatenate([test[l].ravel() for l in LISTS])
    k = int(np.argmax(np.abs(r_all)))
    # t / t_d - r / r_d = (t * (r_d / t_d) - r) / r_d; equal divisors give
    # the ratio 1 exactly, which numpy's complex division does not at every
    # scale
    ratio = 1.0 if t_all[k] == r_all[k] else r_all[k] / t_all[k]
    rel, abs_log10 = 0.0, -math.inf
    for l in LISTS:
        r, t = ref[l].ravel(), test[l].ravel()
        s = np.abs(r).max()
        d = np.linalg.norm((t / s) * ratio - r / s)
        rel = max(rel, d / np.linalg.norm(r / s))
        if d > 0:
            abs_log10 = max(abs_log10, math.log10(d) + math.log10(s) - math.log10(abs(r_all[k])))
    return {"relDiff": rel, "absDiffLog10": abs_log10}


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    grid = mesh()
    expected = {"gaps": []}

    refs, tests = {}, {}
    for gap in GAPS:
        ref = mode(grid, {"big": 10.0 ** (gap / 2), "small": 0.5 * 10.0 ** (-gap / 2)})
        for turn, factor in TURNS.items():
            step = len(refs) + 1
            refs[step] = ref
            tests[step] = {"big": ref["big"], "small": factor * ref["small"]}
            expected["gaps"].append(dict(step=step, gap=gap, turn=turn,
                                         **mode_expected(ref, tests[step])))
    for name, values in (("gaps", refs), ("gaps_turned", tests)):
        write(os.path.join(outdir, name + ".vrt"), grid, "eigenFrequency", "mechDisplacement",
              values, steps=GAP_STEPS)
    write(os.path.join(outdir, "gap400.vrt"), grid, "eigenFrequency", "mechDisplacement",
          refs[13])
    write(os.path.join(outdir, "gap400_minus.vrt"), grid, "eigenFrequency",
          "mechDisplacement", tests[13])
    expected["gap400_minus"] = expected["gaps"][12]

    for name, scale in (("1e-300", 1e-300), ("1e300", 1e300), ("peak", 1.0)):
        values = mode(grid, {"big": scale, "small": scale})
        if name == "peak":
            values["big"][0, 0] = HUGE + 1j * HUGE
        half = {l: 0.5 * v for l, v in values.items()}
        write(os.path.join(outdir, "mac_%s.vrt" % name), grid, "eigenFrequency",
              "mechDisplacement", values)
        write(os.path.join(outdir, "mac_%s_half.vrt" % name), grid, "eigenFrequency",
              "mechDisplacement", half)

    plain = {l: mf.value_block(len(grid.list_entities(l, True)), 2, 1, 5 + k).astype(complex)
             for k, l in enumerate(LISTS)}
    write(os.path.join(outdir, "plain.vrt"), grid, "static", "mechDisplacement", plain)
    write(os.path.join(outdir, "plain_nan.vrt"), grid, "static", "mechDisplacement",
          {l: np.full(v.shape, np.nan) for l, v in plain.items()})
    write(os.path.join(outdir, "zero.vrt"), grid, "static", "mechDisplacement",
          {l: np.zeros(v.shape) for l, v in plain.items()})

    n = len(grid.list_entities("big", True))
    ref = mf.value_block(n, 1, 1, 60) + 1j * mf.value_block(n, 1, 1, 61, 0.5)
    ref[0, 0] = HUGE + 1j * HUGE
    test = ref.copy()
    test[0, 0] = HUGE - 1j * HUGE
    write(os.path.join(outdir, "harm_ref.vrt"), grid, "harmonic", "acouPressure", {"big": ref},
          "SCALAR", [""])
    write(os.path.join(outdir, "harm_test.vrt"), grid, "harmonic", "acouPressure",
          {"big": test}, "SCALAR", [""])
    # scalardiff: max(|Re t - Re r|, |Im t - Im r|) / max |r|, of the halved
    # values (whose differences and moduli stay finite).
    rh, th = ref / 2, test / 2
    expected["harmonic"] = max(np.abs((th - rh).real).max(), np.abs((th - rh).imag).max()) / \
        np.abs(rh).max()

    with open(os.path.join(outdir, "expected.json"), "w") as f:
        json.dump(expected, f, indent=1)


if __name__ == "__main__":
    build(sys.argv[1])
