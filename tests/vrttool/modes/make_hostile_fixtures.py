#!/usr/bin/python3
"""Builds hostile variants of the mode fixtures (make_mode_fixtures.py) with
h5py for the program's bad-input tests.

usage: make_hostile_fixtures.py OUTDIR

Files (beside the mode fixtures, ref.vrt first among them):
  inf_ref.vrt        ref.vrt with +inf in the static displacement of step 2
  inf_off.vrt        inf_ref.vrt with another value of that dataset 5.0 off
  inf_neg.vrt        inf_ref.vrt with the infinity negated
  inf_test.vrt       ref.vrt with +inf where inf_ref.vrt has it
  inf_harm_ref.vrt   ref.vrt with an infinite real part in the harmonic step
  inf_harm_off.vrt   inf_harm_ref.vrt with another real part 5.0 off
  inf_hist_ref.vrt   ref.vrt with +inf in a history row of the displacement
  inf_hist_off.vrt   inf_hist_ref.vrt with another history value 5.0 off
  kind_transient.vrt ref.vrt whose harmonic step says "transient"
  kind_eigen_i.vrt   ref.vrt whose harmonic step says "eigenFrequency", its
                     values multiplied by i
  kind_eigen_conj.vrt the same with the values conjugated
  laststep.vrt       ref.vrt whose static LastStepNum is 1 (steps 2, 3 listed)
  coords_huge.vrt    ref.vrt whose Coordinates declare 2^28 x 3 doubles in
                     chunks never written
  types_huge.vrt     ref.vrt whose Types declare 2^31 entries never written
  link/abs_link.vrt  ref.vrt whose /UserData is an external link to an
                     absolute path in another folder (other/target.vrt)
  link/near_link.vrt the same link to a bare file name in its own folder
  link/target.vrt, other/target.vrt  the link targets
  quoted_name.vrt    mesh_only.vrt whose region "solid" is named with a quote
                     and line breaks that would forge a $PhysicalNames section
  ext/quad4_ext.vrt  a file with external step files; the file of step 2 is
                     a named pipe
and the small files written from scratch by make_order_fixtures.py.
"""
import os
import shutil
import sys

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_mode_fixtures as mm  # noqa: E402
import make_order_fixtures as mo  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "..", "DataInOut", "SimInOut", "hdf5"))
import make_bad_corpus as mb  # noqa: E402

DISP = "Results/Mesh/MultiStep_1/Step_2/mechDisplacement/solid/Nodes/Real"
HARM = "Results/Mesh/MultiStep_2/Step_1/mechDisplacement/solid/Nodes"
HIST = "Results/History/MultiStep_1/mechDisplacement/Nodes"


def variant(outdir, name, source="ref.vrt"):
    path = os.path.join(outdir, name)
    shutil.copyfile(os.path.join(outdir, source), path)
    return h5py.File(path, "r+")


def set_entry(f, path, index, value=None, add=0.0):
    data = f[path][...]
    data[index] = (data[index] if value is None else value) + add
    f[path][...] = data


def first_history_node(f):
    return sorted(f[HIST].keys(), key=int)


def analysis(f, ms, text):
    f["Results/Mesh/MultiStep_%d" % ms].attrs.create(
        "AnalysisType", text.encode("ascii"), dtype=h5py.string_dtype("ascii"))


def replace_huge(f, path, shape, dtype, chunks):
    group, name = path.rsplit("/", 1)
    del f[path]
    f[group].create_dataset(name, shape=shape, dtype=dtype, chunks=chunks)


def build(outdir):
    mm.build(outdir)
    mo.build(outdir)
    with variant(outdir, "inf_ref.vrt") as f:
        set_entry(f, DISP, (0, 0), np.inf)
    with variant(outdir, "inf_off.vrt", "inf_ref.vrt") as f:
        set_entry(f, DISP, (1, 0), add=5.0)
    with variant(outdir, "inf_neg.vrt", "inf_ref.vrt") as f:
        set_entry(f, DISP, (0, 0), -np.inf)
    with variant(outdir, "inf_test.vrt") as f:
        set_entry(f, DISP, (0, 0), np.inf)
    with variant(outdir, "inf_harm_ref.vrt") as f:
        set_entry(f, HARM + "/Real", (0, 0), np.inf)
    with variant(outdir, "inf_harm_off.vrt", "inf_harm_ref.vrt") as f:
        set_entry(f, HARM + "/Real", (1, 1), add=5.0)
    with variant(outdir, "inf_hist_ref.vrt") as f:
        nodes = first_history_node(f)
        set_entry(f, HIST + "/" + nodes[0] + "/Real", (1, 0), np.inf)
    with variant(outdir, "inf_hist_off.vrt", "inf_hist_ref.vrt") as f:
        nodes = first_history_node(f)
        set_entry(f, HIST + "/" + nodes[1] + "/Real", (0, 1), add=5.0)

    with variant(outdir, "kind_transient.vrt") as f:
        analysis(f, 2, "transient")
    for name, turn in (("kind_eigen_i.vrt", lambda re, im: (-im, re)),
                       ("kind_eigen_conj.vrt", lambda re, im: (re, -im))):
        with variant(outdir, name) as f:
            analysis(f, 2, "eigenFrequency")
            for step in f["Results/Mesh/MultiStep_2"]:
                if not step.startswith("Step_"):
                    continue
                values = f["Results/Mesh/MultiStep_2/%s/mechDisplacement/solid/Nodes" % step]
                re, im = turn(values["Real"][...], values["Imag"][...])
                values["Real"][...] = re
                values["Imag"][...] = im

    with variant(outdir, "laststep.vrt") as f:
        f["Results/Mesh/MultiStep_1"].attrs.create("LastStepNum", np.array([1], np.uint32))

    with variant(outdir, "coords_huge.vrt") as f:
        replace_huge(f, "Mesh/Nodes/Coordinates", (2 ** 28, 3), np.float64, (4096, 3))
    with variant(outdir, "types_huge.vrt") as f:
        replace_huge(f, "Mesh/Elements/Types", (2 ** 31,), np.int32, (65536,))

    for folder in ("link", "other"):
        os.makedirs(os.path.join(outdir, folder), exist_ok=True)
        shutil.copyfile(os.path.join(outdir, "ref.vrt"),
                        os.path.join(outdir, folder, "target.vrt"))
    target = os.path.abspath(os.path.join(outdir, "other", "target.vrt"))
    for name, file_name in (("abs_link.vrt", target), ("near_link.vrt", "target.vrt")):
        with variant(outdir, os.path.join("link", name)) as f:
            del f["UserData"]
            f["UserData"] = h5py.ExternalLink(file_name, "/UserData")


    with variant(outdir, "quoted_name.vrt", "mesh_only.vrt") as f:
        f.move("Mesh/Regions/solid", 'Mesh/Regions/so"lid\n$EndPhysicalNames\n$PhysicalNames\n1\n2 9 "forged')

    os.makedirs(os.path.join(outdir, "ext"), exist_ok=True)
    mb.good_file(os.path.join(outdir, "ext", "quad4_ext.vrt"), external=True)
    step2 = os.path.join(outdir, "ext", "quad4_ext_ms1_step2.vrt")
    os.remove(step2)
    os.mkfifo(step2)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_hostile_fixtures.py OUTDIR")
    build(sys.argv[1])
