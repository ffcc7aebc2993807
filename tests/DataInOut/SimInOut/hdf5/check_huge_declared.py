#!/usr/bin/python3
"""A simulation file whose Coordinates are deflated zeros declaring about
twice the memory this machine has available (MemAvailable + SwapFree of
/proc/meminfo): every chunk is written, so the file stores what deflate
makes of them (about a thousandth) and passes as compressed data. The
program refuses it at once (exit 255, the file and the dataset named) and
writes nothing; without the check it would inflate gigabytes of zeros for
minutes before running out of memory. The run caps the sanitizer's
allocator, so that a program without the check fails fast instead of
taking the machine's memory.

The file is made chunk by chunk from one compressed chunk (tens of MB on
disk) and deleted afterwards. A machine with more memory available than
the reader can count (2^32 values) skips the check. (VRT_BUILD names the
build tree.)"""
import os
import subprocess
import sys
import tempfile
import zlib

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_fixtures as mf  # noqa: E402

CHUNK_ROWS = 1 << 20  # rows of three doubles: 24 MiB per chunk
MOST_VALUES = (1 << 32) - 1  # the reader counts values in 32 bits


def available_memory():
    values = {}
    with open("/proc/meminfo") as f:
        for line in f:
            key, rest = line.split(":", 1)
            values[key] = int(rest.split()[0]) * 1024
    return values["MemAvailable"] + values.get("SwapFree", 0)


def make_file(path, rows):
    mf.write_mesh_file(os.path.dirname(path), os.path.basename(path), mf.quad4_mesh(), {})
    zeros = zlib.compress(bytes(CHUNK_ROWS * 3 * 8), 9)
    with h5py.File(path, "r+") as f:
        del f["Mesh/Nodes/Coordinates"]
        ds = f["Mesh/Nodes"].create_dataset("Coordinates", shape=(rows, 3), dtype=np.float64,
                                            chunks=(CHUNK_ROWS, 3), compression="gzip")
        for start in range(0, rows, CHUNK_ROWS):
            ds.id.write_direct_chunk((start, 0), zeros)


def main():
    available = available_memory()
    chunks = -(-2 * available // (CHUNK_ROWS * 3 * 8))
    rows = min(chunks * CHUNK_ROWS, MOST_VALUES // 3)
    if rows * 3 * 8 < 1.2 * available:
        print("skipped: %d bytes available, more than a file can declare here" % available)
        return 0
    failures = []
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "zeros.vrt")
        make_file(source, rows)
        print("%d bytes declared in a file of %d bytes; %d bytes available"
              % (rows * 24, os.path.getsize(source), available))
        env = dict(os.environ, HOME=work, XDG_DATA_HOME=work + "/data",
                   XDG_CONFIG_HOME=work + "/config")
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") +
                               ":max_allocation_size_mb=1024:allocator_may_return_null=1")
        tool = os.path.join(os.environ["VRT_BUILD"], "bin", "vrttool")
        r = subprocess.run([tool, "-m", "convert", source, "out.h5"], cwd=work, env=env,
                           capture_output=True, text=True, timeout=300)
        for text in ("The following error occurred during program execution:",
                     "dataset Coordinates declares %d values (%d bytes), more than the "
                     % (rows * 3, rows * 24),
                     "bytes of memory available to this program", "file '%s'" % source):
            if text not in r.stderr:
                failures.append("missing %r" % text)
        if r.returncode != 255:
            failures.append("exit %d" % r.returncode)
        if os.path.exists(os.path.join(work, "results_hdf5", "out.vrt")):
            failures.append("an output was written")
        if failures:
            print(r.stdout[-1500:] + r.stderr[-1500:])
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
