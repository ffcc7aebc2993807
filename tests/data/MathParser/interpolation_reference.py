"""Writes a random ascending sample table into the folder given as argument
(table.dat) and prints reference values at query points: x, linear
(numpy.interp), nearest sample (the upper one exactly half-way) and the cubic
spline with zero end slopes (scipy CubicSpline, clamped)."""
import sys
import numpy as np
from scipy.interpolate import CubicSpline

rng = np.random.default_rng(20261221)
n = 25
xs = np.cumsum(rng.uniform(0.05, 1.0, n)) - 3.0
ys = rng.normal(0.0, 2.0, n)
with open(sys.argv[1] + "/table.dat", "w") as f:
    f.write("# x y\n")
    for x, y in zip(xs, ys):
        f.write("%.17g\t%.17g\n" % (x, y))

spline = CubicSpline(xs, ys, bc_type=((1, 0.0), (1, 0.0)))
queries = np.concatenate([rng.uniform(xs[0], xs[-1], 60), xs[1:-1],
                          0.5 * (xs[:-1] + xs[1:]), [xs[0] - 1.0, xs[-1] + 1.0]])


def nearest(x):
    if x > xs[-1]:
        return ys[-1]
    if x < xs[0]:
        return ys[0]
    hi = int(np.searchsorted(xs, x, side="right"))
    hi = min(max(hi, 1), n - 1)
    lo = hi - 1
    a = (xs[hi] - x) / (xs[hi] - xs[lo])
    return ys[hi] if a <= 0.5 else ys[lo]


for x in queries:
    lin = np.interp(x, xs, ys)
    cub = spline(min(max(x, xs[0]), xs[-1]))
    print(repr(float(x)), repr(float(lin)), repr(float(nearest(x))), repr(float(cub)))
