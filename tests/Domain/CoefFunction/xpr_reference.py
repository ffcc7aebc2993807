#!/usr/bin/python3
"""Checks the strings of the coefficient expression builders.

Reads a JSON file of cases (operands given by the names of their real and
imaginary parts, the builder's output strings and their values as the
expression parser computed them at the given variable values). For every
output entry it checks with sympy that the string minus sympy's own product
(dot, cross, Voigt, matrix, Kronecker, dyadic) simplifies to 0, and with
numpy that the parser's value equals the reference value to 1e-12.
Prints "ok <number of entries>" or the failures (exit status 1).
"""
import json
import sys

import numpy as np
import sympy
from sympy.parsing.sympy_parser import parse_expr


def operand(spec, prefix, complex_mode, syms):
    n = spec['n']
    entries = []
    for k in range(n):
        value = syms[prefix + 'r' + str(k)]
        if complex_mode:
            value = value + sympy.I * syms[prefix + 'i' + str(k)]
        entries.append(value)
    if spec['kind'] == 'tensor':
        return sympy.Matrix(spec['rows'], spec['cols'], entries)
    return entries


def voigt(a):
    if len(a) == 6:
        return sympy.Matrix([[a[0], a[5], a[4]], [a[5], a[1], a[3]], [a[4], a[3], a[2]]])
    return sympy.Matrix([[a[0], a[2]], [a[2], a[1]]])


def kron(a, b):
    rows, cols = a.rows * b.rows, a.cols * b.cols
    return sympy.Matrix(rows, cols, lambda r, c: a[r // b.rows, c // b.cols] * b[r % b.rows, c % b.cols])


def reference(case, a, b):
    op, ka, kb = case['op'], case['a']['kind'], case['b']['kind']
    conj = sympy.conjugate
    if ka == 'scalar' and kb == 'scalar':
        a, b = a[0], b[0]
        return [{'OP_ADD': a + b, 'OP_SUB': a - b, 'OP_MULT': a * b, 'OP_DIV': a / b,
                 'OP_MULT_CONJ': a * conj(b)}[op]]
    if ka == 'vector' and kb == 'vector':
        if case['result']['kind'] == 'scalar':
            return [sum(x * (conj(y) if op == 'OP_MULT_CONJ' else y) for x, y in zip(a, b))]
        if case['result']['kind'] == 'tensor':
            return [x * y for x in a for y in b]
        if op in ('OP_ADD', 'OP_SUB', 'OP_MULT_COMP'):
            f = {'OP_ADD': lambda x, y: x + y, 'OP_SUB': lambda x, y: x - y,
                 'OP_MULT_COMP': lambda x, y: x * y}[op]
            return [f(x, y) for x, y in zip(a, b)]
        if op == 'OP_CROSS' and len(a) == 3:
            return list(sympy.Matrix(a).cross(sympy.Matrix(b)))
        if op == 'OP_CROSS':
            return list(sympy.Matrix([0, 0, a[0]]).cross(sympy.Matrix([b[0], b[1], 0])))[:2]
        if op == 'OP_CROSS_REV':
            return list(sympy.Matrix([b[0], b[1], 0]).cross(sympy.Matrix([0, 0, a[0]])))[:2]
        vec = sympy.Matrix([conj(y) for y in b] if op == 'OP_MULT_CONJ_VOIGT' else b)
        return list(voigt(a) * vec)
    if ka == 'scalar' and kb == 'vector':
        s = a[0]
        f = {'OP_ADD': lambda y: s + y, 'OP_SUB': lambda y: s - y, 'OP_MULT': lambda y: s * y,
             'OP_MULT_CONJ': lambda y: s * conj(y)}[op]
        return [f(y) for y in b]
    if ka == 'tensor' and kb == 'vector':
        return list(a * sympy.Matrix(b))
    if op == 'OP_ADD':
        return list(a + b)
    if op == 'OP_SUB':
        return list(a - b)
    if op == 'OP_MULT':
        return list(a * b)
    if op == 'OP_MULT_CONJ':
        return list(a * b.applyfunc(conj))
    return list(kron(a, b))


def main(path):
    data = json.load(open(path))
    syms = {name: sympy.Symbol(name, real=True) for name in data['values']}
    names = [syms[name] for name in data['values']]
    args = [np.float64(v) for v in data['values'].values()]
    failures, count = [], 0
    for case in data['cases']:
        cplx = case['complex']
        a = operand(case['a'], 'a', cplx, syms)
        b = operand(case['b'], 'b', cplx, syms)
        ref = reference(case, a, b)
        res = case['result']
        if len(ref) != len(res['re']):
            failures.append('%s: %d entries, sympy has %d' % (case['op'], len(res['re']), len(ref)))
            continue
        for k, expected in enumerate(ref):
            got = parse_expr(res['re'][k], local_dict=syms)
            if cplx:
                got = got + sympy.I * parse_expr(res['im'][k], local_dict=syms)
            if sympy.simplify(sympy.expand(got - expected)) != 0:
                failures.append('%s entry %d: %s differs from %s' % (case['op'], k, got, expected))
            exact = complex(np.complex128(sympy.lambdify(names, expected, 'numpy')(*args)))
            parsed = res['eval_re'][k] + 1j * (res['eval_im'][k] if cplx else 0.0)
            if abs(parsed - exact) > 1e-12 * (1 + abs(exact)):
                failures.append('%s entry %d: parser %r, numpy %r' % (case['op'], k, parsed, exact))
            count += 1
    if failures:
        print('\n'.join(failures))
        sys.exit(1)
    print('ok', count)


if __name__ == '__main__':
    main(sys.argv[1])
