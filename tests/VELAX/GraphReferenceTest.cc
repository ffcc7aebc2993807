// Graphs of finite-element couplings against scipy: gmsh P1 meshes without
// reordering, and METIS and Sloan on a randomly relabelled 9-point grid.

#include <gtest/gtest.h>

#include "NumpyReference.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/SBMBlockDefinition.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;

// Writes a triangle mesh of the unit square and a tetrahedron mesh of the unit cube as raw float64
// files. Gmsh tags need be neither sorted nor contiguous, so argsort and searchsorted turn them
// into 0-based positions: for tags 5, 2, 9 the order is 1, 0, 2, and node 5 is found at sorted
// place 1, which maps to position 0.
constexpr const char* GMSH_SCRIPT = R"PY(
import sys
import numpy as np
import gmsh
d = sys.argv[1]
gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
for name, dim, size in (("tri", 2, 0.05), ("tet", 3, 0.15)):
    gmsh.model.add(name)
    if dim == 2:
        gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    else:
        gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", size)
    gmsh.model.mesh.generate(dim)
    tags, _, _ = gmsh.model.mesh.getNodes()
    _, nodes = gmsh.model.mesh.getElementsByType(2 if dim == 2 else 4)
    order = np.argsort(tags)
    conn = order[np.searchsorted(tags[order], nodes)].reshape(-1, dim + 1)
    np.array([len(tags), dim + 1], dtype=np.float64).tofile(f"{d}/{name}_size")
    conn.astype(np.float64).tofile(f"{d}/{name}_conn")
    gmsh.model.remove()
gmsh.finalize()
)PY";

// Builds 99 x 99 four-node cells on a 100 x 100 grid; the first cell has nodes 0, 100, 1, 101.
// Coupling all nodes of a cell gives the 9-point pattern. The same cells are saved with shuffled
// labels as the input and in row order as the yardstick for fill, and the fixed seed keeps the
// input the same between runs.
constexpr const char* GRID_SCRIPT = R"PY(
import sys
import numpy as np
d = sys.argv[1]
N = 100
rng = np.random.default_rng(20261227)
label = rng.permutation(N * N)
i, j = np.meshgrid(np.arange(N - 1), np.arange(N - 1), indexing="ij")
rowwise = np.stack([i * N + j, (i + 1) * N + j, i * N + j + 1, (i + 1) * N + j + 1], axis=-1).reshape(-1, 4)
for name in ("grid", "rowwise"):
    np.array([N * N, 4], dtype=np.float64).tofile(f"{d}/{name}_size")
label[rowwise].astype(np.float64).tofile(f"{d}/grid_conn")
rowwise.astype(np.float64).tofile(f"{d}/rowwise_conn")
)PY";

// Rebuilds the coupling pattern from the connectivity and compares it with the saved graphs; any
// failure is printed and makes the exit code 1. In plain mode, a row 5 with columns from 2 to 9
// has lower width 3 and upper width 4 and adds 8 to the mean, which is divided as an integer. In
// grid mode the permutation is p[old] = new, so scipy's RCM, which lists old indices in new order,
// is inverted first. The diagonal of 8 outweighs at most eight entries of -1, and NATURAL keeps
// the column order, so the fill reflects the ordering under test.
constexpr const char* CHECK_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla
from scipy.sparse.csgraph import reverse_cuthill_mckee
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
def coupling(name):
    n, k = f(f"{name}_size").astype(np.int64)
    conn = f(f"{name}_conn").astype(np.int64).reshape(-1, k)
    rows = np.repeat(conn, k, axis=1).ravel()
    cols = np.tile(conn, (1, k)).ravel()
    a = sp.coo_matrix((np.ones(rows.size), (rows, cols)), shape=(n, n)).tocsr()
    a.sum_duplicates()
    a.sort_indices()
    return a
def ours(name):
    ip = f(f"{name}_indptr").astype(np.int64)
    ix = f(f"{name}_indices").astype(np.int64)
    return sp.csr_matrix((np.ones(ix.size), ix, ip), shape=(ip.size - 1, ip.size - 1))
def same_pattern(a, b):
    return a.shape == b.shape and np.array_equal(a.indptr, b.indptr) and np.array_equal(a.indices, b.indices)
def profile(a):
    a = sp.csr_matrix(a)
    first = np.array([min(a.indices[a.indptr[r]:a.indptr[r + 1]].min(initial=r), r) for r in range(a.shape[0])])
    return int((np.arange(a.shape[0]) - first).sum() + a.shape[0])
def permuted(a, p):  # p[old] = new, 0-based
    c = a.tocoo()
    return sp.csr_matrix((c.data, (p[c.row], p[c.col])), shape=a.shape)
failures = []
mode = sys.argv[2]
if mode == "plain":
    for name in ("tri", "tet"):
        a = coupling(name)
        if not same_pattern(a, ours(name)):
            failures.append(f"{name}: the graph differs from scipy's CSR")
        n = a.shape[0]
        i = np.arange(n)
        first, last = a.indices[a.indptr[:-1]], a.indices[a.indptr[1:] - 1]
        lower = np.where(np.diff(a.indptr) >= 2, np.maximum(i - first, 0), 0)
        upper = np.maximum(last - i, 0)
        band = [lower.max(), upper.max(), int((lower + upper + 1).sum() // n)]
        got = f(f"{name}_band").astype(np.int64).tolist()
        if got != band:
            failures.append(f"{name}: band {got} differs from numpy's {band}")
else:
    a = coupling("grid")
    n = a.shape[0]
    for name in ("metis", "sloan"):
        p = f(f"{name}_perm").astype(np.int64)
        if sorted(p.tolist()) != list(range(1, n + 1)):
            failures.append(f"{name}: the permutation is not a 1-based bijection")
            continue
        if not same_pattern(permuted(a, p - 1), ours(name)):
            failures.append(f"{name}: the graph is not P A P^T")
    def fill(pattern):
        m = sp.csc_matrix(pattern, dtype=np.float64)
        m.data[:] = -1.0
        m.setdiag(8.0)
        lu = spla.splu(m, permc_spec="NATURAL")
        return lu.L.nnz + lu.U.nnz
    rowwise = coupling("rowwise")
    metis_fill, rowwise_fill = fill(ours("metis")), fill(rowwise)
    print(f"fill metis {metis_fill} rowwise {rowwise_fill}")
    if not metis_fill < rowwise_fill:
        failures.append(f"METIS fill {metis_fill} is not below the row-wise fill {rowwise_fill}")
    rcm = np.empty(n, dtype=np.int64)
    rcm[reverse_cuthill_mckee(a, symmetric_mode=True)] = np.arange(n)
    sloan, random, cm = profile(ours("sloan")), profile(a), profile(permuted(a, rcm))
    print(f"profile sloan {sloan} random {random} rcm {cm}")
    if not (sloan < random and sloan <= 1.1 * cm):
        failures.append(f"Sloan profile {sloan} against random {random} and RCM {cm}")
print("\n".join(failures))
sys.exit(1 if failures else 0)
)PY";

std::vector<double> ReadValues(const ref::TempDir& dir, const std::string& name) {
  return ref::ReadDoubles(dir.File(name));
}

//! The graph of all couplings within each element of one block of free equations.
std::unique_ptr<GraphManager> ElementGraph(const ref::TempDir& dir, const std::string& name,
                                           ReorderingType type, SBMBlockDefinition& block) {
  const std::vector<double> size = ReadValues(dir, name + "_size");
  const std::vector<double> conn = ReadValues(dir, name + "_conn");
  // The size file holds the node count and the nodes per element. Setting both fields to the node
  // count makes every equation a free one.
  block.numEqns = block.lastFreeIndex = UInt(size[0]);
  const std::size_t k = std::size_t(size[1]);
  auto m = std::make_unique<GraphManager>();
  m->SetupInit(1, false, 0, false, 0, 0, false);
  // The manager is handed the address of the caller's block, so the callers declare the block
  // before the manager and it is destroyed after it.
  m->RegisterBlock(0, &block);
  // All unknowns belong to block 0, so this list stays zero and only the equation numbers change
  // per element.
  StdVector<UInt> blocks(UInt(k), 0);
  StdVector<int> eqns(UInt(k), 0);
  for (std::size_t e = 0; e + k <= conn.size(); e += k) {
    // Connectivity is 0-based but equation numbers start at 1, so node 0 becomes equation 1.
    for (std::size_t c = 0; c < k; ++c)
      eqns[UInt(c)] = int(conn[e + c]) + 1;
    // Passing the same lists for rows and columns couples each node of the element with all its
    // nodes, itself included, just as the repeat and tile in the check script do.
    m->AddElementCouplings(blocks, eqns, blocks, eqns, true);
  }
  // One ordering type is given per block, and there is a single block. The graph is read only
  // after this call.
  m->FinaliseAssembly(StdVector<ReorderingType>{type});
  return m;
}

// Saves the compressed row form: the row pointer has one entry more than there are rows, and its
// last value is the number of column indices. The check script uses both arrays as they are, so
// they must be 0-based with sorted columns to match scipy's.
void SaveGraph(const ref::TempDir& dir, const std::string& name, const BaseGraph& g) {
  std::vector<double> ip(g.GetRowPointer(), g.GetRowPointer() + g.GetNumRows() + 1);
  std::vector<double> ix(g.GetColPointer(), g.GetColPointer() + g.GetNnz());
  ref::WriteDoubles(dir.File(name + "_indptr"), ip.data(), ip.size());
  ref::WriteDoubles(dir.File(name + "_indices"), ix.data(), ix.size());
}

// Without reordering, the graph must equal scipy's pattern entry by entry, and the three band
// figures must equal those numpy derives from that pattern.
TEST(GraphReference, GmshCouplingsMatchScipyAndNumpyBands) {
  ref::TempDir dir;
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, GMSH_SCRIPT, &log), 0) << log;
  for (const std::string name : {"tri", "tet"}) {
    SBMBlockDefinition block;
    auto m = ElementGraph(dir, name, NO_REORDERING, block);
    BaseGraph& g = *m->GetGraph(0, 0);
    SaveGraph(dir, name, g);
    UInt lower = 0, upper = 0, mean = 0;
    g.GetBandWith(lower, upper, mean);
    const double band[] = {double(lower), double(upper), double(mean)};
    // The order lower, upper, mean is the one in which the script builds its own list.
    ref::WriteDoubles(dir.File(name + "_band"), band, 3);
    // Even without reordering a permutation is available, and it must be the 1-based identity.
    Permutation p;
    m->GetReordering(0, p);
    for (UInt i = 0; i < p.GetSize(); ++i)
      ASSERT_EQ(p[i], i + 1);
  }
  // The checker runs last, since it reads the files that the loop has saved for both meshes.
  ref::WriteFile(dir.File("check.py"), CHECK_SCRIPT);
  // The last argument selects the branch of the script. Its error stream joins the log, so a
  // Python traceback shows up in the test message too.
  EXPECT_EQ(ref::RunCommand(ref::Python() + " '" + dir.File("check.py") + "' '" + dir.Path().string() +
                                "' plain 2>&1",
                            &log),
            0)
      << log;
}

// Exact orderings are not prescribed. Each must be a bijection that turns the input pattern into
// the saved graph, METIS must give less fill than the row-wise numbering, and Sloan must beat the
// shuffled profile and stay within 1.1 times that of RCM.
TEST(GraphReference, MetisAndSloanOnARelabelledGrid) {
  ref::TempDir dir;
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, GRID_SCRIPT, &log), 0) << log;
  // The names are also the file prefixes that the check script looks for.
  for (const auto& [name, type] : {std::pair<std::string, ReorderingType>{"metis", METIS}, {"sloan", SLOAN}}) {
    SBMBlockDefinition block;
    auto m = ElementGraph(dir, "grid", type, block);
    SaveGraph(dir, name, *m->GetGraph(0, 0));
    Permutation p;
    m->GetReordering(0, p);
    // The values are saved 1-based as they come; the script checks for the range 1 to n and
    // subtracts 1 before permuting.
    std::vector<double> perm(p.begin(), p.end());
    ref::WriteDoubles(dir.File(name + "_perm"), perm.data(), perm.size());
  }
  ref::WriteFile(dir.File("check.py"), CHECK_SCRIPT);
  EXPECT_EQ(ref::RunCommand(ref::Python() + " '" + dir.File("check.py") + "' '" + dir.Path().string() +
                                "' grid 2>&1",
                            &log),
            0)
      << log;
}

} // namespace
} // namespace Tessaron
