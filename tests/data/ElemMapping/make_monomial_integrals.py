#!/usr/bin/python3
"""Writes monomial_integrals.txt: exact integrals of x^a y^b z^c over the
reference domains, from closed forms in exact rational arithmetic.
  line    [-1, 1]                      2/(a+1) for even a, else 0
  tria    x, y >= 0, x + y <= 1        a! b! / (a+b+2)!
  tet     x, y, z >= 0, x+y+z <= 1     a! b! c! / (a+b+c+3)!
  pyra    |x|, |y| <= 1 - z, 0<=z<=1   L(a) L(b) c! (a+b+2)! / (a+b+c+3)!
Quadrilateral, hexahedron and wedge integrals are products of these.
Rows: shape a b c numerator denominator (zero integrals are left out)."""
from fractions import Fraction
from math import factorial as f


def line(a):
    return Fraction(2, a + 1) if a % 2 == 0 else Fraction(0)


rows = []
for a in range(22):
    rows.append(('line', a, 0, 0, line(a)))
for d in range(13):
    for a in range(d + 1):
        b = d - a
        rows.append(('tria', a, b, 0, Fraction(f(a) * f(b), f(a + b + 2))))
        for c in range(0, 13 - d):
            rows.append(('tet', a, b, c, Fraction(f(a) * f(b) * f(c), f(a + b + c + 3))))
            rows.append(('pyra', a, b, c, line(a) * line(b) * Fraction(f(c) * f(a + b + 2), f(a + b + c + 3))))
with open('monomial_integrals.txt', 'w') as out:
    for shape, a, b, c, v in rows:
        if v != 0:
            out.write('%s %d %d %d %d %d\n' % (shape, a, b, c, v.numerator, v.denominator))
