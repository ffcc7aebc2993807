#!/usr/bin/python3
"""Times the L2-norm post-processing (bench_L2Norm) over 56^3 cubes of six
tetrahedra (1,053,696 elements) against numpy's vectorised Gauss quadrature
of the same integral with the same rule, one thread each, one run. The
integrand is |x*y - z|^2; prints "key: value" lines, the two norms and the
ratio of the times.

Usage: run_l2_bench.py BUILD_DIR [WORK_DIR] [ROUNDS]
BUILD_DIR is an optimised build configured with -DVRT_BUILD_BENCH=ON. The
two sides take turns for ROUNDS rounds (default 3), each side the best of
three calls per round; the figures are the medians over the rounds."""
import os
import subprocess
import sys
import time

# numpy on one thread too, like the loop it is compared with.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
import numpy as np  # noqa: E402

build = sys.argv[1]
work = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "bench-l2")
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
os.makedirs(work, exist_ok=True)
N = 56
ORDER = 2


def structured_tets(n):
    g = np.linspace(0.0, 1.0, n + 1)
    x, y, z = np.meshgrid(g, g, g, indexing="ij")
    coords = np.column_stack([x.ravel(), y.ravel(), z.ravel()])
    idx = np.arange((n + 1) ** 3).reshape(n + 1, n + 1, n + 1) + 1
    c = [idx[i:i + n, j:j + n, k:k + n].ravel()
         for i, j, k in ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
                         (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1))]
    split = [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)]
    tets = np.concatenate([np.column_stack([c[a], c[b], c[d], c[e]]) for a, b, d, e in split])
    return coords, tets


coords, tets = structured_tets(N)
cfile, tfile = os.path.join(work, "coords.f64"), os.path.join(work, "tets.u32")
coords.astype(np.float64).tofile(cfile)
tets.astype(np.uint32).tofile(tfile)

env = dict(os.environ, OMP_NUM_THREADS="1")


def run_ours():
    out = subprocess.run([os.path.join(build, "bench", "PostProc", "bench_L2Norm"), cfile, tfile,
                          str(ORDER)], check=True, capture_output=True, text=True, env=env).stdout
    ref_nodes, rule, figures = [], [], {}
    for line in out.splitlines():
        key, _, value = line.partition(": ")
        if key == "ref_node":
            ref_nodes.append([float(v) for v in value.split()])
        elif key == "rule":
            rule.append([float(v) for v in value.split()])
        else:
            figures[key] = float(value)
    return np.array(ref_nodes), np.array(rule), figures


ref_nodes, rule, figures = run_ours()

# Barycentric coordinates of the rule's points in the reference tetrahedron,
# and its volume scale, so that the rule applies to any linear tetrahedron.
A = np.vstack([ref_nodes.T, np.ones(4)])
lam = np.linalg.solve(A, np.vstack([rule[:, :3].T, np.ones(len(rule))]))  # 4 x q
ref_det = np.linalg.det((ref_nodes[1:] - ref_nodes[0]).T)


def numpy_norm():
    P = coords[tets - 1]                       # m x 4 x 3
    X = np.einsum("kq,mkd->mqd", lam, P)       # m x q x 3
    J = np.linalg.det(np.transpose(P[:, 1:] - P[:, :1], (0, 2, 1))) / ref_det
    f = (X[:, :, 0] * X[:, :, 1] - X[:, :, 2]) ** 2
    return np.sqrt(np.sum(f @ rule[:, 3] * J))


def time_numpy():
    best, best_cpu = 1e300, 1e300
    for _ in range(3):
        start, start_cpu = time.perf_counter(), time.thread_time()
        value = numpy_norm()
        best_cpu = min(best_cpu, time.thread_time() - start_cpu)
        best = min(best, time.perf_counter() - start)
    return best, best_cpu, value


# The first round's ours ran above, for the rule; the sides then take turns.
runs = {"l2norm_s": [], "l2norm_cpu_s": [], "numpy_s": [], "numpy_cpu_s": []}
for r in range(rounds):
    if r > 0:
        figures = run_ours()[2]
    best, best_cpu, value = time_numpy()
    runs["l2norm_s"].append(figures["l2norm_s"])
    runs["l2norm_cpu_s"].append(figures["l2norm_cpu_s"])
    runs["numpy_s"].append(best)
    runs["numpy_cpu_s"].append(best_cpu)
ratios = [o / n for o, n in zip(runs["l2norm_s"], runs["numpy_s"])]
ratios_cpu = [o / n for o, n in zip(runs["l2norm_cpu_s"], runs["numpy_cpu_s"])]

exact = np.sqrt(1 / 9 - 1 / 4 + 1 / 3)
print("elements: %d" % len(tets))
print("rule_points: %d" % len(rule))
print("rounds: %d" % rounds)
for key in ("l2norm_s", "numpy_s", "l2norm_cpu_s", "numpy_cpu_s"):
    print("%s: %.4f" % (key, np.median(runs[key])))
print("value: %.17g" % figures["value"])
print("numpy_value: %.17g" % value)
print("exact_value: %.17g" % exact)
print("ratios: " + " ".join("%.3f" % q for q in ratios))
print("ratio: %.3f" % np.median(ratios))
print("ratio_cpu: %.3f" % np.median(ratios_cpu))
sys.exit(0 if abs(figures["value"] - value) <= 1e-12 * value else 1)
