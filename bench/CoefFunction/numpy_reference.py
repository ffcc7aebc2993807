#!/usr/bin/python3
"""numpy and numexpr (one thread) on the benchmark's points: best of five.

Arguments: the points file (x y z doubles per point) and the coefficient
function's time in seconds, for the ratios.
"""
import sys
import time

import numpy as np
import numexpr

numexpr.set_num_threads(1)
pts = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 3)
coef = float(sys.argv[2])
x, y, z = (np.ascontiguousarray(pts[:, k]) for k in range(3))


def best(run):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


numpy_s = best(lambda: np.sin(x) * np.cos(y) + z ** 2)
numexpr_s = best(lambda: numexpr.evaluate('sin(x)*cos(y)+z**2'))
print('numpy_s: %g' % numpy_s)
print('numexpr_s: %g' % numexpr_s)
print('ratio_coef_to_numpy: %g' % (coef / numpy_s))
print('ratio_coef_to_numexpr: %g' % (coef / numexpr_s))
