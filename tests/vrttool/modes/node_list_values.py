#!/usr/bin/python3
"""Values on a named node list of a simulation file, with h5py.

usage: node_list_values.py add SOURCE TARGET LIST VALUE...
         copies SOURCE to TARGET and adds a static step holding the scalar
         node result listValue on LIST, one row per node of
         Mesh/Groups/LIST/Nodes in its order
       node_list_values.py show FILE LIST
         prints "nodes N..." (Mesh/Groups/LIST/Nodes as stored) and, when
         the file holds listValue, "values V..." (its rows at step 1)
"""
import shutil
import sys

import h5py
import numpy as np

STR = h5py.string_dtype("ascii")


def texts(group, name, values):
    group.create_dataset(name, data=np.array(values, dtype=object), dtype=STR)


def add(source, target, name, values):
    shutil.copyfile(source, target)
    with h5py.File(target, "r+") as f:
        if len(f["Mesh/Groups/%s/Nodes" % name]) != len(values):
            sys.exit("one value per node of %s" % name)
        res = f.require_group("Results/Mesh")
        res.attrs.create("ExternalFiles", np.array([0], dtype=np.int32))
        ms = res.create_group("MultiStep_1")
        ms.attrs["AnalysisType"] = np.array(b"static", dtype=STR)
        ms.attrs.create("LastStepNum", np.array([1], dtype=np.uint32))
        d = ms.create_group("ResultDescription/listValue")
        d.create_dataset("DefinedOn", data=np.array([1], dtype=np.uint32))
        texts(d, "EntityNames", [name])
        d.create_dataset("NumDOFs", data=np.array([1], dtype=np.uint32))
        texts(d, "DOFNames", ["-"])
        d.create_dataset("EntryType", data=np.array([1], dtype=np.uint32))
        texts(d, "Unit", ["1"])
        d.create_dataset("StepNumbers", data=np.array([1], dtype=np.uint32))
        d.create_dataset("StepValues", data=np.array([1.0]))
        ms.create_dataset("Step_1/listValue/%s/Nodes/Real" % name,
                          data=np.array(values, dtype=np.float64)[:, None])


def show(path, name):
    with h5py.File(path, "r") as f:
        print("nodes", *f["Mesh/Groups/%s/Nodes" % name][()].tolist())
        values = "Results/Mesh/MultiStep_1/Step_1/listValue/%s/Nodes/Real" % name
        if values in f:
            print("values", *("%g" % v for v in f[values][()][:, 0]))


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[1] == "add":
        add(sys.argv[2], sys.argv[3], sys.argv[4], [float(v) for v in sys.argv[5:]])
    elif len(sys.argv) == 4 and sys.argv[1] == "show":
        show(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
