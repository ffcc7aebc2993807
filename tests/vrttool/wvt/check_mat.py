#!/usr/bin/python3
"""Checks a MATLAB 7.3 file with scipy, h5py and hdf5storage.

usage: check_mat.py FILE NAME=VALUE...
  The file is a MATLAB 7.3 file (scipy's matfile_version (2, 0)), h5py sees
  a 512-byte user block starting with the header text and holding the
  version and endian bytes 00 02 49 4D at byte 124, its root holds exactly
  the named datasets (rank 1, one double each), and hdf5storage.loadmat
  gives every value to 1e-12 (relative; absolute near 0). VALUE may be a
  Python expression such as pi/2.
Exit 0 when every check holds; otherwise 1 with the reason on stderr.
"""
import math
import sys

import h5py
import hdf5storage
import numpy as np
import scipy.io.matlab

HEADER = b"MATLAB 7.3 format file written by MatFile class"


def fail(msg):
    sys.stderr.write(msg + "\n")
    sys.exit(1)


def main(path, pairs):
    expected = {}
    for pair in pairs:
        name, value = pair.split("=", 1)
        expected[name] = float(eval(value, {"pi": math.pi}))
    with open(path, "rb") as f:
        if scipy.io.matlab.matfile_version(f) != (2, 0):
            fail("scipy reads version %s" % (scipy.io.matlab.matfile_version(f),))
    with open(path, "rb") as f:
        block = f.read(512)
    if not block.startswith(HEADER + b"\0"):
        fail("header text %r" % block[:60])
    if block[124:128] != b"\x00\x02\x49\x4d":
        fail("bytes 124..127 are %r" % block[124:128])
    if any(block[len(HEADER):124]) or any(block[128:]):
        fail("the user block holds more than the header")
    with h5py.File(path, "r") as h:
        if h.userblock_size != 512:
            fail("user block of %d bytes" % h.userblock_size)
        if sorted(h.keys()) != sorted(expected):
            fail("datasets %s, expected %s" % (sorted(h.keys()), sorted(expected)))
        for name in expected:
            ds = h[name]
            if ds.shape != (1,) or ds.dtype != np.float64:
                fail("%s has shape %s and type %s" % (name, ds.shape, ds.dtype))
    loaded = hdf5storage.loadmat(path)
    for name, value in expected.items():
        got = float(np.asarray(loaded[name]).ravel()[0])
        if not abs(got - value) <= 1e-12 * max(1.0, abs(value)):
            fail("%s = %r, expected %r" % (name, got, value))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
