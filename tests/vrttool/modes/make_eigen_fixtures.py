#!/usr/bin/python3
"""Builds eigenmode files whose parts on different entity lists change
against each other, and expected.json with what numpy computes for them
when a mode is normalised as a whole (one pair of divisors per result and
step: the values at the reference's largest entry over all its lists).

usage: make_eigen_fixtures.py OUTDIR

Files (one eigenFrequency sequence step, two modes; mechDisplacement on the
regions "left" and "right", and as a history result on the node lists
"tipL" and "tipR"):
  mode.vrt             the reference
  mode_twice.vrt       every mode times 2
  mode_minus.vrt       every mode times -1
  mode_i.vrt           every mode times i
  mode_right_minus.vrt the part on "right" and "tipR" times -1
  mode_right_i.vrt     the part on "right" and "tipR" times i
  single.vrt, single_twice.vrt, single_flip.vrt   a mode on "left" only; times 2;
                       one component turned in sign
  huge.vrt, huge_twice.vrt   a mode with entries near 1e200, and twice it
  tiny.vrt, tiny_twice.vrt   the same near 1e-200
  scalar_ref.vrt, scalar_test.vrt   static: mesh result beta on "left"
                       (test differs by 1e-3 of its largest value) and history
                       result gamma on "tipL" and "tipR" (differs by 1e-7)
  scalar_history.vrt   beta differs by 1e-7, gamma by 1e-3
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "DataInOut", "SimInOut", "hdf5"))
import make_fixtures as mf  # noqa: E402

STEPS = [(1, 12.5), (2, 31.25)]
LISTS = ["left", "right"]
TIP_LISTS = {"tipL": [1, 9], "tipR": [4, 12]}
TIPS = TIP_LISTS["tipL"] + TIP_LISTS["tipR"]


def mesh():
    """The 3 x 2 QUAD4 grid: "left" the first column, "right" the rest."""
    m = mf.quad4_mesh()
    return mf.Mesh(2, m.coords, m.elems, regions={"left": [1, 4], "right": [2, 3, 5, 6]},
                   node_groups=TIP_LISTS, elem_groups={})


def mode_values(grid, lists, scale=1.0):
    """values[step][list] = complex entities x 2, the largest |value| on "left"."""
    out = {}
    for s, _ in STEPS:
        out[s] = {}
        for k, lst in enumerate(lists):
            n = len(grid.list_entities(lst, True))
            real = mf.value_block(n, 2, s, 70 + k, 1.0 if lst == "left" else 0.5)
            imag = mf.value_block(n, 2, s, 80 + k, 0.3)
            out[s][lst] = scale * (real + 1j * imag)
    return out


def history_values():
    """rows[node] = complex steps x 2, the largest |value| at the first tip."""
    return {n: np.array([(3.0 if n == TIPS[0] else 1.0) * mf.value_block(1, 2, s, 90 + n)[0] *
                         np.exp(0.4j) for s, _ in STEPS]) for n in TIPS}


def transformed(values, history, factor_of):
    """The mesh and history modes with each list's part times factor_of(list)."""
    mesh_part = {s: {l: v * factor_of(l) for l, v in per.items()} for s, per in values.items()}
    hist_part = {n: v * factor_of("right" if n in TIP_LISTS["tipR"] else "left")
                 for n, v in history.items()}
    return mesh_part, hist_part


def mesh_result(values, lists):
    return mf.MeshResult("mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE", lists, STEPS,
                         {s: {l: (v.real, v.imag) for l, v in per.items()}
                          for s, per in values.items()})


def history_result(rows):
    return mf.HistoryResult("mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE",
                            list(TIP_LISTS), STEPS, {n: (v.real, v.imag) for n, v in rows.items()})


def write(path, grid, analysis, mesh_results, history_results):
    base = os.path.splitext(os.path.basename(path))[0]
    with mf.new_file(path) as f:
        mf.write_mesh(f, grid)
        f.create_group("UserData")
        f.create_group("Results")
        mf.write_multistep(f, base, 1, analysis, mesh_results, history_results)
        mf.write_file_info(f, [1, 2, 3])


def whole_mode_l2(ref_lists, test_lists):
    """relL2 and absL2 of the worst list after the whole-mode normalisation,
    and the whole mode's MAC; ref_lists and test_lists: lists of arrays."""
    r_all = np.concatenate([r.ravel() for r in ref_lists])
    t_all = np.concatenate([t.ravel() for t in test_lists])
    k = int(np.argmax(np.abs(r_all)))
    rel = absd = 0.0
    for r, t in zip(ref_lists, test_lists):
        rn, tn = r.ravel() / r_all[k], t.ravel() / t_all[k]
        dn = np.linalg.norm(tn - rn)
        absd = max(absd, dn)
        rel = max(rel, dn / np.linalg.norm(rn))
    mac = abs(np.vdot(t_all, r_all)) ** 2 / (np.vdot(t_all, t_all).real * np.vdot(r_all, r_all).real)
    return {"relDiff": rel, "absDiff": absd, "mac": mac}


def expected_of(ref, test, ref_hist, test_hist):
    out = {"mesh": {}, "history": {}}
    for i, (s, _) in enumerate(STEPS):
        out["mesh"][str(s)] = whole_mode_l2([ref[s][l] for l in sorted(ref[s])],
                                            [test[s][l] for l in sorted(test[s])])
        out["history"][str(s)] = whole_mode_l2(
            [np.array([ref_hist[n][i] for n in nodes]) for nodes in TIP_LISTS.values()],
            [np.array([test_hist[n][i] for n in nodes]) for nodes in TIP_LISTS.values()])
    return out


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    grid = mesh()
    ref = mode_values(grid, LISTS)
    ref_hist = history_values()
    expected = {}
    cases = {
        "mode": lambda l: 1.0,
        "mode_twice": lambda l: 2.0,
        "mode_minus": lambda l: -1.0,
        "mode_i": lambda l: 1j,
        "mode_right_minus": lambda l: -1.0 if l == "right" else 1.0,
        "mode_right_i": lambda l: 1j if l == "right" else 1.0,
    }
    for name, factor in cases.items():
        values, hist = transformed(ref, ref_hist, factor)
        write(os.path.join(outdir, name + ".vrt"), grid, "eigenFrequency",
              [mesh_result(values, LISTS)], [history_result(hist)])
        expected[name] = expected_of(ref, values, ref_hist, hist)

    single = mode_values(grid, ["left"])
    flip = {s: {"left": v["left"].copy()} for s, v in single.items()}
    for s in flip:
        flip[s]["left"][1, 0] *= -1.0
    for name, values in (("single", single),
                         ("single_twice", {s: {"left": 2.0 * v["left"]} for s, v in single.items()}),
                         ("single_flip", flip)):
        write(os.path.join(outdir, name + ".vrt"), grid, "eigenFrequency",
              [mesh_result(values, ["left"])], [])

    for name, scale in (("huge", 1e200), ("tiny", 1e-200)):
        values = mode_values(grid, LISTS, scale)
        twice = {s: {l: 2.0 * v for l, v in per.items()} for s, per in values.items()}
        write(os.path.join(outdir, name + ".vrt"), grid, "eigenFrequency",
              [mesh_result(values, LISTS)], [])
        write(os.path.join(outdir, name + "_twice.vrt"), grid, "eigenFrequency",
              [mesh_result(twice, LISTS)], [])

    # scalardiff: the mesh result differs more than the history result.
    n = len(grid.list_entities("left", True))
    beta = {s: mf.value_block(n, 1, s, 5) for s, _ in STEPS}
    beta_largest = max(np.abs(v).max() for v in beta.values())
    beta_test = {s: v.copy() for s, v in beta.items()}
    beta_test[2][0, 0] += 1e-3 * beta_largest
    gamma = {node: np.array([[1.0 + s + 0.1 * node] for s, _ in STEPS]) for node in TIPS}
    gamma_largest = max(np.abs(v).max() for v in gamma.values())
    gamma_test = {node: v.copy() for node, v in gamma.items()}
    gamma_test[TIPS[1]][1, 0] += 1e-7 * gamma_largest

    def scalar_file(path, b, g):
        mres = mf.MeshResult("beta", [""], "1", "SCALAR", "NODE", ["left"], STEPS,
                             {s: {"left": (v, None)} for s, v in b.items()})
        hres = mf.HistoryResult("gamma", [""], "1", "SCALAR", "NODE", list(TIP_LISTS), STEPS,
                                {node: (v, None) for node, v in g.items()})
        write(path, grid, "static", [mres], [hres])

    scalar_file(os.path.join(outdir, "scalar_ref.vrt"), beta, gamma)
    scalar_file(os.path.join(outdir, "scalar_test.vrt"), beta_test, gamma_test)
    # The other way round: history result gamma differs by 1e-3, beta by 1e-7.
    beta_test[2][0, 0] = beta[2][0, 0] + 1e-7 * beta_largest
    gamma_test[TIPS[1]][1, 0] = gamma[TIPS[1]][1, 0] + 1e-3 * gamma_largest
    scalar_file(os.path.join(outdir, "scalar_history.vrt"), beta_test, gamma_test)
    expected["scalar"] = {"meshD": 1e-3, "historyD": 1e-7}

    with open(os.path.join(outdir, "expected.json"), "w") as f:
        json.dump(expected, f, indent=1)


if __name__ == "__main__":
    build(sys.argv[1])
