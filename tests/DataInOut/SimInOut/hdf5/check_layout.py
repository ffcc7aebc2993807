#!/usr/bin/python3
"""Checks that an HDF5 simulation file (and its external step files) has the
file layout: every path, type, shape, attribute, chunking and compression rule.

usage: check_layout.py [--level N] FILE

--level: the compression level the writer used (default 1); with 0 no dataset
may be chunked.
Exits 0 when the file conforms; otherwise prints the first violation,
"LAYOUT VIOLATION: <file>: <path>: <what>", and exits 1.
"""
import argparse
import os
import re
import sys

import h5py
import numpy as np

TYPE_NAMES = ["UNDEF", "POINT", "LINE2", "LINE3", "TRIA3", "TRIA6", "QUAD4", "QUAD8",
              "QUAD9", "TET4", "TET10", "HEXA8", "HEXA20", "HEXA27", "PYRA5", "PYRA13",
              "WEDGE6", "WEDGE15", "WEDGE18", "PYRA14", "POLYGON", "POLYHEDRON"]
NUM_NODES = dict(UNDEF=0, POINT=1, LINE2=2, LINE3=3, TRIA3=3, TRIA6=6, QUAD4=4, QUAD8=8,
                 QUAD9=9, TET4=4, TET10=10, HEXA8=8, HEXA20=20, HEXA27=27, PYRA5=5,
                 PYRA13=13, WEDGE6=6, WEDGE15=15, WEDGE18=18, PYRA14=14)  # polytopes vary
SHAPE_DIM = dict(POINT=0, LINE2=1, LINE3=1, TRIA3=2, TRIA6=2, QUAD4=2, QUAD8=2, QUAD9=2,
                 POLYGON=2, TET4=3, TET10=3, HEXA8=3, HEXA20=3, HEXA27=3, PYRA5=3, PYRA13=3,
                 WEDGE6=3, WEDGE15=3, WEDGE18=3, PYRA14=3, POLYHEDRON=3)
QUADRATIC = {"LINE3", "TRIA6", "QUAD8", "QUAD9", "TET10", "HEXA20", "HEXA27", "PYRA13",
             "WEDGE15", "WEDGE18", "PYRA14"}
DEFINED_ON_CODES = {1, 2, 3, 4, 7, 8, 9, 10, 11}
ENTRY_TYPE_CODES = {0, 1, 3, 6, 32}
ENTITY_GROUP = {1: "Nodes", 2: "Edges", 3: "Faces", 4: "Elements", 7: "Regions",
                8: "ElementGroup", 9: "NodeGroup", 10: "Coils", 11: "Unknowns"}
ANALYSIS_TYPES = {"undefined", "static", "transient", "harmonic", "multiharmonic",
                  "eigenFrequency", "inverseSource", "multiSequence", "buckling",
                  "eigenValue", "harmonic25d"}
DESCRIPTION_ENTRIES = {"DefinedOn", "EntityNames", "NumDOFs", "DOFNames", "EntryType", "Unit",
                       "StepNumbers", "StepValues"}
DATE = re.compile(r"^\d{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{2} "
                  r"\d{2}:\d{2}:\d{2}$")
NUMBER = r"(0|[1-9][0-9]*)"
FILTER_DEFLATE, FILTER_SHUFFLE = 1, 2


class Violation(Exception):
    pass


class Checker:
    def __init__(self, path, level):
        self.path = path
        self.level = level
        self.current = path  # the file being checked (main or step file)

    def fail(self, where, what):
        raise Violation("%s: %s: %s" % (self.current, where, what))

    def expect(self, cond, where, what):
        if not cond:
            self.fail(where, what)

    # -- entry kinds --------------------------------------------------------

    def superblock(self, path):
        with open(path, "rb") as f:
            head = f.read(9)
        self.expect(head[:8] == b"\x89HDF\r\n\x1a\n", "/", "no HDF5 signature at the start")
        # Superblock version 3 is what the 1.10 format bounds give.
        self.expect(head[8] == 3, "/", "superblock version %d, not 3 (1.10 format bounds)"
                    % head[8])

    def members(self, group, allowed, required=(), where=None):
        where = where or group.name
        names = set(group.keys())
        extra = names - set(allowed)
        self.expect(not extra, where, "unexpected entries %s" % sorted(extra))
        missing = set(required) - names
        self.expect(not missing, where, "missing entries %s" % sorted(missing))

    def group(self, parent, name):
        where = parent.name.rstrip("/") + "/" + name
        self.expect(name in parent, where, "missing group")
        self.expect(isinstance(parent.get(name), h5py.Group), where, "not a group")
        return parent[name]

    def attr(self, obj, name, dtype):
        where = "%s@%s" % (obj.name, name)
        self.expect(name in obj.attrs, where, "missing attribute")
        aid = obj.attrs.get_id(name)
        self.expect(aid.dtype == np.dtype(dtype), where,
                    "attribute type %s, not %s" % (aid.dtype, np.dtype(dtype)))
        self.expect(aid.shape == (1,), where,
                    "attribute shape %s, not one element in one dimension" % (aid.shape,))
        return obj.attrs[name][0].item()

    def uint_attr(self, obj, name):
        return self.attr(obj, name, np.uint32)

    def int_attr(self, obj, name):
        return self.attr(obj, name, np.int32)

    def double_attr(self, obj, name):
        return self.attr(obj, name, np.float64)

    def str_attr(self, obj, name):
        where = "%s@%s" % (obj.name, name)
        self.expect(name in obj.attrs, where, "missing attribute")
        aid = obj.attrs.get_id(name)
        tid = aid.get_type()
        self.expect(tid.get_class() == h5py.h5t.STRING and tid.is_variable_str(), where,
                    "not a variable-length string attribute")
        self.expect(tid.get_cset() == h5py.h5t.CSET_ASCII, where, "string not ASCII")
        self.expect(tid.get_strpad() == h5py.h5t.STR_NULLTERM, where,
                    "string not null-terminated")
        self.expect(aid.shape == (), where, "string attribute not scalar")
        value = obj.attrs[name]
        return value.decode("ascii") if isinstance(value, bytes) else value

    def dataset(self, parent, name):
        where = parent.name.rstrip("/") + "/" + name
        self.expect(name in parent, where, "missing dataset")
        ds = parent.get(name)
        self.expect(isinstance(ds, h5py.Dataset), where, "not a dataset")
        return ds

    def filters(self, ds):
        plist = ds.id.get_create_plist()
        return [plist.get_filter(i) for i in range(plist.get_nfilters())]

    def numeric(self, parent, name, dtype, ndim):
        """Numeric dataset: native type, fixed shape, stored by the size rule."""
        ds = self.dataset(parent, name)
        where = ds.name
        self.expect(ds.dtype == np.dtype(dtype), where,
                    "type %s, not %s" % (ds.dtype, np.dtype(dtype)))
        self.expect(ds.ndim == ndim, where, "rank %d, not %d" % (ds.ndim, ndim))
        self.expect(ds.maxshape == ds.shape, where, "extendible, not fixed")
        nbytes = ds.size * ds.dtype.itemsize
        filters = self.filters(ds)
        if nbytes < 65536 or self.level < 1:
            self.expect(ds.chunks is None, where,
                        "chunked although %d bytes%s" % (nbytes, " (level 0)" if nbytes >= 65536 else
                                                         " is below 65536"))
            self.expect(not filters, where, "filters on a contiguous dataset")
        else:
            self.expect(ds.chunks == ds.shape, where,
                        "chunks %s, not one chunk of the whole dataset %s" % (ds.chunks, ds.shape))
            ids = [f[0] for f in filters]
            self.expect(ids == [FILTER_SHUFFLE, FILTER_DEFLATE], where,
                        "filters %s, not shuffle then deflate" % ids)
            self.expect(tuple(filters[1][2]) == (self.level,), where,
                        "deflate level %s, not %d" % (filters[1][2], self.level))
        return ds[()]

    def strings(self, parent, name):
        ds = self.dataset(parent, name)
        where = ds.name
        tid = ds.id.get_type()
        self.expect(tid.get_class() == h5py.h5t.STRING and tid.is_variable_str(), where,
                    "not variable-length strings")
        self.expect(tid.get_cset() == h5py.h5t.CSET_ASCII, where, "strings not ASCII")
        self.expect(ds.ndim == 1, where, "string array of rank %d" % ds.ndim)
        self.expect(ds.chunks is None and not self.filters(ds), where,
                    "string array not contiguous")
        return [v.decode("ascii") if isinstance(v, bytes) else v for v in ds[()]]

    def string(self, parent, name):
        values = self.strings(parent, name)
        self.expect(len(values) == 1, parent.name + "/" + name,
                    "%d strings, not a single string" % len(values))
        return values[0]

    def extendible_1d(self, parent, name, dtype, chunk):
        ds = self.dataset(parent, name)
        where = ds.name
        self.expect(ds.dtype == np.dtype(dtype), where, "type %s, not %s" % (ds.dtype, dtype))
        self.expect(ds.ndim == 1 and ds.maxshape == (None,), where, "not unlimited 1-D")
        self.expect(ds.chunks == (chunk,), where, "chunks %s, not (%d,)" % (ds.chunks, chunk))
        self.expect(not self.filters(ds), where, "filters on an extendible dataset")
        return ds[()]

    def growing_2d(self, parent, name, cols):
        ds = self.dataset(parent, name)
        where = ds.name
        self.expect(ds.dtype == np.float64, where, "type %s, not float64" % ds.dtype)
        self.expect(ds.ndim == 2 and ds.maxshape == (None, cols), where,
                    "max shape %s, not (unlimited, %d)" % (ds.maxshape, cols))
        rows = max(1, 1024 // (8 * cols))
        self.expect(ds.chunks == (rows, cols), where,
                    "chunks %s, not (%d, %d)" % (ds.chunks, rows, cols))
        self.expect(not self.filters(ds), where, "filters on a growing dataset")
        return ds[()]

    # -- mesh ---------------------------------------------------------------

    def check_mesh(self, f):
        mesh = self.group(f, "Mesh")
        self.members(mesh, {"Nodes", "Elements", "Regions", "Groups"},
                     {"Nodes", "Elements", "Regions", "Groups"})
        dim = self.uint_attr(mesh, "Dimension")
        self.expect(dim in (1, 2, 3), "/Mesh@Dimension", "dimension %d" % dim)

        nodes = self.group(mesh, "Nodes")
        self.members(nodes, {"Coordinates"}, {"Coordinates"})
        coords = self.numeric(nodes, "Coordinates", np.float64, 2)
        self.expect(coords.shape[1] == 3, "/Mesh/Nodes/Coordinates",
                    "%d components per node, not 3" % coords.shape[1])
        num_nodes = coords.shape[0]
        self.expect(self.uint_attr(nodes, "NumNodes") == num_nodes, "/Mesh/Nodes@NumNodes",
                    "does not match the %d coordinate rows" % num_nodes)

        el = self.group(mesh, "Elements")
        self.members(el, {"Types", "Connectivity"}, {"Types", "Connectivity"})
        types = self.numeric(el, "Types", np.int32, 1)
        conn = self.numeric(el, "Connectivity", np.uint32, 2)
        num_elems = len(types)
        self.expect(self.uint_attr(el, "NumElems") == num_elems, "/Mesh/Elements@NumElems",
                    "does not match the %d types" % num_elems)
        self.expect(conn.shape[0] == num_elems, "/Mesh/Elements/Connectivity",
                    "%d rows for %d elements" % (conn.shape[0], num_elems))
        bad = [int(t) for t in types if not 0 <= t < len(TYPE_NAMES)]
        self.expect(not bad, "/Mesh/Elements/Types", "unknown type codes %s" % bad[:5])
        names = [TYPE_NAMES[t] for t in types]
        widths = []
        for i, (name, row) in enumerate(zip(names, conn)):
            k = NUM_NODES.get(name, int(np.count_nonzero(row)))
            widths.append(k)
            where = "/Mesh/Elements/Connectivity[%d]" % i
            self.expect(k <= conn.shape[1], where, "%s needs %d nodes, row has %d"
                        % (name, k, conn.shape[1]))
            self.expect(np.all((row[:k] >= 1) & (row[:k] <= num_nodes)), where,
                        "node numbers %s outside 1..%d" % (row[:k].tolist(), num_nodes))
            self.expect(np.all(row[k:] == 0), where, "row not ended by zeros: %s" % row.tolist())
        if num_elems:
            self.expect(conn.shape[1] == max(widths), "/Mesh/Elements/Connectivity",
                        "width %d, not the largest node count %d" % (conn.shape[1], max(widths)))

        expected_attrs = {"NumElems", "QuadraticElems", "Num1DElems", "Num2DElems",
                          "Num3DElems"} | {"Num_" + n for n in TYPE_NAMES}
        present = set(el.attrs.keys())
        self.expect(present == expected_attrs, "/Mesh/Elements",
                    "attributes missing %s, unexpected %s"
                    % (sorted(expected_attrs - present), sorted(present - expected_attrs)))
        for n in TYPE_NAMES:
            self.expect(self.uint_attr(el, "Num_" + n) == names.count(n),
                        "/Mesh/Elements@Num_" + n, "does not count the %s elements" % n)
        for d in (1, 2, 3):
            count = sum(1 for n in names if SHAPE_DIM.get(n) == d)
            self.expect(self.uint_attr(el, "Num%dDElems" % d) == count,
                        "/Mesh/Elements@Num%dDElems" % d, "should be %d" % count)
        quad = int(any(n in QUADRATIC for n in names))
        self.expect(self.int_attr(el, "QuadraticElems") == quad, "/Mesh/Elements@QuadraticElems",
                    "should be %d" % quad)

        def elem_nodes(numbers):
            return sorted({int(n) for e in numbers for n in conn[e - 1][:widths[e - 1]]})

        def check_numbers(values, top, where, what):
            self.expect(np.all((values >= 1) & (values <= top)), where,
                        "%s numbers outside 1..%d" % (what, top))

        self.lists = {}  # entity list name -> (node numbers, element numbers)
        regions = self.group(mesh, "Regions")
        for name in regions:
            g = self.group(regions, name)
            where = g.name
            self.members(g, {"Nodes", "Elements"}, {"Nodes", "Elements"})
            elems = self.numeric(g, "Elements", np.int32, 1)
            check_numbers(elems, num_elems, where + "/Elements", "element")
            rnodes = self.numeric(g, "Nodes", np.uint32, 1)
            self.expect(rnodes.tolist() == elem_nodes(elems), where + "/Nodes",
                        "not the ascending nodes of the region's elements")
            dims = {SHAPE_DIM.get(names[e - 1], -1) for e in elems}
            want = dim if (not dims or max(dims) == dim) else (2 if dim == 3 else 1)
            self.expect(self.uint_attr(g, "Dimension") == want, where + "@Dimension",
                        "should be %d" % want)
            self.lists[name] = (rnodes.tolist(), elems.tolist())

        owner = {}
        for name, (_, elems) in self.lists.items():
            for e in elems:
                self.expect(e not in owner, "/Mesh/Regions/" + name + "/Elements",
                            "element %d also belongs to region '%s'" % (e, owner.get(e)))
                owner[e] = name

        groups = self.group(mesh, "Groups")
        for name in groups:
            g = self.group(groups, name)
            where = g.name
            self.expect(name not in self.lists, where, "name also used by a region")
            if "Elements" in g:
                self.members(g, {"Nodes", "Elements"}, {"Nodes", "Elements"})
                elems = self.numeric(g, "Elements", np.uint32, 1)
                check_numbers(elems, num_elems, where + "/Elements", "element")
                gnodes = self.numeric(g, "Nodes", np.uint32, 1)
                self.expect(gnodes.tolist() == elem_nodes(elems), where + "/Nodes",
                            "not the ascending, duplicate-free nodes of the elements")
                dims = {SHAPE_DIM.get(names[e - 1], -1) for e in elems}
                self.expect(len(dims) <= 1, where, "elements of different dimensions")
                d = self.uint_attr(g, "Dimension")
                self.expect(not dims or d == dims.pop(), where + "@Dimension",
                            "not the elements' dimension")
                self.lists[name] = (gnodes.tolist(), elems.tolist())
            else:
                self.members(g, {"Nodes"}, {"Nodes"})
                gnodes = self.numeric(g, "Nodes", np.uint32, 1)
                check_numbers(gnodes, num_nodes, where + "/Nodes", "node")
                self.expect(self.int_attr(g, "Dimension") == 0, where + "@Dimension",
                            "a node group carries the int 0")
                self.lists[name] = (gnodes.tolist(), None)
        self.num_nodes, self.num_elems = num_nodes, num_elems
        self.region_names = set(regions.keys())

    # -- file information and user data --------------------------------------

    def check_file_info(self, f):
        info = self.group(f, "FileInfo")
        self.members(info, {"Version", "Date", "Creator", "Content"},
                     {"Version", "Date", "Creator", "Content"})
        self.expect(self.string(info, "Version") == "0.9", "/FileInfo/Version", "not 0.9")
        date = self.string(info, "Date")
        self.expect(DATE.match(date), "/FileInfo/Date", "'%s' not like 2026-Dec-20 00:33:04" % date)
        creator = self.string(info, "Creator")
        self.expect(creator.startswith("Dorvane 26.09, ") and len(creator) > 15,
                    "/FileInfo/Creator", "'%s' not 'Dorvane 26.09, <release>'" % creator)
        content = self.numeric(info, "Content", np.int32, 1).tolist()
        self.expect(content == sorted(set(content)) and set(content) <= {1, 2, 3},
                    "/FileInfo/Content", "%s not ascending distinct codes of 1, 2, 3" % content)
        self.expect(1 in content, "/FileInfo/Content", "mesh code 1 missing")
        results = f["Results"]
        for code, kind in ((2, "Mesh"), (3, "History")):
            if kind in results:
                self.expect(code in content, "/FileInfo/Content",
                            "code %d missing although Results/%s exists" % (code, kind))

    def check_user_data(self, f):
        ud = self.group(f, "UserData")
        for name in ud:
            self.string(ud, name)

    # -- results -------------------------------------------------------------

    def description(self, desc, name):
        g = self.group(desc, name)
        where = g.name
        self.members(g, DESCRIPTION_ENTRIES, DESCRIPTION_ENTRIES)
        defined = self.numeric(g, "DefinedOn", np.uint32, 1)
        self.expect(defined.shape == (1,) and int(defined[0]) in DEFINED_ON_CODES,
                    where + "/DefinedOn", "code %s not one that is written" % defined.tolist())
        entry = self.numeric(g, "EntryType", np.uint32, 1)
        self.expect(entry.shape == (1,) and int(entry[0]) in ENTRY_TYPE_CODES,
                    where + "/EntryType", "code %s unknown" % entry.tolist())
        dofs = self.strings(g, "DOFNames")
        num = self.numeric(g, "NumDOFs", np.uint32, 1)
        self.expect(num.tolist() == [len(dofs)] and dofs, where + "/NumDOFs",
                    "%s for %d DOF names" % (num.tolist(), len(dofs)))
        lists = self.strings(g, "EntityNames")
        self.expect(lists, where + "/EntityNames", "no entity list")
        self.string(g, "Unit")
        numbers = self.extendible_1d(g, "StepNumbers", np.uint32, 256).tolist()
        values = self.extendible_1d(g, "StepValues", np.float64, 128).tolist()
        self.expect(len(numbers) == len(values), where,
                    "%d step numbers, %d step values" % (len(numbers), len(values)))
        self.expect(all(a < b for a, b in zip(numbers, numbers[1:])), where + "/StepNumbers",
                    "%s not strictly ascending" % numbers)
        code = int(defined[0])
        if code in (1, 4):
            for lst in lists:
                self.expect(lst in self.lists, where + "/EntityNames",
                            "'%s' is no region or group of the mesh" % lst)
        return dict(code=code, d=len(dofs), lists=lists, steps=dict(zip(numbers, values)))

    def entity_count(self, lst, code):
        nodes, elems = self.lists.get(lst, (None, None))
        if code == 1:
            return None if nodes is None else len(nodes)
        return None if elems is None else len(elems)

    def mesh_values(self, root, results, step, where_root):
        """Value groups of one step below `root` (a step group or a step file's root)."""
        written = [r for r, info in results.items() if step in info["steps"]]
        self.members(root, written, written, where_root)
        for rname in written:
            info = results[rname]
            rg = self.group(root, rname)
            self.members(rg, info["lists"], info["lists"], rg.name)
            kind = "Nodes" if info["code"] == 1 else "Elements"
            for lst in rg:
                lg = self.group(rg, lst)
                self.members(lg, {kind}, {kind})
                vg = self.group(lg, kind)
                self.members(vg, {"Real", "Imag"}, {"Real"})
                for part in vg:
                    values = self.numeric(vg, part, np.float64, 2)
                    where = vg.name + "/" + part
                    self.expect(values.shape[1] == info["d"], where,
                                "%d columns for %d DOFs" % (values.shape[1], info["d"]))
                    q = self.entity_count(lst, info["code"])
                    self.expect(q is None or values.shape[0] == q, where,
                                "%d rows for %d entities of '%s'" % (values.shape[0], q, lst))
                if "Imag" in vg:
                    self.expect(vg["Imag"].shape == vg["Real"].shape, vg.name + "/Imag",
                                "shape differs from Real")

    def multistep(self, kind_group, name):
        g = self.group(kind_group, name)
        self.expect(int(name[len("MultiStep_"):]) < 2 ** 32, g.name,
                    "sequence step number beyond 32 bits")
        analysis = self.str_attr(g, "AnalysisType")
        self.expect(analysis in ANALYSIS_TYPES, g.name + "@AnalysisType",
                    "'%s' is no analysis type" % analysis)
        last = (self.uint_attr(g, "LastStepNum"), self.double_attr(g, "LastStepValue"))
        desc = self.group(g, "ResultDescription")
        results = {r: self.description(desc, r) for r in desc}
        return g, results, last

    def check_results(self, f):
        res = self.group(f, "Results")
        self.members(res, {"Mesh", "History"})
        name_re = re.compile("^MultiStep_" + NUMBER + "$")
        seen = {}  # multistep number -> list of (last, all step numbers)
        external = False
        if "Mesh" in res:
            rm = self.group(res, "Mesh")
            external = self.int_attr(rm, "ExternalFiles")
            self.expect(external in (0, 1), "/Results/Mesh@ExternalFiles", "not 0 or 1")
            for ms in rm:
                self.expect(name_re.match(ms), "/Results/Mesh/" + ms, "not MultiStep_<n>")
                n = int(ms[len("MultiStep_"):])
                g, results, last = self.multistep(rm, ms)
                steps = {}
                for info in results.values():
                    for s, v in info["steps"].items():
                        steps[s] = v
                expected = {"ResultDescription"} | {"Step_%d" % s for s in steps}
                self.members(g, expected, expected)
                for s, v in sorted(steps.items()):
                    sg = self.group(g, "Step_%d" % s)
                    self.expect(self.double_attr(sg, "StepValue") == v, sg.name + "@StepValue",
                                "differs from StepValues (%r)" % v)
                    if external:
                        self.step_file(f, sg, n, s, results)
                    else:
                        self.expect(set(sg.attrs.keys()) == {"StepValue"}, sg.name,
                                    "attributes %s" % sorted(sg.attrs.keys()))
                        self.mesh_values(sg, results, s, sg.name)
                seen.setdefault(n, []).append((g.name, last, steps))
        if "History" in res:
            rh = self.group(res, "History")
            self.expect(not rh.attrs.keys(), rh.name, "unexpected attributes")
            for ms in rh:
                self.expect(name_re.match(ms), "/Results/History/" + ms, "not MultiStep_<n>")
                n = int(ms[len("MultiStep_"):])
                g, results, last = self.multistep(rh, ms)
                self.members(g, {"ResultDescription"} | set(results),
                             {"ResultDescription"} | set(results))
                steps = {}
                for rname, info in results.items():
                    steps.update(info["steps"])
                    self.history(g, rname, info)
                seen.setdefault(n, []).append((g.name, last, steps))
        for n, entries in seen.items():
            steps = {}
            for _, _, st in entries:
                steps.update(st)
            want = (max(steps), steps[max(steps)]) if steps else (0, 0.0)
            for where, last, _ in entries:
                self.expect(last == want, where + "@LastStepNum",
                            "LastStepNum/Value %s, not the last step %s" % (last, want))

    def history(self, ms, rname, info):
        rg = self.group(ms, rname)
        egname = ENTITY_GROUP[info["code"]]
        self.members(rg, {egname}, {egname})
        eg = self.group(rg, egname)
        ids = set(eg.keys())
        if egname in ("Nodes", "Elements"):
            bad = [i for i in ids if not re.match("^[1-9][0-9]*$", i)]
            self.expect(not bad, eg.name, "entity ids %s are no numbers" % sorted(bad)[:5])
            which = 0 if egname == "Nodes" else 1
            known = [self.lists[l][which] for l in info["lists"] if l in self.lists]
            if known and all(k is not None for k in known):
                want = {str(x) for k in known for x in k}
                self.expect(ids == want, eg.name, "entity ids %s, not those of the lists %s"
                            % (sorted(ids, key=int)[:8], sorted(want, key=int)[:8]))
        elif egname == "Regions":
            self.expect(ids <= self.region_names, eg.name,
                        "ids %s are no region names" % sorted(ids - self.region_names))
        for i in ids:
            g = self.group(eg, i)
            self.members(g, {"Real", "Imag"}, {"Real"})
            for part in g:
                rows = self.growing_2d(g, part, info["d"])
                self.expect(rows.shape[0] == len(info["steps"]), g.name + "/" + part,
                            "%d rows for %d step numbers" % (rows.shape[0], len(info["steps"])))

    def step_file(self, f, sg, n, s, results):
        where = sg.name
        self.expect(set(sg.attrs.keys()) == {"StepValue", "ExtHDF5FileName"}, where,
                    "attributes %s, not StepValue and ExtHDF5FileName" % sorted(sg.attrs.keys()))
        self.expect(not list(sg.keys()), where, "holds entries although its results are external")
        ext = self.str_attr(sg, "ExtHDF5FileName")
        self.expect("/" not in ext and ".." not in ext, where + "@ExtHDF5FileName",
                    "'%s' is no bare file name" % ext)
        base = os.path.splitext(os.path.basename(self.path))[0]
        want = "%s_ms%d_step%d.vrt" % (base, n, s)
        self.expect(ext == want, where + "@ExtHDF5FileName", "'%s', not '%s'" % (ext, want))
        path = os.path.join(os.path.dirname(os.path.abspath(self.path)), ext)
        self.expect(os.path.isfile(path), where + "@ExtHDF5FileName",
                    "step file %s does not exist" % path)
        main = self.current
        self.current = path
        self.superblock(path)
        with h5py.File(path, "r") as sf:
            self.expect(self.str_attr(sf, "MasterHDF5FileName") == base + ".vrt",
                        "/@MasterHDF5FileName", "not '%s.vrt'" % base)
            self.expect(self.str_attr(sf, "MasterGroup") == where, "/@MasterGroup",
                        "not '%s'" % where)
            self.expect(set(sf.attrs.keys()) == {"MasterHDF5FileName", "MasterGroup"}, "/",
                        "attributes %s" % sorted(sf.attrs.keys()))
            self.mesh_values(sf, results, s, "/")
        self.current = main

    def run(self):
        self.superblock(self.path)
        with h5py.File(self.path, "r") as f:
            self.members(f, {"Mesh", "FileInfo", "UserData", "Results", "DataBase"},
                         {"Mesh", "FileInfo", "UserData", "Results"}, "/")
            self.check_mesh(f)
            self.check_results(f)
            self.check_file_info(f)
            self.check_user_data(f)


def check(path, level=1):
    """Raises Violation for the first rule the file breaks."""
    try:
        Checker(path, level).run()
    except Violation:
        raise
    except (OSError, KeyError, ValueError, TypeError, IndexError) as e:
        raise Violation("%s: cannot be read as a simulation file: %s" % (path, e))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--level", type=int, default=1)
    parser.add_argument("file")
    args = parser.parse_args()
    try:
        check(args.file, args.level)
    except Violation as v:
        print("LAYOUT VIOLATION: %s" % v, file=sys.stderr)
        sys.exit(1)
    print("%s: layout conforms" % args.file)


if __name__ == "__main__":
    main()
