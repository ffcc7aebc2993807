#!/usr/bin/python3
"""The reads and writes of the HDF5 benchmark done with h5py and numpy: the
same datasets, types, shapes and storage (one whole-dataset chunk with
shuffle and deflate 1 from 65536 bytes on) as the simulation file holds.

usage: h5py_reference.py NX NY STEPS FILE

Prints one JSON line: {"write": s, "read": s, "mesh": s, "steps": s, "check": sum}.
"""
import json
import sys
import time

import h5py
import numpy as np


def dataset(group, name, data):
    if data.nbytes >= 65536:
        group.create_dataset(name, data=data, chunks=data.shape, shuffle=True,
                             compression="gzip", compression_opts=1)
    else:
        group.create_dataset(name, data=data)


def main(nx, ny, steps, path):
    # Inputs prepared outside the timing, as the C++ side has its grid.
    n, e = nx * ny, (nx - 1) * (ny - 1)
    i, j = np.meshgrid(np.arange(nx), np.arange(ny), indexing="xy")
    coords = np.zeros((n, 3))
    coords[:, 0] = i.ravel() * 0.001
    coords[:, 1] = j.ravel() * 0.001
    ei, ej = np.meshgrid(np.arange(nx - 1), np.arange(ny - 1), indexing="xy")
    first = (ej.ravel() * nx + ei.ravel() + 1).astype(np.uint32)
    conn = np.stack([first, first + 1, first + nx + 1, first + nx], axis=1).astype(np.uint32)
    types = np.full(e, 6, dtype=np.int32)
    nodes = np.arange(1, n + 1, dtype=np.uint32)
    elems = np.arange(1, e + 1, dtype=np.int32)
    k = np.arange(n, dtype=np.float64)
    values = [np.stack([k + s, k * 0.5 - s, -k + 2.0 * s], axis=1) for s in range(1, steps + 1)]

    t0 = time.perf_counter()
    with h5py.File(path, "w", libver=("v110", "v110"), locking=False) as f:
        mesh = f.create_group("Mesh")
        dataset(mesh.create_group("Nodes"), "Coordinates", coords)
        el = mesh.create_group("Elements")
        dataset(el, "Connectivity", conn)
        dataset(el, "Types", types)
        reg = mesh.create_group("Regions/plate")
        dataset(reg, "Nodes", nodes)
        dataset(reg, "Elements", elems)
        for s in range(1, steps + 1):
            g = f.create_group("Results/Mesh/MultiStep_1/Step_%d/u/plate/Nodes" % s)
            dataset(g, "Real", values[s - 1])
    t1 = time.perf_counter()
    total = 0.0
    with h5py.File(path, "r", locking=False) as f:
        c = f["Mesh/Nodes/Coordinates"][()]
        t = f["Mesh/Elements/Types"][()]
        cn = f["Mesh/Elements/Connectivity"][()]
        rn = f["Mesh/Regions/plate/Nodes"][()]
        re = f["Mesh/Regions/plate/Elements"][()]
        total += c[-1, 0] + t[-1] + cn[-1, -1] + rn[-1] + re[-1]
        tm = time.perf_counter()
        for s in range(1, steps + 1):
            v = f["Results/Mesh/MultiStep_1/Step_%d/u/plate/Nodes/Real" % s][()]
            total += v[-1, -1]
    t2 = time.perf_counter()
    print(json.dumps({"write": t1 - t0, "read": t2 - t1, "mesh": tm - t1, "steps": t2 - tm,
                      "check": float(total)}))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: h5py_reference.py NX NY STEPS FILE")
    main(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
