"""Reference values of the Bessel expression functions from scipy.special.

Prints one line per grid point: kind, x, order, value (repr, so the
doubles round-trip exactly)."""
import numpy as np
from scipy import special

xs = [0.0, 0.1, 0.5, 1.0, 2.5, 3.7, 5.0, 10.0, 20.0, 42.5]
cyl_orders = [0.0, 1.0, 2.0, 2.5, 5.0, 7.3]
sph_orders = [0, 1, 2, 3, 5, 8]

for x in xs:
    for nu in cyl_orders:
        print("cylJ", repr(x), repr(nu), repr(float(special.jv(nu, x))))
        if x > 0.0:
            print("cylY", repr(x), repr(nu), repr(float(special.yv(nu, x))))
    for n in sph_orders:
        print("sphJ", repr(x), repr(float(n)), repr(float(special.spherical_jn(n, x))))
        if x > 0.0:
            print("sphY", repr(x), repr(float(n)), repr(float(special.spherical_yn(n, x))))
