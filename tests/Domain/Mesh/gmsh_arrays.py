"""Meshes of the gmsh Python interface as numpy arrays, nodes numbered from 1
in the order of their gmsh tags. Shared by the reference scripts of the mesh
tests and by bench/MeshSearch."""
import gmsh
import numpy as np


def start(name):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add(name)


def set_size(size):
    gmsh.option.setNumber("Mesh.MeshSizeMin", size)
    gmsh.option.setNumber("Mesh.MeshSizeMax", size)


def nodes_and_numbers():
    """Coordinates (n x 3) in tag order, and per gmsh node tag its number."""
    tags, coords, _ = gmsh.model.mesh.getNodes()
    order = np.argsort(tags)
    numbers = np.zeros(int(tags.max()) + 1, dtype=np.int64)
    numbers[tags[order].astype(np.int64)] = np.arange(1, len(tags) + 1)
    return coords.reshape(-1, 3)[order], numbers


def elements(numbers, dim, gmsh_type, nodes_per_elem, tag=-1):
    """Connectivity (m x nodes_per_elem, node numbers) of one gmsh element type."""
    types, _, conn = gmsh.model.mesh.getElements(dim, tag)
    raw = np.asarray(conn[list(types).index(gmsh_type)], dtype=np.int64)
    return numbers[raw].reshape(-1, nodes_per_elem)


def unit_box_tets(size):
    """The unit cube in linear tetrahedra of the given size: nodes, tets."""
    start("box")
    gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
    gmsh.model.occ.synchronize()
    set_size(size)
    gmsh.model.mesh.generate(3)
    nodes, numbers = nodes_and_numbers()
    tets = elements(numbers, 3, 4, 4)
    gmsh.finalize()
    return nodes, tets
