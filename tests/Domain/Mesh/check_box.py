#!/usr/bin/python3
"""Checks the grid's answers on the gmsh box against numpy references.

    check_box.py FIXTURE.json ANSWERS.json

FIXTURE is tests/data/Mesh/box_tet4.json; ANSWERS is written by the C++ test
(GridBoxFixture): the nodes of each region and the elements of each node as
the grid gives them. Elements are numbered in fixture order, region after
region, as the test fills the grid. Exits non-zero at the first difference.
"""
import json
import sys

import numpy as np


def main():
    with open(sys.argv[1]) as f:
        fixture = json.load(f)
    with open(sys.argv[2]) as f:
        answers = json.load(f)

    # Region nodes: the distinct, ascending node numbers of each group.
    for region in fixture["regions"]:
        ref = np.unique(np.array(region["elems"], dtype=np.int64)).tolist()
        got = answers["nodesByRegion"][region["name"]]
        if got != ref:
            sys.exit(f"region {region['name']}: grid nodes {got} != numpy.unique {ref}")

    # Node-to-element index: the inverse of the connectivity, per node the
    # element numbers ascending (an element once per occurrence of the node).
    conn = [c for region in fixture["regions"] for c in region["elems"]]
    nodes = np.concatenate([np.array(c, dtype=np.int64) for c in conn])
    elems = np.repeat(np.arange(1, len(conn) + 1), [len(c) for c in conn])
    order = np.lexsort((elems, nodes))
    num_nodes = len(fixture["nodes"])
    counts = np.bincount(nodes, minlength=num_nodes + 1)
    starts = np.concatenate(([0], np.cumsum(counts)))
    sorted_elems = elems[order]
    got_map = answers["elemsOfNode"]
    if len(got_map) != num_nodes:
        sys.exit(f"index covers {len(got_map)} nodes, the mesh has {num_nodes}")
    for node in range(1, num_nodes + 1):
        ref = sorted_elems[starts[node]:starts[node + 1]].tolist()
        if got_map[node - 1] != ref:
            sys.exit(f"node {node}: grid elements {got_map[node - 1]} != inverse map {ref}")
    print(f"box: {len(fixture['regions'])} regions, {num_nodes} nodes, {len(conn)} elements agree")


if __name__ == "__main__":
    main()
