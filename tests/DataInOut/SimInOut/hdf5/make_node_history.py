#!/usr/bin/python3
"""Builds two copies of a results file with complex node values for the node
history, and prints the value each must give as JSON.

usage: make_node_history.py SOURCE OUTDIR

  nh_history.vrt  the history of mechDisplacement at every node gets Imag
                  parts; the value is the first row of the first node of
                  the group "corners"
  nh_mesh.vrt     without history results; the mesh results of step 1 of
                  sequence step 1 get Imag parts; the value is the first
                  degree of freedom of that node in the first list holding it
"""
import json
import os
import shutil
import sys

import h5py
import numpy as np


def grow2d(group, name, rows):
    rows = np.asarray(rows, dtype=np.float64)
    cols = rows.shape[1]
    group.create_dataset(name, data=rows, maxshape=(None, cols),
                         chunks=(max(1, 1024 // (8 * cols)), cols))


def main(source, outdir):
    hist = os.path.join(outdir, "nh_history.vrt")
    mesh = os.path.join(outdir, "nh_mesh.vrt")
    shutil.copy(source, hist)
    shutil.copy(source, mesh)
    result = {}
    with h5py.File(hist, "r+") as f:
        node = int(f["/Mesh/Groups/corners/Nodes"][0])
        nodes = f["/Results/History/MultiStep_1/mechDisplacement/Nodes"]
        for name in nodes:
            grow2d(nodes[name], "Imag", nodes[name]["Real"][()] * -0.5 + 1.0)
        g = nodes[str(node)]
        result["history"] = [float(g["Real"][0, 0]), float(g["Imag"][0, 0])]
    with h5py.File(mesh, "r+") as f:
        del f["/Results/History"]
        node = int(f["/Mesh/Groups/corners/Nodes"][0])
        names = [n.decode() if isinstance(n, bytes) else n for n in
                 f["/Results/Mesh/MultiStep_1/ResultDescription/mechDisplacement/EntityNames"][()]]
        step = f["/Results/Mesh/MultiStep_1/Step_1/mechDisplacement"]
        for name in names:
            values = step[name]["Nodes"]
            values.create_dataset("Imag", data=values["Real"][()] * 3.0 - 2.0)
        for name in names:
            region_nodes = f["/Mesh/Regions/" + name + "/Nodes"][()]
            at = np.where(region_nodes == node)[0]
            if at.size:
                values = step[name]["Nodes"]
                result["mesh"] = [float(values["Real"][at[0], 0]), float(values["Imag"][at[0], 0])]
                break
    print(json.dumps(result))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_node_history.py SOURCE OUTDIR")
    main(sys.argv[1], sys.argv[2])
