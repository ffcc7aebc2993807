#!/usr/bin/python3
"""Copies every group, attribute and dataset of an HDF5 file through memory.

The reference for the convert timing: each dataset is read in full
(decompressed) and written again with the storage the simulation writer uses
(one chunk spanning the dataset, shuffle and deflate at the given level for
numeric data of at least 65536 bytes; extendible datasets keep their chunks
and unlimited size). The raw chunks are not copied, so the work matches a
conversion that decodes and re-encodes the data.
"""

import argparse

import h5py
import numpy as np

COMPRESS_MIN_BYTES = 65536


def copy_attrs(src, dst):
    for name, attr_id in ((n, src.attrs.get_id(n)) for n in src.attrs):
        dst.attrs.create(name, src.attrs[name], dtype=attr_id.dtype)


def copy_dataset(name, src, dst_group, level):
    data = src[()]
    if src.maxshape != src.shape:
        dst = dst_group.create_dataset(name, data=data, maxshape=src.maxshape, chunks=src.chunks)
    elif src.dtype.kind in "iuf" and level >= 1 and data.nbytes >= COMPRESS_MIN_BYTES:
        dst = dst_group.create_dataset(name, data=data, chunks=data.shape, shuffle=True,
                                       compression="gzip", compression_opts=level)
    else:
        dst = dst_group.create_dataset(name, data=np.asarray(data), dtype=src.dtype)
    copy_attrs(src, dst)


def copy_group(src, dst, level):
    copy_attrs(src, dst)
    for name, item in src.items():
        if isinstance(item, h5py.Group):
            copy_group(item, dst.create_group(name), level)
        else:
            copy_dataset(name, item, dst, level)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--level", type=int, default=1)
    args = parser.parse_args()
    with h5py.File(args.input, "r") as src, \
            h5py.File(args.output, "w", libver=("v110", "v110")) as dst:
        copy_group(src, dst, args.level)


if __name__ == "__main__":
    main()
