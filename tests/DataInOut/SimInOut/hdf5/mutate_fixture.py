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
  unsorted_steps  StepNumbers of mechStress read 1, 3, 2; those of the history
                  result mechEnergy 2, 1, 3
  air_nodes_reversed     Nodes of region air in descending order
  air_elements_reversed  Elements of region air read 6, 3
  solid_element_twice    Elements of region solid read 1, 2, 2, 4, 5
  element_in_two_regions Elements of region air read 3, 5, 6 (5 is solid's)
  group_nodes_reversed   Nodes of element group topRow in descending order
  nan_coordinate  y of node 5 is NaN
  inf_coordinate  x of node 12 is -inf
  negative_node   Connectivity as signed integers, node 2 of element 2 is -3
  no_dimension    the Mesh attribute Dimension deleted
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
        elif case == "unsorted_steps":
            g = f[MS1 + "/ResultDescription/mechStress"]
            replace(g, "StepNumbers", np.array([1, 3, 2], dtype=np.uint32))
            g = f["/Results/History/MultiStep_1/ResultDescription/mechEnergy"]
            replace(g, "StepNumbers", np.array([2, 1, 3], dtype=np.uint32))
        elif case in LISTS:
            path, change = LISTS[case]
            group, name = path.rsplit("/", 1)
            data = f[path][()]
            replace(f[group], name, np.asarray(change(data), dtype=data.dtype))
        elif case in COORDINATES:
            node, column, value = COORDINATES[case]
            c = f["/Mesh/Nodes/Coordinates"][()]
            c[node - 1, column] = value
            replace(f["/Mesh/Nodes"], "Coordinates", c)
        elif case == "negative_node":
            c = f["/Mesh/Elements/Connectivity"][()].astype(np.int32)
            c[1, 1] = -3
            replace(f["/Mesh/Elements"], "Connectivity", c)
        elif case == "no_dimension":
            del f["/Mesh"].attrs["Dimension"]
        else:
            sys.exit("unknown case " + case)


# A dataset of the mesh's lists and the change made to its entries.
LISTS = {
    "air_nodes_reversed": ("/Mesh/Regions/air/Nodes", lambda d: d[::-1]),
    "air_elements_reversed": ("/Mesh/Regions/air/Elements", lambda d: d[::-1]),
    "solid_element_twice": ("/Mesh/Regions/solid/Elements", lambda d: np.insert(d, 2, d[1])),
    "element_in_two_regions": ("/Mesh/Regions/air/Elements", lambda d: [d[0], 5, d[1]]),
    "group_nodes_reversed": ("/Mesh/Groups/topRow/Nodes", lambda d: d[::-1]),
}
# Node, column and value of a coordinate that is no finite number.
COORDINATES = {
    "nan_coordinate": (5, 1, np.nan),
    "inf_coordinate": (12, 0, -np.inf),
}


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: mutate_fixture.py SOURCE TARGET CASE")
    main(*sys.argv[1:])
