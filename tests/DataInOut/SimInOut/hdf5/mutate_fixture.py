#!/usr/bin/python3
"""Writes a changed copy of a fixture file for one reader edge case.

usage: mutate_fixture.py SOURCE TARGET CASE

CASE:
  multistep12     sequence step 2 renamed MultiStep_12
  duplicate_step  StepNumbers of mechStress in sequence step 1 read 1, 2, 2
                  (StepValues 0.001, 0.002, 0.5)
  three_dofs      NumDOFs of mechDisplacement says 1, DOFNames keeps 2 names
                  and a third, "z", is added with a third value column
  database        a database group with the parameter file "<db/>"
  z_in_plane      node 1 of the 2-D mesh gets the z coordinate 1
  nonfinite_steps step 3 of mechStress in sequence step 1 has the step value
                  -inf, step 2 of the history result mechEnergy NaN
"""
import shutil
import sys

import h5py
import numpy as np

MS1 = "/Results/Mesh/MultiStep_1"
STR = h5py.string_dtype("ascii")


def replace(group, name, data, **kw):
    del group[name]
    group.create_dataset(name, data=data, **kw)


def main(source, target, case):
    shutil.copy(source, target)
    with h5py.File(target, "r+") as f:
        if case == "multistep12":
            f.move("/Results/Mesh/MultiStep_2", "/Results/Mesh/MultiStep_12")
        elif case == "duplicate_step":
            g = f[MS1 + "/ResultDescription/mechStress"]
            replace(g, "StepNumbers", np.array([1, 2, 2], dtype=np.uint32), maxshape=(None,),
                    chunks=(256,))
            replace(g, "StepValues", np.array([0.001, 0.002, 0.5]), maxshape=(None,),
                    chunks=(128,))
        elif case == "three_dofs":
            g = f[MS1 + "/ResultDescription/mechDisplacement"]
            replace(g, "NumDOFs", np.array([1], dtype=np.uint32))
            replace(g, "DOFNames", np.array([b"x", b"y", b"z"], dtype=object), dtype=STR)
            for s in (1, 2, 3):
                for lst in ("solid", "air"):
                    v = f[MS1 + "/Step_%d/mechDisplacement/%s/Nodes" % (s, lst)]
                    real = v["Real"][()]
                    replace(v, "Real", np.hstack([real, real[:, :1] * 10]))
        elif case == "database":
            db = f.create_group("DataBase/InputFiles")
            db.create_dataset("ParameterFile", data=np.array([b"<db/>"], dtype=object), dtype=STR)
        elif case == "z_in_plane":
            c = f["/Mesh/Nodes/Coordinates"][()]
            c[0, 2] = 1.0
            replace(f["/Mesh/Nodes"], "Coordinates", c)
        elif case == "nonfinite_steps":
            f[MS1 + "/ResultDescription/mechStress/StepValues"][2] = -np.inf
            f["/Results/History/MultiStep_1/ResultDescription/mechEnergy/StepValues"][1] = np.nan
        else:
            sys.exit("unknown case " + case)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: mutate_fixture.py SOURCE TARGET CASE")
    main(*sys.argv[1:])
