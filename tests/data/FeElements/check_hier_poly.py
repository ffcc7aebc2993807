#!/usr/bin/python3
"""Reference checks of the polynomial arithmetic and the Legendre families.

polynomials FILE: every operation's result equals sympy.expand term by term;
  terms with coefficient 0 are kept exactly where the operation creates keys,
  and the terms are listed in ascending lexicographic key order.
legendre FILE: values against numpy's Legendre series, derivatives and
  polynomial forms against sympy.
"""
import json
import sys

import numpy as np
import sympy as sp
from numpy.polynomial import legendre as npleg


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def to_expr(terms, xs):
    e = sp.Integer(0)
    for t in terms:
        mon = sp.Integer(1)
        for x, k in zip(xs, t[:-1]):
            mon *= x ** k
        e += sp.Float(t[-1], 17) * mon
    return e


def keys(terms):
    return [tuple(t[:-1]) for t in terms]


def structural_keys(op, p, q, D):
    zero = tuple([0] * D)
    kp, kq = set(keys(p)), set(keys(q))
    if op in ("add", "sub", "iadd"):
        return kp | kq
    if op == "mul":
        return {tuple(a + b for a, b in zip(x, y)) for x in kp for y in kq}
    if op in ("smul", "muls"):
        return kp
    if op in ("sadd", "subs", "ssub"):
        return kp | {zero}
    fail("unknown op " + op)


def check_polynomials(data):
    for case in data["cases"]:
        D, op = case["D"], case["op"]
        xs = sp.symbols("x1:%d" % (D + 1))
        p, q, s, r = case["p"], case["q"], sp.Float(case["s"], 17), case["r"]
        P, Q = to_expr(p, xs), to_expr(q, xs)
        expr = {"add": P + Q, "sub": P - Q, "iadd": P + Q, "mul": P * Q, "smul": s * P,
                "muls": P * s, "sadd": s + P, "subs": P - s, "ssub": s - P}[op]
        want = sp.Poly(sp.expand(expr), *xs).as_dict() if expr != 0 else {}
        got = {tuple(t[:-1]): t[-1] for t in r}
        if keys(r) != sorted(keys(r)):
            fail("%s: terms not in key order: %s" % (op, keys(r)))
        if set(got) != structural_keys(op, p, q, D):
            fail("%s: keys %s, expected %s" % (op, sorted(got), sorted(structural_keys(op, p, q, D))))
        for k, c in got.items():
            w = float(want.get(k, 0.0))
            if abs(c - w) > 1e-12 * max(1.0, abs(w)):
                fail("%s: coefficient of %s is %r, sympy %r" % (op, k, c, w))
        for k in want:
            if abs(float(want[k])) > 1e-12 and k not in got:
                fail("%s: missing term %s" % (op, k))
    print("polynomials: %d cases" % len(data["cases"]))


def int_leg_coeffs(n):
    # L_n = (P_n - P_{n-2}) / (2n - 1)
    c = np.zeros(n + 1)
    c[n] = 1.0
    c[n - 2] -= 1.0
    return c / (2 * n - 1)


def leg_coeffs(n):
    c = np.zeros(n + 1)
    c[n] = 1.0
    return c


def scaled(cfun, n, x, t):
    return t ** n * npleg.legval(x / t, cfun(n))


def close(a, b, what):
    if abs(a - b) > 1e-12 * max(1.0, abs(b)):
        fail("%s: %r, reference %r" % (what, a, b))


def sym_int_leg(n, x):
    return sp.expand((sp.legendre(n, x) - sp.legendre(n - 2, x)) / (2 * n - 1))


def check_legendre(data):
    for c in data["values"]:
        n, x, t = c["n"], c["x"], c["t"]
        il, l, sil, sl = c["IntLegendre"], c["Legendre"], c["ScaledIntLegendre"], c["ScaledLegendre"]
        if len(il) != n - 1 or len(sil) != n - 1 or len(l) != n + 1 or len(sl) != n + 1:
            fail("n = %d: wrong result lengths" % n)
        for k in range(2, n + 1):
            close(il[k - 2], npleg.legval(x, int_leg_coeffs(k)), "L_%d(%g)" % (k, x))
            close(sil[k - 2], scaled(int_leg_coeffs, k, x, t), "LS_%d(%g, %g)" % (k, x, t))
        for k in range(0, n + 1):
            close(l[k], npleg.legval(x, leg_coeffs(k)), "P_%d(%g)" % (k, x))
            close(sl[k], scaled(leg_coeffs, k, x, t), "PS_%d(%g, %g)" % (k, x, t))
    X, T, x1, x2 = sp.symbols("X T x1 x2")
    nmax = max([c["n"] for c in data["duals"] + data["polys"]] + [2])

    def homogeneous(e):  # t^k f(x/t) for f of degree k with terms of degree k, k-2, ...
        return sp.Poly(e, X).homogenize(T).as_expr()

    forms = {
        "IntLegendre": [sym_int_leg(k, X) for k in range(2, nmax + 1)],
        "Legendre": [sp.expand(sp.legendre(k, X)) for k in range(0, nmax + 1)],
    }
    forms["ScaledIntLegendre"] = [homogeneous(e) for e in forms["IntLegendre"]]
    forms["ScaledLegendre"] = [sp.Integer(1)] + [homogeneous(e) for e in forms["Legendre"][1:]]
    first = {"IntLegendre": 2, "Legendre": 0, "ScaledIntLegendre": 2, "ScaledLegendre": 0}
    for c in data["duals"]:
        n = c["n"]
        xd, td = c["x"], c["t"]  # value and two derivatives
        at = {X: xd[0], T: td[0]}
        for name, exprs in forms.items():
            got, want = c[name], exprs[: n + 1 - first[name]]
            if len(got) != len(want):
                fail("%s dual n = %d: %d entries" % (name, n, len(got)))
            for g, e in zip(got, want):
                fx, ft = float(sp.diff(e, X).subs(at)), float(sp.diff(e, T).subs(at))
                ref = [float(e.subs(at)), fx * xd[1] + ft * td[1], fx * xd[2] + ft * td[2]]
                for a, b in zip(g, ref):
                    close(a, b, "%s dual n = %d" % (name, n))
    for c in data["polys"]:
        n = c["n"]
        for name, exprs in forms.items():
            got, want = c[name], exprs[: n + 1 - first[name]]
            xs = (x1,) if name in ("IntLegendre", "Legendre") else (x1, x2)
            if len(got) != len(want):
                fail("%s polynomial n = %d: %d entries" % (name, n, len(got)))
            for g, e in zip(got, want):
                diff = sp.expand(to_expr(g, xs) - e.subs({X: x1, T: x2}))
                for coeff in (sp.Poly(diff, *xs).coeffs() if diff != 0 else []):
                    if abs(float(coeff)) > 1e-12:
                        fail("%s polynomial n = %d differs from sympy by %s" % (name, n, diff))
    print("legendre: %d value cases, %d dual cases, %d polynomial cases" %
          (len(data["values"]), len(data["duals"]), len(data["polys"])))


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        data = json.load(f)
    {"polynomials": check_polynomials, "legendre": check_legendre}[mode](data)
