"""Checks the grid information that GridInfoTest wrote, with xml.etree and
numpy against the gmsh mesh it was made from.

check_grid_info.py INFO.xml MESH.json GROUPS.json
MESH.json: {"nodes": [[x, y, z], ...], "cells": [[n1, ...], ...]} (nodes from 1);
GROUPS.json: {"nodes": {name: [numbers]}, "elements": {name: [numbers]}}.
Prints "ok" or raises.
"""
import json
import sys
import xml.etree.ElementTree as ET

import numpy as np


def main(info_file, mesh_file, groups_file):
    root = ET.parse(info_file).getroot()
    mesh = json.load(open(mesh_file))
    groups = json.load(open(groups_file))
    nodes = np.array(mesh["nodes"], dtype=float)
    cells = np.array(mesh["cells"], dtype=int)

    # The information tree writes single values as attributes, and a double
    # quote in a value as a single one.
    def tree_text(name):
        return name.replace('"', "'")

    info = root.find("header/domain")
    grid = info.find("grids/grid")
    assert grid.get("gridId") == "default"
    assert int(grid.get("dimensions")) == 2
    assert int(grid.get("elements")) == len(cells)
    assert int(grid.get("nodes")) == len(np.unique(cells))
    assert grid.find("finishInit/timer") is not None

    regions = info.findall("regions/region")
    assert [r.get("name") for r in regions] == ["plate"]
    plate = regions[0]
    assert plate.get("type") == "volume" and plate.get("isQuadratic") == "no"
    assert int(plate.get("elems")) == len(cells)
    assert int(plate.get("nodes")) == len(np.unique(cells))

    named = {n.get("name"): n for n in info.findall("namedNodes/nodes")}
    assert set(named) == {tree_text(k) for k in groups["nodes"]}, named.keys()
    for name, members in groups["nodes"].items():
        entry = named[tree_text(name)]
        assert int(entry.get("count")) == len(members)
        coord = entry.get("coord")
        if len(members) == 1:
            values = [float(v) for v in coord.strip("()").split(",")]
            assert np.allclose(values, nodes[members[0] - 1][:2], rtol=0, atol=1e-12), values
        else:
            assert coord is None
    named = {n.get("name"): int(n.get("count")) for n in info.findall("namedElements/elements")}
    assert named == {tree_text(k): len(v) for k, v in groups["elements"].items()}

    # The bulk dump: one line per node and per element, attributes in order.
    dump = root.find("dump")
    lines = list(dump.find("nodeList"))
    assert len(lines) == len(nodes)
    node_groups = {}
    for g, (name, members) in enumerate(groups["nodes"].items()):
        for m in members:
            node_groups.setdefault(m, []).append(name)
    for i, line in enumerate(lines, start=1):
        assert line.tag == "node" and int(line.get("id")) == i
        xyz = [float(line.get(a)) for a in "xyz"]
        assert np.allclose(xyz, nodes[i - 1], rtol=1e-5, atol=1e-6), (xyz, nodes[i - 1])
        names = node_groups.get(i, [])
        assert int(line.get("names")) == len(names)
        assert [line.get("name_%d" % k) for k in range(len(names))] == names
    elem_groups = {}
    for name, members in groups["elements"].items():
        for m in members:
            elem_groups.setdefault(m, []).append(name)
    region = dump.find("regionList/region")
    assert region.get("name") == "plate"
    elements = [e for e in region if e.tag == "element"]
    assert len(elements) == len(cells)
    for pos, line in enumerate(elements):
        assert int(line.get("id")) == pos + 1
        assert line.get("type") == "QUAD4"
        connect = [int(line.get("node_%d" % k)) for k in range(int(line.get("nodes")))]
        assert connect == list(cells[pos]), (connect, cells[pos])
        mid = nodes[cells[pos] - 1].mean(axis=0)
        assert abs(float(line.get("x")) - mid[0]) < 1e-5 and abs(float(line.get("y")) - mid[1]) < 1e-5
        assert float(line.get("z")) == 0.0
        names = elem_groups.get(pos + 1, [])
        assert int(line.get("name")) == len(names)
        assert [line.get("name_%d" % k) for k in range(len(names))] == names
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:4])
