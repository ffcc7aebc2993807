#!/usr/bin/python3
"""The MatrixMarket driver links the solver library without the tool's
start-up: its refusals name the storage types, and warnings reach its
standard error. Usage: check_mtx_bench_messages.py DRIVER"""
import os
import subprocess
import sys
import tempfile

driver = sys.argv[1]
failures = []


def run(*args):
    p = subprocess.run([driver, *args], capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


with tempfile.TemporaryDirectory() as d:
    # The 1-D Laplacian of order 6, lower triangle of a symmetric file.
    n = 6
    entries = [(i, i, 2.0) for i in range(1, n + 1)] + [(i + 1, i, -1.0) for i in range(1, n)]
    write(f"{d}/L.mtx", "%%MatrixMarket matrix coordinate real symmetric\n"
          f"{n} {n} {len(entries)}\n" + "".join(f"{i} {j} {v}\n" for i, j, v in entries))
    write(f"{d}/zero.mtx", "%%MatrixMarket matrix array real general\n"
          f"{n} 1\n" + "0\n" * n)
    for kind in ("directLU", "directLDL", "cg"):
        write(f"{d}/{kind}.xml", f'<solverList><{kind} id="default"/></solverList>'
              '<precondList><Id id="default"/></precondList>')

    # The direct solvers refuse the other storage by its name.
    refusals = [
        ("directLU", "scrs",
         "LUSolver::Setup: The LUSolver requires the system matrix to be a CRS_Matrix, i.e. "
         "sparseNonSym. The system matrix you supplied is a matrix in sparseSym format."),
        ("directLDL", "crs",
         "LDLSolver::Setup: The LDLSolver requires the system matrix to be an SCRS_Matrix, i.e. "
         "sparseSym. The system matrix you supplied is a matrix in 'sparseNonSym' format."),
    ]
    for kind, storage, message in refusals:
        code, out, err = run(f"{d}/L.mtx", "--storage", storage, "--solver", f"{d}/{kind}.xml")
        if code != 1 or err != f"mtx_bench: error: {message}\n":
            failures.append(f"{kind} on {storage}: exit {code}, stderr {err!r}")
        else:
            print(f"{kind} on {storage}: {err.strip()}")

    # A zero right-hand side: the solver's warning reaches the standard
    # error, the figures stay on the standard output.
    code, out, err = run(f"{d}/L.mtx", f"{d}/zero.mtx", "--solver", f"{d}/cg.xml")
    warning = "mtx_bench: warning: I like zeros! You too? ("
    lines = [line for line in err.splitlines() if line.startswith(warning)]
    if code != 0 or len(lines) != 1 or not lines[0].endswith(")") or ", line " not in lines[0] \
            or "solver: cg\n" not in out or "mtx_bench:" in out:
        failures.append(f"warning: exit {code}, stdout {out!r}, stderr {err!r}")
    else:
        print(f"warning: {lines[0]}")

print("\n".join(failures) if failures else "all checks passed")
sys.exit(1 if failures else 0)
