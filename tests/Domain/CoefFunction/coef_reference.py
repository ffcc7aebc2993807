#!/usr/bin/python3
"""Independent references for the coefficient-function tests.

  eval EXPR POINTS          numpy values of a parser expression at the points
  div EX EY EZ POINTS       sympy's divergence (first line), then its values
  rotate ANGLE A00 .. A22   R A R^T for the rotation by ANGLE about z
  trigrad X0 Y0 X1 Y1 X2 Y2 the gradients of the linear triangle's shape
                            functions: dN1/dx, dN1/dy, dN2/dx, ...

POINTS is a file with one "x y z" line per point. Numbers are written with
repr, one per line.
"""
import sys

import numpy as np
import sympy
from sympy.parsing.sympy_parser import convert_xor, parse_expr, standard_transformations

X, Y, Z = sympy.symbols('x y z')


def parse(text):
    return parse_expr(text, transformations=standard_transformations + (convert_xor,),
                      local_dict={'x': X, 'y': Y, 'z': Z})


def points(path):
    return np.loadtxt(path, ndmin=2)


def values(expr, pts):
    f = sympy.lambdify((X, Y, Z), expr, modules='numpy')
    v = f(pts[:, 0], pts[:, 1], pts[:, 2])
    return np.broadcast_to(v, (pts.shape[0],))


def main(args):
    if args[0] == 'eval':
        for v in values(parse(args[1]), points(args[2])):
            print(repr(float(v)))
    elif args[0] == 'div':
        ex, ey, ez = (parse(a) for a in args[1:4])
        div = sympy.simplify(sympy.diff(ex, X) + sympy.diff(ey, Y) + sympy.diff(ez, Z))
        print(div)
        for v in values(div, points(args[4])):
            print(repr(float(v)))
    elif args[0] == 'rotate':
        a = float(args[1])
        r = np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
        m = np.array([float(t) for t in args[2:11]]).reshape(3, 3)
        for v in (r @ m @ r.T).ravel():
            print(repr(float(v)))
    elif args[0] == 'trigrad':
        xy = np.array([float(t) for t in args[1:7]]).reshape(3, 2)
        coeffs = np.linalg.inv(np.column_stack([np.ones(3), xy]))
        for j in range(3):
            for k in range(2):
                print(repr(float(coeffs[1 + k, j])))
    else:
        sys.exit('unknown mode ' + args[0])


if __name__ == '__main__':
    main(sys.argv[1:])
