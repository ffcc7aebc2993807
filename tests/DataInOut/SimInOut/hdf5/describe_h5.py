#!/usr/bin/python3
"""Prints a JSON description of every object of an HDF5 file (h5py's view):
kind, type, shape, storage layout, filters, attributes and values."""
import json
import sys

import h5py
import numpy as np


def type_info(tid):
    info = {"class": int(tid.get_class())}
    if tid.get_class() == h5py.h5t.STRING:
        info["vlen"] = bool(tid.is_variable_str())
        info["cset"] = "utf8" if tid.get_cset() == h5py.h5t.CSET_UTF8 else "ascii"
        info["size"] = None if tid.is_variable_str() else int(tid.get_size())
    else:
        info["size"] = int(tid.get_size())
    return info


def plain(value):
    if isinstance(value, bytes):
        return value.decode("ascii", "replace")
    if isinstance(value, np.ndarray):
        return [plain(v) for v in value.tolist()] if value.dtype.kind in "OS" else value.tolist()
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, np.generic):
        return value.item()
    return value


def attrs_of(obj):
    out = {}
    for name in obj.attrs:
        aid = obj.attrs.get_id(name)
        out[name] = dict(type_info(aid.get_type()), dtype=str(aid.dtype),
                         shape=list(aid.shape), value=plain(obj.attrs[name]))
    return out


def describe(path):
    out = {}
    with h5py.File(path, "r") as f:
        def visit(name, obj):
            entry = {"attrs": attrs_of(obj)}
            if isinstance(obj, h5py.Group):
                entry["kind"] = "group"
            else:
                plist = obj.id.get_create_plist()
                layout = plist.get_layout()
                entry.update(kind="dataset", dtype=str(obj.dtype), shape=list(obj.shape),
                             maxshape=[m if m is not None else -1 for m in obj.maxshape],
                             chunks=list(obj.chunks) if obj.chunks else None,
                             layout={h5py.h5d.CONTIGUOUS: "contiguous", h5py.h5d.CHUNKED: "chunked",
                                     h5py.h5d.COMPACT: "compact"}.get(layout, "other"),
                             filters=[int(plist.get_filter(i)[0]) for i in range(plist.get_nfilters())],
                             filter_opts=[list(plist.get_filter(i)[2]) for i in range(plist.get_nfilters())],
                             value=plain(obj[()]))
                entry.update(type_info(obj.id.get_type()))
            out["/" + name] = entry
        out["/"] = {"kind": "group", "attrs": attrs_of(f)}
        f.visititems(visit)
    return out


if __name__ == "__main__":
    json.dump(describe(sys.argv[1]), sys.stdout)
