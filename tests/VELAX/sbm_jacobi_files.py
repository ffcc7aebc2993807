"""Checks the files an SBMJacobi apply leaves in the folder DIR.

Usage: sbm_jacobi_files.py DIR

The test's third block is 3 * tridiag(-1, 2, -1) of size 4 and its residual
block [31, 32, 33, 34]; both files must hold exactly these (the last block).
"""
import os
import sys

import numpy as np
import scipy.io

d = sys.argv[1]
block = scipy.io.mmread(os.path.join(d, "currentBlock")).toarray()
rhs = scipy.io.mmread(os.path.join(d, "currentRHS.mtx"))
rhs = (rhs.toarray() if hasattr(rhs, "toarray") else np.asarray(rhs)).ravel()
expected = 3 * (np.diag(2 * np.ones(4)) - np.diag(np.ones(3), 1) - np.diag(np.ones(3), -1))
if block.shape != (4, 4) or not np.array_equal(block, expected):
    sys.exit("currentBlock holds\n%s" % block)
if not np.array_equal(rhs, [31, 32, 33, 34]):
    sys.exit("currentRHS.mtx holds %s" % rhs)
print("ok")
