#!/usr/bin/python3
"""Builds small simulation files with h5py, independently of the C++ writer,
and expected.json with the exact values they hold.

usage: make_fixtures.py OUTDIR

Files written:
  quad4_mesh.vrt     2-D QUAD4 mesh: two regions, a node group, an element group
  quad4_results.vrt  the mesh with
                       MultiStep_1 static: nodal 2-DOF result and element 3-DOF
                       result on both regions over steps 1..3, history results
                       on the node group (nodes) and on the regions
                       MultiStep_2 harmonic: complex nodal result, two frequencies
  quad4_ext.vrt      the static step with its mesh results in external step
  quad4_ext_ms1_step<s>.vrt  files (s = 1, 2, 3)
  mixed.vrt          QUAD4, TRIA3 and LINE2 elements (zero-padded connectivity,
                     a boundary region of line elements)
  hexa.vrt           3-D: HEXA20, HEXA8 and a QUAD8 surface region
  large.vrt          a mesh and result large enough for compressed datasets
  expected.json      per file: mesh, results and values in entity order

In expected.json a mesh result's values for one entity list are flat, entity
after entity (d values each), in the order of the list's dataset in the file
(region Nodes / Elements, group Nodes / Elements); history values are rows,
one per step in StepNumbers order, per entity id.
"""
import json
import os
import sys

import h5py
import numpy as np

TYPE_NAMES = ["UNDEF", "POINT", "LINE2", "LINE3", "TRIA3", "TRIA6", "QUAD4", "QUAD8",
              "QUAD9", "TET4", "TET10", "HEXA8", "HEXA20", "HEXA27", "PYRA5", "PYRA13",
              "WEDGE6", "WEDGE15", "WEDGE18", "PYRA14", "POLYGON", "POLYHEDRON"]
CODE = {name: i for i, name in enumerate(TYPE_NAMES)}
NUM_NODES = dict(UNDEF=0, POINT=1, LINE2=2, LINE3=3, TRIA3=3, TRIA6=6, QUAD4=4, QUAD8=8,
                 QUAD9=9, TET4=4, TET10=10, HEXA8=8, HEXA20=20, HEXA27=27, PYRA5=5,
                 PYRA13=13, WEDGE6=6, WEDGE15=15, WEDGE18=18, PYRA14=14)
SHAPE_DIM = dict(POINT=0, LINE2=1, LINE3=1, TRIA3=2, TRIA6=2, QUAD4=2, QUAD8=2, QUAD9=2,
                 POLYGON=2, TET4=3, TET10=3, HEXA8=3, HEXA20=3, HEXA27=3, PYRA5=3, PYRA13=3,
                 WEDGE6=3, WEDGE15=3, WEDGE18=3, PYRA14=3, POLYHEDRON=3)
QUADRATIC = {"LINE3", "TRIA6", "QUAD8", "QUAD9", "TET10", "HEXA20", "HEXA27", "PYRA13",
             "WEDGE15", "WEDGE18", "PYRA14"}
# DefinedOn codes as written; entry-type codes.
DEFINED_ON = dict(NODE=1, EDGE=2, FACE=3, ELEMENT=4, SURF_ELEM=4, REGION=7,
                  REGION_AVERAGE=7, SURF_REGION=8, NODELIST=9, COIL=10, FREE=11)
ENTRY_TYPE = dict(NO_DIM=0, SCALAR=1, VECTOR=3, TENSOR=6, STRING=32)
ENTITY_GROUP = dict(NODE="Nodes", EDGE="Edges", FACE="Faces", ELEMENT="Elements",
                    SURF_ELEM="Elements", REGION="Regions", REGION_AVERAGE="Regions",
                    SURF_REGION="ElementGroup", NODELIST="NodeGroup", COIL="Coils",
                    FREE="Unknowns")
STR_ASCII = h5py.string_dtype("ascii")
LEVEL = 1  # the writer's default compression level


# ---------------------------------------------------------------------------
# Entry encodings
# ---------------------------------------------------------------------------

def attr_uint(obj, name, value):
    obj.attrs.create(name, np.array([value], dtype=np.uint32))


def attr_int(obj, name, value):
    obj.attrs.create(name, np.array([value], dtype=np.int32))


def attr_double(obj, name, value):
    obj.attrs.create(name, np.array([value], dtype=np.float64))


def attr_str(obj, name, text):
    obj.attrs.create(name, text.encode("ascii"), dtype=STR_ASCII)


def ds_num(group, name, data, dtype, level=LEVEL):
    """Fixed-shape numeric dataset: one whole-dataset chunk with shuffle and
    deflate from 65536 bytes of data on, contiguous below."""
    data = np.ascontiguousarray(data, dtype=dtype)
    if level >= 1 and data.nbytes >= 65536:
        return group.create_dataset(name, data=data, chunks=data.shape, shuffle=True,
                                    compression="gzip", compression_opts=level)
    return group.create_dataset(name, data=data)


def ds_strings(group, name, texts):
    data = np.array([t.encode("ascii") for t in texts], dtype=object)
    return group.create_dataset(name, shape=(len(texts),), dtype=STR_ASCII, data=data)


def ds_string(group, name, text):
    return ds_strings(group, name, [text])


def ds_ext1d(group, name, values, dtype):
    chunk = 256 if dtype == np.uint32 else 128
    ds = group.create_dataset(name, shape=(0,), maxshape=(None,), chunks=(chunk,), dtype=dtype)
    if len(values):
        ds.resize((len(values),))
        ds[:] = np.asarray(values, dtype=dtype)
    return ds


def ds_grow2d(group, name, rows):
    rows = np.asarray(rows, dtype=np.float64)
    cols = rows.shape[1]
    chunk_rows = max(1, 1024 // (8 * cols))
    ds = group.create_dataset(name, shape=(0, cols), maxshape=(None, cols),
                              chunks=(chunk_rows, cols), dtype=np.float64)
    ds.resize(rows.shape)
    ds[:] = rows
    return ds


def new_file(path):
    return h5py.File(path, "w", libver=("v110", "v110"), track_order=False)


# ---------------------------------------------------------------------------
# Mesh
# ---------------------------------------------------------------------------

class Mesh:
    def __init__(self, dim, coords, elems, regions, node_groups, elem_groups):
        self.dim = dim
        self.coords = np.asarray(coords, dtype=np.float64)  # N x 3
        self.elems = elems  # list of (type name, [nodes])
        self.regions = regions  # name -> element numbers
        self.node_groups = node_groups  # name -> node numbers
        self.elem_groups = elem_groups  # name -> element numbers

    def elem_nodes(self, numbers):
        return sorted({n for e in numbers for n in self.elems[e - 1][1]})

    def region_nodes(self, name):
        return self.elem_nodes(self.regions[name])

    def region_dim(self, name):
        dims = {SHAPE_DIM[self.elems[e - 1][0]] for e in self.regions[name]}
        if max(dims) == self.dim:
            return self.dim
        return 2 if self.dim == 3 else 1

    def list_entities(self, name, on_nodes):
        """Entity numbers of a list in the order of its dataset."""
        if name in self.regions:
            return self.region_nodes(name) if on_nodes else list(self.regions[name])
        if name in self.node_groups:
            return list(self.node_groups[name])
        return self.elem_nodes(self.elem_groups[name]) if on_nodes else list(self.elem_groups[name])

    def to_json(self):
        return {
            "dim": self.dim,
            "coordinates": self.coords.tolist(),
            "types": [CODE[t] for t, _ in self.elems],
            "connectivity": [nodes for _, nodes in self.elems],
            "regions": {r: {"elements": list(e), "nodes": self.region_nodes(r),
                            "dimension": self.region_dim(r)} for r, e in self.regions.items()},
            "nodeGroups": {g: list(n) for g, n in self.node_groups.items()},
            "elemGroups": {g: {"elements": list(e), "nodes": self.elem_nodes(e)}
                           for g, e in self.elem_groups.items()},
        }


def write_mesh(f, mesh):
    m = f.create_group("Mesh")
    attr_uint(m, "Dimension", mesh.dim)
    nodes = m.create_group("Nodes")
    attr_uint(nodes, "NumNodes", len(mesh.coords))
    ds_num(nodes, "Coordinates", mesh.coords, np.float64)

    el = m.create_group("Elements")
    num_e = len(mesh.elems)
    width = max(len(n) for _, n in mesh.elems)
    conn = np.zeros((num_e, width), dtype=np.uint32)
    for i, (_, n) in enumerate(mesh.elems):
        conn[i, :len(n)] = n
    types = np.array([CODE[t] for t, _ in mesh.elems], dtype=np.int32)
    ds_num(el, "Connectivity", conn, np.uint32)
    ds_num(el, "Types", types, np.int32)
    attr_uint(el, "NumElems", num_e)
    attr_int(el, "QuadraticElems", int(any(t in QUADRATIC for t, _ in mesh.elems)))
    for d in (1, 2, 3):
        attr_uint(el, "Num%dDElems" % d, sum(1 for t, _ in mesh.elems if SHAPE_DIM.get(t) == d))
    for name in TYPE_NAMES:
        attr_uint(el, "Num_" + name, sum(1 for t, _ in mesh.elems if t == name))

    regions = m.create_group("Regions")
    for name, numbers in mesh.regions.items():
        g = regions.create_group(name)
        attr_uint(g, "Dimension", mesh.region_dim(name))
        ds_num(g, "Nodes", mesh.region_nodes(name), np.uint32)
        ds_num(g, "Elements", numbers, np.int32)

    groups = m.create_group("Groups")
    for name, numbers in mesh.node_groups.items():
        g = groups.create_group(name)
        attr_int(g, "Dimension", 0)
        ds_num(g, "Nodes", numbers, np.uint32)
    for name, numbers in mesh.elem_groups.items():
        g = groups.create_group(name)
        attr_uint(g, "Dimension", SHAPE_DIM[mesh.elems[numbers[0] - 1][0]])
        ds_num(g, "Elements", numbers, np.uint32)
        ds_num(g, "Nodes", mesh.elem_nodes(numbers), np.uint32)


def write_file_info(f, content):
    info = f.require_group("FileInfo")
    ds_string(info, "Version", "0.9")
    ds_string(info, "Date", "2026-Dec-20 00:33:04")
    ds_string(info, "Creator", "Dorvane 26.09, fixtures")
    ds_num(info, "Content", sorted(set(content)), np.int32)


def quad4_mesh():
    """3 x 2 unit squares; nodes row by row from the lower left corner."""
    coords = [(x * 0.5, y * 0.25, 0.0) for y in range(3) for x in range(4)]
    elems = []
    for j in range(2):
        for i in range(3):
            n0 = j * 4 + i + 1
            elems.append(("QUAD4", [n0, n0 + 1, n0 + 5, n0 + 4]))
    return Mesh(2, coords, elems,
                regions={"solid": [1, 2, 4, 5], "air": [3, 6]},
                node_groups={"corners": [1, 4, 12, 9]},
                elem_groups={"topRow": [4, 5, 6]})


def mixed_mesh():
    coords = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, 1, 0), (1, 1, 0), (2, 1, 0)]
    elems = [("QUAD4", [1, 2, 5, 4]), ("TRIA3", [2, 3, 6]), ("TRIA3", [2, 6, 5]),
             ("LINE2", [1, 2]), ("LINE2", [2, 3])]
    return Mesh(2, coords, elems, regions={"quads": [1], "tris": [2, 3], "bottom": [4, 5]},
                node_groups={"origin": [1]}, elem_groups={})


def hexa_mesh():
    """A HEXA20 and a HEXA8 cube side by side, a QUAD8 face as surface region."""
    corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1),
               (0, 1, 1)]
    edges = [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4), (0, 4), (1, 5),
             (2, 6), (3, 7)]
    coords = [tuple(float(c) for c in p) for p in corners]
    coords += [tuple((a + b) / 2.0 for a, b in zip(corners[i], corners[j])) for i, j in edges]
    coords += [(2.0, 0.0, 0.0), (2.0, 1.0, 0.0), (2.0, 0.0, 1.0), (2.0, 1.0, 1.0)]
    hexa20 = list(range(1, 21))
    hexa8 = [2, 21, 22, 3, 6, 23, 24, 7]
    quad8 = [1, 4, 8, 5, 9 + 3, 9 + 11, 9 + 7, 9 + 8]
    elems = [("HEXA20", hexa20), ("HEXA8", hexa8), ("QUAD8", quad8)]
    return Mesh(3, coords, elems, regions={"hexes": [1, 2], "face": [3]},
                node_groups={"tip": [24]}, elem_groups={"quadratic": [1]})


def quad_grid(nx, ny, region):
    """nx x ny QUAD4 on the unit square, all in one region."""
    coords = [(x / nx, y / ny, 0.0) for y in range(ny + 1) for x in range(nx + 1)]
    elems = []
    for j in range(ny):
        for i in range(nx):
            n0 = j * (nx + 1) + i + 1
            elems.append(("QUAD4", [n0, n0 + 1, n0 + nx + 2, n0 + nx + 1]))
    return Mesh(2, coords, elems, regions={region: list(range(1, nx * ny + 1))},
                node_groups={}, elem_groups={})


def large_mesh(nx=60, ny=50):
    return quad_grid(nx, ny, "all")


# ---------------------------------------------------------------------------
# Results
# ---------------------------------------------------------------------------

class MeshResult:
    """A mesh result of one sequence step: values[step][list] = (real, imag)
    arrays of shape entities x d."""

    def __init__(self, name, dofs, unit, entry, defined_on, lists, steps, values):
        self.name, self.dofs, self.unit = name, dofs, unit
        self.entry, self.defined_on, self.lists = entry, defined_on, lists
        self.steps = steps  # [(number, value)]
        self.values = values


class HistoryResult:
    """rows[id] = (real, imag) arrays of shape steps x d."""

    def __init__(self, name, dofs, unit, entry, defined_on, lists, steps, rows):
        self.name, self.dofs, self.unit = name, dofs, unit
        self.entry, self.defined_on, self.lists = entry, defined_on, lists
        self.steps = steps
        self.rows = rows


def value_block(count, d, step, salt, scale=1.0):
    """Distinct, non-round values for every entity, dof and step."""
    e = np.arange(count, dtype=np.float64)[:, None]
    j = np.arange(d, dtype=np.float64)[None, :]
    return scale * (np.sin(1.0 + e * 0.7 + j * 0.3 + step * 1.1 + salt) * 10.0 + e * 0.001)


def write_description(group, res):
    g = group.create_group(res.name)
    ds_num(g, "DefinedOn", [DEFINED_ON[res.defined_on]], np.uint32)
    ds_strings(g, "EntityNames", res.lists)
    ds_num(g, "NumDOFs", [len(res.dofs)], np.uint32)
    ds_strings(g, "DOFNames", res.dofs)
    ds_num(g, "EntryType", [ENTRY_TYPE[res.entry]], np.uint32)
    ds_string(g, "Unit", res.unit)
    ds_ext1d(g, "StepNumbers", [s for s, _ in res.steps], np.uint32)
    ds_ext1d(g, "StepValues", [v for _, v in res.steps], np.float64)


def write_result_values(step_root, res, step):
    kind = "Nodes" if res.defined_on == "NODE" else "Elements"
    for lst in res.lists:
        real, imag = res.values[step][lst]
        g = step_root.require_group(res.name).require_group(lst).create_group(kind)
        ds_num(g, "Real", real, np.float64)
        if imag is not None:
            ds_num(g, "Imag", imag, np.float64)


def write_multistep(f, base, n, analysis, mesh_results, history_results, external=False,
                    outdir=None):
    """One sequence step; LastStepNum/Value of the step that got the last result."""
    all_steps = sorted({s for r in mesh_results + history_results for s in r.steps})
    last = all_steps[-1] if all_steps else (0, 0.0)
    results = f.require_group("Results")
    if mesh_results:
        rm = results.require_group("Mesh")
        attr_int(rm, "ExternalFiles", 1 if external else 0)
        ms = rm.create_group("MultiStep_%d" % n)
        attr_str(ms, "AnalysisType", analysis)
        attr_uint(ms, "LastStepNum", last[0])
        attr_double(ms, "LastStepValue", last[1])
        desc = ms.create_group("ResultDescription")
        for r in sorted(mesh_results, key=lambda r: r.name):
            write_description(desc, r)
        steps = sorted({s for r in mesh_results for s in r.steps})
        for num, val in steps:
            sg = ms.create_group("Step_%d" % num)
            attr_double(sg, "StepValue", val)
            if external:
                ext_name = "%s_ms%d_step%d.vrt" % (base, n, num)
                attr_str(sg, "ExtHDF5FileName", ext_name)
                with new_file(os.path.join(outdir, ext_name)) as ext:
                    attr_str(ext, "MasterHDF5FileName", base + ".vrt")
                    attr_str(ext, "MasterGroup", "/Results/Mesh/MultiStep_%d/Step_%d" % (n, num))
                    for r in mesh_results:
                        if (num, val) in r.steps:
                            write_result_values(ext, r, num)
            else:
                for r in mesh_results:
                    if (num, val) in r.steps:
                        write_result_values(sg, r, num)
    if history_results:
        rh = results.require_group("History")
        ms = rh.create_group("MultiStep_%d" % n)
        attr_str(ms, "AnalysisType", analysis)
        attr_uint(ms, "LastStepNum", last[0])
        attr_double(ms, "LastStepValue", last[1])
        desc = ms.create_group("ResultDescription")
        for r in sorted(history_results, key=lambda r: r.name):
            write_description(desc, r)
            eg = ms.require_group(r.name).require_group(ENTITY_GROUP[r.defined_on])
            for ent_id, (real, imag) in r.rows.items():
                g = eg.create_group(str(ent_id))
                ds_grow2d(g, "Real", real)
                if imag is not None:
                    ds_grow2d(g, "Imag", imag)


def static_results(mesh):
    steps = [(1, 0.001), (2, 0.002), (3, 0.003)]
    lists = ["solid", "air"]
    disp = MeshResult("mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE", lists, steps, {
        s: {l: (value_block(len(mesh.list_entities(l, True)), 2, s, k), None)
            for k, l in enumerate(lists)} for s, _ in steps})
    stress = MeshResult("mechStress", ["xx", "yy", "xy"], "N/m^2", "TENSOR", "ELEMENT", lists,
                        steps, {s: {l: (value_block(len(mesh.list_entities(l, False)), 3, s,
                                                    5 + k, 1e5), None)
                                    for k, l in enumerate(lists)} for s, _ in steps})
    return steps, [disp, stress]


def history_results(mesh, steps):
    corners = mesh.node_groups["corners"]
    hist_disp = HistoryResult(
        "mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE", ["corners"], steps,
        {n: (np.array([value_block(1, 2, s, 20 + n)[0] for s, _ in steps]), None)
         for n in corners})
    energy = HistoryResult(
        "mechEnergy", ["energy"], "Ws", "SCALAR", "REGION", ["solid", "air"], steps,
        {r: (np.array([value_block(1, 1, s, 40 + k)[0] for s, _ in steps]), None)
         for k, r in enumerate(["solid", "air"])})
    return [hist_disp, energy]


def harmonic_results(mesh):
    steps = [(1, 100.0), (2, 250.0)]
    count = len(mesh.list_entities("solid", True))
    res = MeshResult("mechDisplacement", ["x", "y"], "m", "VECTOR", "NODE", ["solid"], steps, {
        s: {"solid": (value_block(count, 2, s, 60), value_block(count, 2, s, 61, 0.5))}
        for s, _ in steps})
    return res


# ---------------------------------------------------------------------------
# expected.json
# ---------------------------------------------------------------------------

def flat(a):
    return None if a is None else np.asarray(a, dtype=np.float64).ravel().tolist()


def result_json(res, mesh, history):
    out = {"dofNames": res.dofs, "unit": res.unit, "entryType": ENTRY_TYPE[res.entry],
           "definedOn": DEFINED_ON[res.defined_on], "definedOnName": res.defined_on,
           "entityNames": res.lists,
           "stepNumbers": [s for s, _ in res.steps], "stepValues": [v for _, v in res.steps]}
    if history:
        out["entityGroup"] = ENTITY_GROUP[res.defined_on]
        out["values"] = {str(i): {"real": np.asarray(r).tolist(),
                                  "imag": None if im is None else np.asarray(im).tolist()}
                         for i, (r, im) in res.rows.items()}
    else:
        on_nodes = res.defined_on == "NODE"
        out["entities"] = {l: mesh.list_entities(l, on_nodes) for l in res.lists}
        out["values"] = {str(s): {l: {"real": flat(r), "imag": flat(im)}
                                  for l, (r, im) in per.items()}
                         for s, per in res.values.items()}
    return out


def multistep_json(analysis, mesh_results, hist_results, mesh):
    all_steps = sorted({s for r in mesh_results + hist_results for s in r.steps})
    return {"analysis": analysis, "lastStepNum": all_steps[-1][0],
            "lastStepValue": all_steps[-1][1],
            "mesh": {r.name: result_json(r, mesh, False) for r in mesh_results},
            "history": {r.name: result_json(r, mesh, True) for r in hist_results}}


# ---------------------------------------------------------------------------

def write_mesh_file(outdir, name, mesh, expected):
    """A file of the mesh alone, with empty user data and results."""
    with new_file(os.path.join(outdir, name)) as f:
        write_mesh(f, mesh)
        f.create_group("UserData")
        f.create_group("Results")
        write_file_info(f, [1])
    expected[name] = {"mesh": mesh.to_json(), "multiSteps": {}}


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    expected = {}
    mesh = quad4_mesh()

    write_mesh_file(outdir, "quad4_mesh.vrt", mesh, expected)

    # The same mesh without named element groups.
    plain = quad4_mesh()
    plain.elem_groups = {}
    write_mesh_file(outdir, "quad4_plain.vrt", plain, expected)

    steps, static = static_results(mesh)
    hist = history_results(mesh, steps)
    harmonic = harmonic_results(mesh)
    with new_file(os.path.join(outdir, "quad4_results.vrt")) as f:
        write_mesh(f, mesh)
        ud = f.create_group("UserData")
        ds_string(ud, "ParameterFile", "<simulation/>")
        write_multistep(f, "quad4_results", 1, "static", static, hist)
        write_multistep(f, "quad4_results", 2, "harmonic", [harmonic], [])
        write_file_info(f, [1, 2, 3])
    expected["quad4_results.vrt"] = {
        "mesh": mesh.to_json(),
        "userData": {"ParameterFile": "<simulation/>"},
        "multiSteps": {"1": multistep_json("static", static, hist, mesh),
                       "2": multistep_json("harmonic", [harmonic], [], mesh)}}

    with new_file(os.path.join(outdir, "quad4_ext.vrt")) as f:
        write_mesh(f, mesh)
        f.create_group("UserData")
        write_multistep(f, "quad4_ext", 1, "static", static, [], external=True, outdir=outdir)
        write_file_info(f, [1, 2])
    expected["quad4_ext.vrt"] = {
        "mesh": mesh.to_json(), "externalFiles": True,
        "stepFiles": ["quad4_ext_ms1_step%d.vrt" % s for s, _ in steps],
        "multiSteps": {"1": multistep_json("static", static, [], mesh)}}

    mixed = mixed_mesh()
    write_mesh_file(outdir, "mixed.vrt", mixed, expected)

    hexa = hexa_mesh()
    write_mesh_file(outdir, "hexa.vrt", hexa, expected)

    large = large_mesh()
    count = len(large.coords)
    big = MeshResult("mechDisplacement", ["x", "y", "z"], "m", "VECTOR", "NODE", ["all"],
                     [(1, 1.0)], {1: {"all": (value_block(count, 3, 1, 80), None)}})
    with new_file(os.path.join(outdir, "large.vrt")) as f:
        write_mesh(f, large)
        f.create_group("UserData")
        write_multistep(f, "large", 1, "static", [big], [])
        write_file_info(f, [1, 2])
    expected["large.vrt"] = {"mesh": large.to_json(),
                             "multiSteps": {"1": multistep_json("static", [big], [], large)}}

    with open(os.path.join(outdir, "expected.json"), "w") as out:
        json.dump(expected, out)
    return expected


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_fixtures.py OUTDIR")
    build(sys.argv[1])
