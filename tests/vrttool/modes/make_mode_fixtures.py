#!/usr/bin/python3
"""Builds pairs of simulation files for the comparison and file modes with
h5py (through the independent layout builder of the HDF5 reader's tests)
and expected.json with the differences numpy computes from the same data.

usage: make_mode_fixtures.py OUTDIR

Files:
  ref.vrt        static mesh results (nodal 2-DOF, element 3-DOF on two
                 regions, steps 1..3), history results, and a harmonic
                 sequence step (complex nodal result, two frequencies)
  same.vrt       an identical copy of ref.vrt
  pert.vrt       ref.vrt with perturbed mesh results (history unchanged)
  eig_ref.vrt    an eigenFrequency sequence step: complex nodal modes
  eig_test.vrt   the modes perturbed; the mode of step 2 also scaled by -2
  nan.vrt        ref.vrt with one static value NaN
  onestep.vrt    ref.vrt without the harmonic sequence step
  stepval.vrt    ref.vrt whose static step 1 has the value 0.001 * 1.0002
  buckling_ref.vrt, buckling_test.vrt   a buckling sequence step
  gaps.vrt       a static result on steps 1, 2 and 4 with last step 5
  gaps123.vrt, gaps12.vrt   the same result on steps 1, 2, 3 and on 1, 2
  late_ref.vrt, late_broken.vrt   a static result on steps 1..3, its largest
                 values at step 3; late_broken.vrt lacks the values of step 2
  mesh_only.vrt  the mesh without results
  mesh_only_other.vrt  another mesh (quadrilaterals, triangles and lines)
                 without results
  broken.vrt     ref.vrt whose element result lacks its values at step 2
  big.vrt        a mesh of 1066 nodes with one static result
  soft.vrt       a mesh of 868 nodes (above the soft node limit only)
  ms13.vrt       ref.vrt with its harmonic sequence step numbered 3
  own_ref.vrt, own_test.vrt   a result on steps 1..3 followed by one on
                 steps 1, 2; the files differ at step 3 of the first only
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "DataInOut", "SimInOut", "hdf5"))
import make_fixtures as mf  # noqa: E402

RNG = np.random.default_rng(20261221)


def perturb_mesh_result(res, scale):
    out = mf.MeshResult(res.name, res.dofs, res.unit, res.entry, res.defined_on, res.lists,
                        res.steps, {})
    for s, per in res.values.items():
        out.values[s] = {}
        for lst, (real, imag) in per.items():
            real = real + scale * RNG.standard_normal(real.shape) * np.abs(real).max()
            if imag is not None:
                imag = imag + scale * RNG.standard_normal(imag.shape) * np.abs(imag).max()
            out.values[s][lst] = (real, imag)
    return out


def write_file(path, mesh, multisteps):
    """multisteps: list of (number, analysis, mesh results, history results)."""
    base = os.path.splitext(os.path.basename(path))[0]
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        f.create_group("UserData")
        f.create_group("Results")
        for n, analysis, mres, hres in multisteps:
            mf.write_multistep(f, base, n, analysis, mres, hres)
        mf.write_file_info(f, [1, 2, 3] if multisteps else [1])


def complex_values(res, s, lst):
    real, imag = res.values[s][lst]
    return real.ravel() + 1j * (imag.ravel() if imag is not None else 0.0)


def static_normed_d(ref_results, test_results):
    """Largest |t - r| / A, A the largest reference magnitude of the
    (result, list) holder over all of its steps."""
    d = 0.0
    for ref, test in zip(ref_results, test_results):
        for lst in ref.lists:
            amplitude = max(np.abs(ref.values[s][lst][0]).max() for s, _ in ref.steps)
            for s, _ in ref.steps:
                diff = np.abs(test.values[s][lst][0] - ref.values[s][lst][0]) / amplitude
                d = max(d, diff.max())
    return d


def harmonic_normed_d(ref, test):
    """Largest real or imaginary part difference over the largest reference
    magnitude of the step."""
    d = 0.0
    for s, _ in ref.steps:
        for lst in ref.lists:
            r = complex_values(ref, s, lst)
            t = complex_values(test, s, lst)
            a = np.abs(r).max()
            d = max(d, (np.abs(t.real - r.real) / a).max(), (np.abs(t.imag - r.imag) / a).max())
    return d


def eigen_normed_d(ref, test):
    d = 0.0
    for s, _ in ref.steps:
        for lst in ref.lists:
            r = complex_values(ref, s, lst)
            t = complex_values(test, s, lst)
            d = max(d, (np.abs((np.abs(t) - np.abs(r)) / np.abs(r).max())).max())
    return d


def l2_normalised(ref, test):
    """Per step: MAC and the L2 norms after scaling both modes to 1 at the
    reference's largest entry."""
    out = {}
    for s, _ in ref.steps:
        for lst in ref.lists:
            r = complex_values(ref, s, lst)
            t = complex_values(test, s, lst)
            mac = abs(np.vdot(t, r)) ** 2 / (np.vdot(t, t).real * np.vdot(r, r).real)
            k = int(np.argmax(np.abs(r)))
            tn, rn = t / t[k], r / r[k]
            dn = np.linalg.norm(tn - rn)
            out[str(s)] = {"mac": mac, "absDiff": dn, "relDiff": dn / np.linalg.norm(rn)}
    return out


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    mesh = mf.quad4_mesh()
    steps, static = mf.static_results(mesh)
    hist = mf.history_results(mesh, steps)
    harmonic = mf.harmonic_results(mesh)
    expected = {}

    ref_ms = [(1, "static", static, hist), (2, "harmonic", [harmonic], [])]
    write_file(os.path.join(outdir, "ref.vrt"), mesh, ref_ms)
    write_file(os.path.join(outdir, "same.vrt"), mesh, ref_ms)

    pstatic = [perturb_mesh_result(r, 1e-3) for r in static]
    pharm = perturb_mesh_result(harmonic, 1e-3)
    # One value turned by 200 degrees: its phase difference wraps to -160.
    real, imag = pharm.values[1]["solid"]
    r = harmonic.values[1]["solid"][0][0, 0] + 1j * harmonic.values[1]["solid"][1][0, 0]
    turned = abs(r) * np.exp(1j * (np.angle(r) + np.radians(200.0)))
    real, imag = real.copy(), imag.copy()
    real[0, 0], imag[0, 0] = turned.real, turned.imag
    pharm.values[1]["solid"] = (real, imag)
    write_file(os.path.join(outdir, "pert.vrt"), mesh,
               [(1, "static", pstatic, hist), (2, "harmonic", [pharm], [])])
    expected["pert"] = {"staticD": static_normed_d(static, pstatic),
                        "harmonicD": harmonic_normed_d(harmonic, pharm)}
    expected["pert"]["meshD"] = max(expected["pert"]["staticD"], expected["pert"]["harmonicD"])
    # The plain difference file values of meshdiff: test - ref (static), and
    # amplitude difference with phase difference in degrees (harmonic).
    expected["pert"]["staticDiff"] = {
        r.name: {str(s): {l: (p.values[s][l][0] - r.values[s][l][0]).ravel().tolist()
                          for l in r.lists} for s, _ in r.steps}
        for r, p in zip(static, pstatic)}
    expected["pert"]["staticMax"] = {
        r.name: {l: max(np.abs(r.values[s][l][0]).max() for s, _ in r.steps) for l in r.lists}
        for r in static}
    harm_diff = {}
    for s, _ in harmonic.steps:
        r = complex_values(harmonic, s, "solid")
        t = complex_values(pharm, s, "solid")
        phase = np.angle(t) - np.angle(r)
        phase = np.where((np.abs(phase) > np.pi) & (phase < 0), phase + 2 * np.pi, phase)
        phase = np.where((np.abs(phase) > np.pi) & (phase > 0), phase - 2 * np.pi, phase)
        harm_diff[str(s)] = {"amplitude": (np.abs(t) - np.abs(r)).tolist(),
                             "amplitudeNormed": ((np.abs(t) - np.abs(r)) / np.abs(r).max()).tolist(),
                             "phaseDeg": np.degrees(phase).tolist()}
    expected["pert"]["harmonicDiff"] = harm_diff

    # Eigenmodes: perturbed, and the second mode scaled by -2 as a whole.
    count = len(mesh.list_entities("solid", True))
    esteps = [(1, 12.5), (2, 31.25)]
    emode = mf.MeshResult("mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE", ["solid"],
                          esteps, {s: {"solid": (mf.value_block(count, 2, s, 70),
                                                 mf.value_block(count, 2, s, 71, 0.3))}
                                   for s, _ in esteps})
    etest = perturb_mesh_result(emode, 1e-3)
    re2, im2 = etest.values[2]["solid"]
    etest.values[2]["solid"] = (-2.0 * re2, -2.0 * im2)
    write_file(os.path.join(outdir, "eig_ref.vrt"), mesh, [(1, "eigenFrequency", [emode], [])])
    write_file(os.path.join(outdir, "eig_test.vrt"), mesh, [(1, "eigenFrequency", [etest], [])])
    # scalardiff compares amplitudes as stored: the scaled mode differs a lot.
    expected["eigen"] = {"meshD": eigen_normed_d(emode, etest),
                         "l2": l2_normalised(emode, etest)}

    # One NaN in the static displacement of step 2.
    nstatic = [perturb_mesh_result(r, 0.0) for r in static]
    real, imag = nstatic[0].values[2]["solid"]
    real = real.copy()
    real[1, 1] = np.nan
    nstatic[0].values[2]["solid"] = (real, imag)
    write_file(os.path.join(outdir, "nan.vrt"), mesh,
               [(1, "static", nstatic, hist), (2, "harmonic", [harmonic], [])])

    write_file(os.path.join(outdir, "onestep.vrt"), mesh, [(1, "static", static, hist)])

    sstatic = []
    for r in static:
        c = perturb_mesh_result(r, 0.0)
        c.steps = [(1, 0.001 * 1.0002)] + list(r.steps[1:])
        sstatic.append(c)
    write_file(os.path.join(outdir, "stepval.vrt"), mesh,
               [(1, "static", sstatic, hist), (2, "harmonic", [harmonic], [])])

    write_file(os.path.join(outdir, "buckling_ref.vrt"), mesh, [(1, "buckling", [emode], [])])
    write_file(os.path.join(outdir, "buckling_test.vrt"), mesh, [(1, "buckling", [etest], [])])

    gsteps = [(1, 0.5), (2, 1.0), (4, 2.0)]
    nodes = len(mesh.list_entities("solid", True))
    gres = mf.MeshResult("elecPotential", ["-"], "V", "SCALAR", "NODE", ["solid"], gsteps,
                         {s: {"solid": (mf.value_block(nodes, 1, s, 90), None)} for s, _ in gsteps})
    gpath = os.path.join(outdir, "gaps.vrt")
    write_file(gpath, mesh, [(1, "static", [gres], [])])
    with mf.h5py.File(gpath, "r+") as f:
        mf.attr_uint(f["Results/Mesh/MultiStep_1"], "LastStepNum", 5)

    for name, keep in (("gaps123.vrt", [(1, 0.5), (2, 1.0), (3, 2.0)]),
                       ("gaps12.vrt", [(1, 0.5), (2, 1.0)])):
        other = mf.MeshResult("elecPotential", ["-"], "V", "SCALAR", "NODE", ["solid"], keep,
                              {s: {"solid": (mf.value_block(nodes, 1, s, 90), None)}
                               for s, _ in keep})
        write_file(os.path.join(outdir, name), mesh, [(1, "static", [other], [])])

    # The largest reference value at step 3; the file under test lacks the
    # values of step 2.
    lsteps = [(1, 0.5), (2, 1.0), (3, 2.0)]
    lvalues = {s: {"solid": (mf.value_block(nodes, 1, s, 90, 100.0 if s == 3 else 1.0), None)}
               for s, _ in lsteps}
    late = mf.MeshResult("elecPotential", ["-"], "V", "SCALAR", "NODE", ["solid"], lsteps,
                         lvalues)
    write_file(os.path.join(outdir, "late_ref.vrt"), mesh, [(1, "static", [late], [])])
    lpath = os.path.join(outdir, "late_broken.vrt")
    write_file(lpath, mesh, [(1, "static", [late], [])])
    with mf.h5py.File(lpath, "r+") as f:
        del f["Results/Mesh/MultiStep_1/Step_2/elecPotential"]
    expected["late"] = {"amplitude": float(max(np.abs(v["solid"][0]).max()
                                               for v in lvalues.values()))}

    write_file(os.path.join(outdir, "mesh_only.vrt"), mesh, [])
    write_file(os.path.join(outdir, "mesh_only_other.vrt"), mf.mixed_mesh(), [])

    bpath = os.path.join(outdir, "broken.vrt")
    write_file(bpath, mesh, [(1, "static", static, hist)])
    with mf.h5py.File(bpath, "r+") as f:
        del f["Results/Mesh/MultiStep_1/Step_2/mechStress"]

    for name, (nx, ny) in (("big.vrt", (40, 25)), ("soft.vrt", (30, 27))):
        grid = mf.large_mesh(nx, ny)
        # The region names of the other files: a process keeps one table of them.
        grid.regions = {"solid": grid.regions["all"]}
        n = len(grid.coords)
        res = mf.MeshResult("elecPotential", ["-"], "V", "SCALAR", "NODE", ["solid"], [(1, 1.0)],
                            {1: {"solid": (mf.value_block(n, 1, 1, 5), None)}})
        write_file(os.path.join(outdir, name), grid, [(1, "static", [res], [])])

    write_file(os.path.join(outdir, "ms13.vrt"), mesh,
               [(1, "static", static, hist), (3, "harmonic", [harmonic], [])])

    osteps = [(1, 0.1), (2, 0.2), (3, 0.3)]
    first = mf.MeshResult("mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE", ["solid"],
                          osteps, {s: {"solid": (mf.value_block(count, 2, s, 30), None)}
                                   for s, _ in osteps})
    second = mf.MeshResult("potential", ["-"], "V", "SCALAR", "NODE", ["solid"], osteps[:2],
                           {s: {"solid": (mf.value_block(count, 1, s, 31), None)}
                            for s, _ in osteps[:2]})
    changed = perturb_mesh_result(first, 0.0)
    real = changed.values[3]["solid"][0].copy()
    real[2, 0] += 0.5
    changed.values[3]["solid"] = (real, None)
    write_file(os.path.join(outdir, "own_ref.vrt"), mesh, [(1, "static", [first, second], [])])
    write_file(os.path.join(outdir, "own_test.vrt"), mesh, [(1, "static", [changed, second], [])])
    amplitude = max(np.abs(first.values[s]["solid"][0]).max() for s, _ in osteps)
    expected["own"] = {"meshD": 0.5 / amplitude}

    with open(os.path.join(outdir, "expected.json"), "w") as out:
        json.dump(expected, out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_mode_fixtures.py OUTDIR")
    build(sys.argv[1])
