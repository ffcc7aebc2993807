// The diagonal and the variable-block-row matrices: refusals, the block
// structure built from a graph with block ranges, and products against numpy.

#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "MatVec/Diag_Matrix.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/VBR_Matrix.hh"
#include "NumpyReference.hh"
#include "SparseFixtures.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
using Test::Entries;
using Test::ErrorOf;

//! A finalised square graph whose rows are grouped into the given blocks
//! (each block a list of consecutive indices, so the numbering stays).
std::unique_ptr<BaseGraph> BlockGraph(UInt n, const std::vector<std::vector<UInt>>& blocks,
                                      const Entries& entries) {
  // The graph receives only the address of this list, so static storage keeps that address valid
  // after the function returns. There is one list for all calls: the next call overwrites it, so
  // it describes the blocks of the latest graph only.
  static StdVector<StdVector<UInt>> subBlocks;
  subBlocks = StdVector<StdVector<UInt>>(UInt(blocks.size()));
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (UInt i : blocks[b])
      subBlocks[UInt(b)].Push_back(i);
  auto graph = std::make_unique<BaseGraph>(n, n, 4);
  // Each entry goes in as a coupling of one row with one column, so the graph holds exactly the
  // listed pairs and nothing is added to fill a block.
  for (const auto& [r, c] : entries)
    graph->AddCouplings({r}, {c});
  // The blocks must be set before FinaliseAssembly, which builds the final structure.
  // NO_REORDERING keeps the original indices, which the tests use to address entries.
  graph->SetSubBlocks(&subBlocks);
  Permutation perm;
  graph->FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
  return graph;
}

TEST(Diag_Matrix, EntriesSizesAndRefusals) {
  Diag_Matrix<Double> d(3);
  // An off-diagonal contribution is dropped without an error. Had it been added to row 2, the next
  // line would bring that row to 10 and not to the 5 printed below.
  d.AddToMatrixEntry(2, 3, 5.0);
  d.AddToMatrixEntry(2, 2, 5.0);
  d.SetDiagEntry(0, -4.0);
  // Row 1 has not been written so far and is expected to print as zero, so the constructor must
  // clear the values.
  EXPECT_EQ(d.Print(' ', '\n'), "0 -4.000000e+00\n1 0.000000e+00\n2 5.000000e+00\n\n");
  EXPECT_EQ(d.GetRowSize(1), 1u);
  EXPECT_EQ(d.GetMaxRowSize(), 0u);
  EXPECT_EQ(d.GetMaxDiag(), 5.0);
  EXPECT_EQ(d.Dump(), "Dump() not implemented");
  // Ten complex values of 16 bytes each give 160; the object itself is not counted.
  EXPECT_EQ(Diag_Matrix<Complex>(10).GetMemoryUsage(), 160.0);
  EXPECT_EQ(d.TransferPatternToPool(nullptr), 0u);
  const StdMatrix::IndexSet none;
  Diag_Matrix<Complex> z(3);
  // Each pair holds a call and the exact message it must raise. The argument types select the
  // overload: the cast to StdMatrix picks the pattern copy from a matrix, and a Complex value on
  // the real matrix ends in the StdMatrix version with its different text.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { d.ExportMatrixMarket("x.mtx", ""); }, "Diag_Matrix does not support ExportMatrixMarket()."},
      {[&] { d.SetSparsityPattern(static_cast<const StdMatrix&>(z)); },
       "Diag_Matrix do not support a SetSparsityPattern"},
      {[&] { d.SetMatrixEntry(0, 0, 1.0, false); }, "Diag_Matrix do not support SetMatrixEntry"},
      {[&] { z.SetMatrixEntry(0, 0, Complex(1), false); }, "Diag_Matrix do not support SetMatrixEntry"},
      {[&] { d.SetMatrixEntry(0, 0, Complex(1), false); }, "StdMatrix::SetMatrixEntry(): Not implemented here"},
      {[&] { Double v; d.GetMatrixEntry(0, 0, v); }, "Diag_Matrix do not support GetMatrixEntry"},
      {[&] { d.GetRowPointer(); }, "Diag_Matrix do not support GetRowPointer"},
      {[&] { d.GetColPointer(); }, "Diag_Matrix do not support GetColPointer"},
      {[&] { d.Add(Complex(1), d); }, "Complex Add is not implemented for Diag_Matrix."},
      {[&] { d.Add(Complex(1), d, none, none); }, "Complex Add is not implemented for Diag_Matrix."},
      {[&] { d.Add(1.0, d, none, none); }, "Not implemented"},
      {[&] { d.Scale(2.0, none, none); }, "Implement me"},
      {[&] { z.Scale(Complex(2)); }, "BaseMatrix::Scale: Method must be implemented by derived class, but is not!"},
      {[&] { Diag_Matrix<Double> copy(d); }, "Diag_Matrix do not support a copy form a matrix"},
  };
  // The index k is printed on failure, since the callables themselves have no readable name.
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
  // The diagonal of d is still (-4, 0, 5), as none of the refused calls may have changed it.
  // Adding 3 * (0, 2, 0) gives (-4, 6, 5), and halving gives (-2, 3, 2.5).
  Diag_Matrix<Double> e(3);
  e.SetDiagEntry(1, 2.0);
  d.Add(3.0, e);
  d.Scale(0.5);
  EXPECT_EQ(d.GetDiagValue(0), -2.0);
  EXPECT_EQ(d.GetDiagValue(1), 3.0);
  EXPECT_EQ(d.GetDiagValue(2), 2.5);
}

// With zero rows the product has nothing to write, so y keeps its 7.0 although its size differs
// from the matrix. The maximum over no entries is the tiny negative number -1e-70, not zero.
TEST(Diag_Matrix, EmptyMatrixLeavesOperandsAlone) {
  Diag_Matrix<Double> d(0);
  Vector<Double> x, y(2, 7.0);
  d.Mult(x, y);
  EXPECT_EQ(y[0], 7.0);
  EXPECT_EQ(d.GetMaxDiag(), -1e-70);
}

TEST(VBR_Matrix, ExampleBlockAndLookUps) {
  // Block rows and columns {0-1, 2-3}; rows 0 and 1 hold only (0, 3).
  auto graph = BlockGraph(4, {{0, 1}, {2, 3}}, {{0, 3}, {2, 2}, {3, 3}, {3, 0}});
  // Three of the four possible blocks are stored: (0, 1) through entry (0, 3), (1, 0) through (3,
  // 0), and (1, 1) through the two diagonal entries. Each is a dense 2 x 2 block, hence 12 values
  // for 4 graph entries.
  VBR_Matrix<Double> a(4, 4, graph->GetNnz());
  // Square, but the diagonal of rows 0 and 1 lies in no stored block.
  EXPECT_EQ(ErrorOf([&] { a.SetSparsityPattern(*graph); }), "Index pair (0, 0) not found");
  // The argument counts block rows here and the result counts blocks: block row 0 has one, block
  // row 1 has two. These checks also show that the structure is complete although
  // SetSparsityPattern raised.
  EXPECT_EQ(a.GetRowSize(0), 1u);
  EXPECT_EQ(a.GetRowSize(1), 2u);
  EXPECT_EQ(a.GetNumValues(), 12u);
  UInt br, bc, nb;
  a.GetDiagBlockInfo(br, bc, nb);
  EXPECT_EQ(std::vector<UInt>({br, bc, nb}), std::vector<UInt>({2, 2, 3}));
  EXPECT_EQ(a.GetNumOffDiagEntries(), 2u);
  // Entry (1, 2) is not in the graph but can be written, because it shares the stored block of
  // rows 0-1 and columns 2-3 with (0, 3).
  a.SetMatrixEntry(1, 2, 7.5, false);
  // Starting from -1 makes sure that the zero expected next was really written by the call.
  Double v = -1;
  a.GetMatrixEntry(0, 2, v); // inside the stored block, not in the graph
  EXPECT_EQ(v, 0.0);
  a.GetMatrixEntry(1, 2, v);
  EXPECT_EQ(v, 7.5);
  // Entry (1, 1) belongs to block (0, 0), which is not stored. Row 9 lies outside the matrix
  // altogether and is reported with the same wording.
  EXPECT_EQ(ErrorOf([&] { a.GetMatrixEntry(1, 1, v); }), "Index pair (1, 1) not found");
  EXPECT_EQ(ErrorOf([&] { a.AddToMatrixEntry(9, 0, 1.0); }), "Index pair (9, 0) not found");
}

// Without block ranges each of the five graph entries becomes a 1 x 1 block, so there are 3 block
// rows, 3 block columns, 5 blocks and 5 values.
TEST(VBR_Matrix, WithoutRangesEveryEntryIsABlock) {
  auto graph = ref::FinalisedGraph(3, {{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}});
  VBR_Matrix<Complex> a(3, 3, graph->GetNnz());
  a.SetSparsityPattern(*graph);
  UInt br, bc, nb;
  a.GetDiagBlockInfo(br, bc, nb);
  EXPECT_EQ(std::vector<UInt>({br, bc, nb, a.GetNumValues()}), std::vector<UInt>({3, 3, 5, 5}));
  EXPECT_EQ(a.GetMaxRowSize(), 0u);
  EXPECT_EQ(a.GetRowPointer(), nullptr);
  EXPECT_EQ(a.GetDataPointer(), nullptr);
  a.SetDiagEntry(2, Complex(3, 4));
  // For complex entries the modulus is compared: |3 + 4i| = 5.
  EXPECT_EQ(a.GetMaxDiag(), 5.0);
  Vector<Complex> x(3, Complex(1, 1)), y(3);
  // These calls run on a complex matrix without block ranges. MultAdd, CompRes and MultTAdd do
  // work for the real matrix with ranges in the numpy test below.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { a.MultAdd(x, y); }, "General case not implemented"},
      {[&] { a.CompRes(y, x, x); }, "General case not implemented"},
      {[&] { a.MultTAdd(x, y); }, "Not implemented"},
      {[&] { a.MultT(x, y); }, "Implement me"},
      {[&] { a.Print(); }, "Implement me"},
      {[&] { a.Scale(2.0); }, "Not implemented"},
      {[&] { a.Add(1.0, a); }, "Implement me"},
      {[&] { a.Add(Complex(1), a); }, "Complex Add-subset is not implemented for VBR_Matrix."},
      {[&] { a.SetSparsityPattern(static_cast<const StdMatrix&>(a)); },
       "VBR_Matrix::SetSparsityPattern: Not implemented"},
  };
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
  // The copy must bring along both the block structure, which the lookup needs, and the values.
  VBR_Matrix<Complex> copy(a);
  Complex v;
  copy.GetMatrixEntry(2, 2, v);
  EXPECT_EQ(v, Complex(3, 4));
}

// Complex vectors are stored as alternating real and imaginary parts, which c() joins and the
// final stack splits again. The keys of out and zout must equal the map keys in the test, as
// results are found under "ref_" plus the key. D.T equals D, so the transposed diagonal products
// differ from the plain ones only if the code wrongly conjugates.
constexpr const char* PRODUCT_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.io
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
def c(n):
    r = f(n)
    return r[0::2] + 1j * r[1::2]
A = scipy.io.mmread(f"{d}/vbr.mtx").toarray()
Z = scipy.io.mmread(f"{d}/zvbr.mtx").toarray()
assert Z.dtype.kind == "c"
x, y0, xd, yd = f("x"), f("y0"), c("xd"), c("yd")
dg = c("diag")
out = {"multadd": y0 + A @ x, "multsub": y0 - A @ x, "compres": y0 - A @ x,
       "multtadd": y0 + A.T @ x, "multtsub": y0 - A.T @ x, "mult": A @ x}
for k, v in out.items():
    v.astype(np.float64).tofile(f"{d}/ref_{k}")
D = np.diag(dg)
zout = {"zmult": Z @ xd, "dmult": D @ xd, "dmultadd": yd + D @ xd, "dmultsub": yd - D @ xd,
        "dcompres": yd - D @ xd, "dmultt": D.T @ xd, "dmulttadd": yd + D.T @ xd,
        "dmulttsub": yd - D.T @ xd}
for k, v in zout.items():
    np.stack([v.real, v.imag], axis=1).ravel().tofile(f"{d}/ref_{k}")
)PY";

TEST(VBR_Matrix, ProductsAndExportAgreeWithNumpy) {
  const UInt n = 7;
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1, 1);
  // Every diagonal entry is present, because SetSparsityPattern raises if a diagonal entry of a
  // square matrix lies in no stored block.
  Entries entries;
  for (UInt i = 0; i < n; ++i)
    entries.push_back({i, i});
  for (auto [r, c] : Entries{{0, 5}, {3, 1}, {6, 2}, {4, 6}})
    entries.push_back({r, c});
  // The diagonal blocks hold 9 + 1 + 9 values. Entries (0, 5), (3, 1) and (6, 2) add blocks of 9,
  // 3 and 9, while (4, 6) falls into the last diagonal block, so 40 of the 49 positions are
  // stored.
  auto graph = BlockGraph(n, {{0, 1, 2}, {3}, {4, 5, 6}}, entries);
  VBR_Matrix<Double> a(n, n, graph->GetNnz());
  VBR_Matrix<Complex> z(n, n, graph->GetNnz());
  a.SetSparsityPattern(*graph);
  z.SetSparsityPattern(*graph);
  for (UInt r = 0; r < n; ++r)
    for (UInt c = 0; c < n; ++c)
      try {
        // All positions are tried and the exception sorts out the 9 that are not stored. Both
        // matrices share one graph, so they accept the same positions.
        a.SetMatrixEntry(r, c, u(gen), false);
        z.SetMatrixEntry(r, c, Complex(u(gen), u(gen)), false);
      } catch (const Exception&) {
        // (r, c) lies in no stored block
      }
  Matrix<Double> block;
  a.GetDiagBlock(2, block);
  // Diagonal block 2 starts at row and column 4, so local entry (1, 2) is global entry (5, 6). The
  // change comes before the export, so that numpy works with it too.
  block[1][2] = 42.0;
  a.SetDiagBlock(2, block);
  Double v;
  a.GetMatrixEntry(5, 6, v);
  EXPECT_EQ(v, 42.0);

  ref::TempDir dir;
  a.ExportMatrixMarket(dir.File("vbr.mtx"), "");
  z.ExportMatrixMarket(dir.File("zvbr.mtx"), "");
  Vector<Double> x(n), y0(n);
  Vector<Complex> xd(n), yd(n);
  Diag_Matrix<Complex> dm(n);
  for (UInt i = 0; i < n; ++i) {
    x[i] = u(gen);
    y0[i] = u(gen);
    xd[i] = Complex(u(gen), u(gen));
    yd[i] = Complex(u(gen), u(gen));
    dm.SetDiagEntry(i, Complex(u(gen), u(gen)));
  }
  ref::WriteDoubles(dir.File("x"), x.GetPointer(), n);
  ref::WriteDoubles(dir.File("y0"), y0.GetPointer(), n);
  ref::WriteComplex(dir.File("xd"), xd.GetPointer(), n);
  ref::WriteComplex(dir.File("yd"), yd.GetPointer(), n);
  ref::WriteComplex(dir.File("diag"), dm.GetDataPointer(), n);
  std::string log;
  // A failed script leaves no reference files to read, so the test stops here and shows the
  // script's output.
  ASSERT_EQ(ref::RunReference(dir, PRODUCT_SCRIPT, &log), 0) << log;

  std::map<std::string, Vector<Double>> real;
  // The assignment yields a reference to the map entry, so the product is written straight into
  // the map. The 9.0 would show up in the result if Mult added to its target instead of
  // overwriting it.
  a.Mult(x, real["mult"] = Vector<Double>(n, 9.0));
  a.MultAdd(x, real["multadd"] = y0);
  a.MultSub(x, real["multsub"] = y0);
  // CompRes takes the result first, then x and the right-hand side, and gives y0 - A x, the same
  // value as MultSub.
  a.CompRes(real["compres"] = Vector<Double>(n), x, y0);
  a.MultTAdd(x, real["multtadd"] = y0);
  a.MultTSub(x, real["multtsub"] = y0);
  for (const auto& [name, got] : real) {
    const auto want = ref::ReadDoubles(dir.File("ref_" + name));
    ASSERT_EQ(want.size(), n) << name;
    for (UInt i = 0; i < n; ++i)
      EXPECT_NEAR(got[i], want[i], 1e-14) << name << " " << i;
  }
  std::map<std::string, Vector<Complex>> cplx;
  z.Mult(xd, cplx["zmult"] = Vector<Complex>(n, Complex(9)));
  dm.Mult(xd, cplx["dmult"] = Vector<Complex>(n, Complex(9)));
  dm.MultAdd(xd, cplx["dmultadd"] = yd);
  dm.MultSub(xd, cplx["dmultsub"] = yd);
  dm.CompRes(cplx["dcompres"] = Vector<Complex>(n), xd, yd);
  dm.MultT(xd, cplx["dmultt"] = Vector<Complex>(n, Complex(9)));
  dm.MultTAdd(xd, cplx["dmulttadd"] = yd);
  dm.MultTSub(xd, cplx["dmulttsub"] = yd);
  for (const auto& [name, got] : cplx) {
    const auto want = ref::ReadComplex(dir.File("ref_" + name));
    ASSERT_EQ(want.size(), n) << name;
    for (UInt i = 0; i < n; ++i)
      EXPECT_NEAR(std::abs(got[i] - want[i]), 0.0, 1e-14) << name << " " << i;
  }
}

} // namespace
} // namespace Tessaron
