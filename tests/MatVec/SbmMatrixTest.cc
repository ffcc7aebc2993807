// The matrix factories and the block matrix: creation table, copies and
// views, the sub-matrix checks, and block products against numpy.

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "MatVec/Diag_Matrix.hh"
#include "MatVec/GenerateStdMatrixObject.hh"
#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "NumpyReference.hh"
#include "VELAX/external/lapack/LapackGBMatrix.hh"
#include "SparseFixtures.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
using Test::ErrorOf;
using Test::WarningsOf;
using Strings = std::vector<std::string>;

TEST(GenerateStdMatrixObject, CreationTable) {
  // The refusal messages below contain type names, which come from these tables.
  ref::InitStartupTables();
  // The count of 28 covers both triangles. Symmetric storage keeps the 10 diagonal entries and
  // half of the other 18, so 10 + 9 = 19.
  std::unique_ptr<StdMatrix> s(GenerateStdMatrixObject(DOUBLE, SPARSE_SYM, 10, 10, 28));
  ASSERT_NE(dynamic_cast<SCRS_Matrix<Double>*>(s.get()), nullptr);
  EXPECT_EQ(dynamic_cast<SCRS_Matrix<Double>&>(*s).GetNumStoredEntries(), 19u);
  EXPECT_EQ(s->GetNnz(), 28u);
  // An odd remainder is rounded down: 29 - 10 = 19 gives 9 pairs, hence 19 stored entries again.
  s.reset(GenerateStdMatrixObject(DOUBLE, SPARSE_SYM, 10, 10, 29));
  EXPECT_EQ(dynamic_cast<SCRS_Matrix<Double>&>(*s).GetNumStoredEntries(), 19u);
  // For a diagonal matrix the row count decides alone; the 3 columns and the count of 100 are
  // ignored.
  s.reset(GenerateStdMatrixObject(COMPLEX, DIAG, 7, 3, 100));
  ASSERT_NE(dynamic_cast<Diag_Matrix<Complex>*>(s.get()), nullptr);
  EXPECT_EQ(std::vector<UInt>({s->GetNumRows(), s->GetNumCols(), s->GetNnz()}),
            std::vector<UInt>({7, 7, 7}));
  EXPECT_EQ(s->GetMaxDiag(), 0.0);
  s.reset(GenerateStdMatrixObject(COMPLEX, SPARSE_NON_SYM, 4, 6, 9));
  ASSERT_NE(dynamic_cast<CRS_Matrix<Complex>*>(s.get()), nullptr);
  // No pattern has been set yet, so no order of the columns can be promised.
  EXPECT_EQ(dynamic_cast<CRS_Matrix<Complex>&>(*s).GetSubFormat(), UNSORTED);
  // The band matrix reports its own entry-type codes: a request for DOUBLE answers F77_REAL8, and
  // COMPLEX answers F77_COMPLEX16.
  s.reset(GenerateStdMatrixObject(DOUBLE, LAPACK_GB_MATRIX, 5, 5, 0));
  ASSERT_NE((dynamic_cast<LapackGBMatrix<Double, Double>*>(s.get())), nullptr);
  EXPECT_EQ(s->GetEntryType(), F77_REAL8);
  s.reset(GenerateStdMatrixObject(COMPLEX, LAPACK_GB_MATRIX, 5, 5, 0));
  ASSERT_NE((dynamic_cast<LapackGBMatrix<Complex, Complex>*>(s.get())), nullptr);
  EXPECT_EQ(s->GetEntryType(), F77_COMPLEX16);
  // For these storage types an unsupported entry type yields a null pointer, whereas the band
  // matrix and an unknown storage type throw. A caller has to handle both ways of failing.
  EXPECT_EQ(GenerateStdMatrixObject(INTEGER, SPARSE_NON_SYM, 5, 5, 9), nullptr);
  EXPECT_EQ(GenerateStdMatrixObject(INTEGER, VARIABLE_BLOCK_ROW, 5, 5, 9), nullptr);
  // Each call is wrapped so that it runs inside ErrorOf and not while the table is built. The
  // diagonal matrix shows that the copying factory covers fewer types than the creating one.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[] { GenerateStdMatrixObject(DOUBLE, LAPACK_GB_MATRIX, 5, 6, 0); },
       "Request for a non-square LapackGBMatrix"},
      {[] { GenerateStdMatrixObject(INTEGER, LAPACK_GB_MATRIX, 5, 5, 0); },
       "Unable to generate LapackGBMatrix"},
      {[] { GenerateStdMatrixObject(DOUBLE, NO_STORAGE_TYPE, 5, 5, 0); },
       "GenerateStdMatrixObject: Request for unknown MatrixStorageType"},
      {[] { GenerateStdMatrixObject(Diag_Matrix<Double>(3)); },
       "GenerateStdMatrixObject: Failed to generate StdMatrix by copying an StdMatrix of type "
       "( sType = diag , eType = double"},
      {[] { GenerateVectorObject(INTEGER, 4); }, "GenerateVectorObject: Failed to generate vector object"},
  };
  // The index is printed on failure, because the rows of the table have no names.
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
}

TEST(GenerateStdMatrixObject, CopiesKeepFormatPatternAndValues) {
  auto a = ref::CrsOf<Complex>(3, {{0, 0}, {1, 2}, {2, 1}});
  a->SetMatrixEntry(1, 2, Complex(2, 3), false);
  // The copy is made between two writes to the same entry: it must hold the 2 + 3i from before,
  // not the zero written afterwards.
  std::unique_ptr<StdMatrix> copy(GenerateStdMatrixObject(*a));
  auto& c = dynamic_cast<CRS_Matrix<Complex>&>(*copy);
  a->SetMatrixEntry(1, 2, Complex(0), false);
  Complex v;
  c.GetMatrixEntry(1, 2, v);
  EXPECT_EQ(v, Complex(2, 3));
  // Different addresses rule out a shared value array.
  EXPECT_NE(c.GetDataPointer(), a->GetDataPointer());
}

TEST(GenerateVectorObject, ShapedByTheMatrix) {
  std::unique_ptr<BaseVector> v(GenerateVectorObject(F77_COMPLEX16, 4));
  EXPECT_EQ(dynamic_cast<Vector<Complex>&>(*v).GetSize(), 4u);
  // A 3 x 5 matrix gives a vector of 5 entries, the length needed to multiply the matrix with it.
  CRS_Matrix<Double> a(3, 5, 0);
  // NO_ENTRY_TYPE means that the matrix decides the type; a given type overrides it, as the
  // complex vector for this real matrix shows.
  v.reset(GenerateVectorObject(a, NO_ENTRY_TYPE));
  EXPECT_EQ(dynamic_cast<Vector<Double>&>(*v).GetSize(), 5u);
  v.reset(GenerateVectorObject(a, COMPLEX));
  EXPECT_EQ(dynamic_cast<Vector<Complex>&>(*v).GetSize(), 5u);
  // A block matrix gives one vector block per block column. Block column 0 holds matrices with 3
  // columns and so gets 3 entries; block column 1 holds none, so its vector block stays null.
  SBM_Matrix sbm(2, 2, false);
  sbm.SetSubMatrix(0, 0, DOUBLE, SPARSE_NON_SYM, 3, 3, 0);
  sbm.SetSubMatrix(1, 0, DOUBLE, SPARSE_NON_SYM, 2, 3, 0);
  v.reset(GenerateVectorObject(sbm, NO_ENTRY_TYPE));
  auto& s = dynamic_cast<SBM_Vector&>(*v);
  ASSERT_EQ(s.GetSize(), 2u);
  EXPECT_EQ(s.GetSubVector(0).GetSize(), 3u);
  EXPECT_EQ(s.GetBlock(1), nullptr);
  EXPECT_EQ(s.GetEntryType(), DOUBLE);
}

TEST(SBM_Matrix, SetSubMatrixChecks) {
  ref::InitStartupTables();
  // The defaults are a real block and no overwriting, so each call below spells out only what
  // makes its case special.
  const auto put = [](SBM_Matrix& m, UInt r, UInt c, UInt rows, UInt cols, bool overwrite = false,
                      MatrixEntryType type = DOUBLE) {
    m.SetSubMatrix(r, c, type, SPARSE_NON_SYM, rows, cols, 0, overwrite, true);
  };
  SBM_Matrix m(3, 3, false);
  // The block matrix has no entry type until its first block brings one; later blocks must match
  // it.
  EXPECT_EQ(m.GetEntryType(), NO_ENTRY_TYPE);
  EXPECT_EQ(m.GetStructureType(), SBM);
  put(m, 1, 1, 4, 5);
  EXPECT_EQ(m.GetEntryType(), DOUBLE);
  // Kept only as an address to compare with later, never read through.
  const StdMatrix* old = m.GetPointer(1, 1);
  // Extra dimensions make this a view of the leading 2 x 2 blocks, which shares the block pointers
  // and may not set blocks itself.
  SBM_Matrix view(m, 2, 2);
  EXPECT_EQ(view.GetPointer(1, 1), old);
  SBM_Matrix sym(3, 3, true);
  // The block of 4 x 5 at (1,1) is the neighbour against which rows and columns are checked, and
  // each refusal leaves it in place for the next case. The type mismatch passes overwrite as true,
  // since otherwise the occupied position would be the reason for the refusal. The four size cases
  // approach from the right, left, below and above; their texts differ in spacing, so a match also
  // tells which check fired.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { put(view, 0, 0, 1, 1); },
       "As this is a weak copy of a SBM-matrix, I refuse to set a submatrix"},
      {[&] { put(m, 1, 1, 4, 5); },
       "SBM_Matrix::SetSubMatrix: Cowardly refusing the over-write sub-matrix at position ( 1 , 1 )"},
      {[&] { put(m, 1, 1, 4, 5, true, COMPLEX); },
       "SBM_Matrix::SetSubMatrix: Entry type 'complex' does not match entry type 'double' of "
       "other sub-matrices"},
      {[&] { put(m, 1, 2, 3, 5); },
       "SBM_Matrix::SetSubMatrix: Cannot insert matrix at (1,2) with 3 rows, since matrix at "
       "(1,1) has 4 rows!"},
      {[&] { put(m, 1, 0, 3, 5); },
       "SBM_Matrix::SetSubMatrix: Cannot insert matrix at (1,0) with 3rows, since matrix at "
       "(1,1) has 4 rows!"},
      {[&] { put(m, 2, 1, 4, 6); },
       "SBM_Matrix::SetSubMatrix: Cannot insert matrix at (2 , 1) with 6 columns, since matrix "
       "at (1,1) has 5 column!"},
      {[&] { put(m, 0, 1, 4, 6); },
       "SBM_Matrix::SetSubMatrix: Cannot insert matrix at (0,1) with 6columns, since matrix at "
       "(1,1) has 5 column!"},
      {[&] { SBM_Matrix(2, 3, true); },
       "SBM_Matrix::SBM_Matrix: Request for a symmetric SBM_Matrix of dimension 2 x 3! However, "
       "we only support square symmetric matrices!"},
  };
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(ErrorOf(cases[k].first), cases[k].second) << k;
  // A block below the diagonal of a symmetric matrix is skipped with a warning and no exception,
  // so the caller finds a null pointer at that position.
  EXPECT_EQ(WarningsOf([&] { put(sym, 1, 0, 1, 1); }),
            Strings{"SBM_Matrix::SetSubMatrix: Not setting sub-matrix at position ( 1 , 0 ), since "
                    "SBM_Matrix is symmetric we only store its triangle!"});
  EXPECT_EQ(sym.GetPointer(1, 0), nullptr);
  // A refused overwrite keeps the old block; an accepted one replaces it.
  put(m, 1, 2, 4, 1);
  // The new neighbour at (1,2) has 4 rows, so a replacement with 3 rows does not fit. The check
  // has to come before the old block is given up, or the refusal would leave a hole.
  EXPECT_EQ(ErrorOf([&] { put(m, 1, 1, 3, 5, true); }),
            "SBM_Matrix::SetSubMatrix: Cannot insert matrix at (1,1) with 3rows, since matrix at "
            "(1,2) has 4 rows!");
  EXPECT_EQ(m.GetPointer(1, 1), old);
  // The same shape as before fits both neighbours, so this overwrite goes through and is reported
  // as a warning.
  EXPECT_EQ(WarningsOf([&] { m.SetSubMatrix(1, 1, DOUBLE, SPARSE_NON_SYM, 4, 5, 0, true, false); }),
            Strings{"SBM_Matrix got overwritten"});
  EXPECT_NE(m.GetPointer(1, 1), old);
  EXPECT_NE(m.GetPointer(1, 1), nullptr);
  EXPECT_EQ(m.GetPointer(0, 0), nullptr);
}

TEST(SBM_Matrix, TextCopiesViewsAndAdd) {
  SBM_Matrix empty(1, 1, false);
  // A position without a block is still listed in the text, and it counts as zero for the diagonal
  // and the memory.
  EXPECT_EQ(empty.Print(), "sub-matrix #0 - 0\n\n-EMPTY-\n");
  EXPECT_EQ(empty.GetMaxDiag(), 0.0);
  EXPECT_EQ(empty.GetMemoryUsage(), 0.0);
  // Scaling is not provided for the block matrix as a whole, so the call ends in the refusal of
  // the base class.
  EXPECT_EQ(ErrorOf([&] { empty.Scale(2.0); }),
            "BaseMatrix::Scale: Method must be implemented by derived class, but is not!");

  auto graph = ref::FinalisedGraph(2, {{0, 0}, {1, 1}, {0, 1}});
  SBM_Matrix a(2, 2, false), b(2, 2, false);
  // Both matrices get a block at (0,0), but only b gets one at (1,1), so that Add meets a present
  // and a missing target block.
  for (SBM_Matrix* m : {&a, &b}) {
    m->SetSubMatrix(0, 0, DOUBLE, SPARSE_NON_SYM, 2, 2, graph->GetNnz());
    m->GetPointer(0, 0)->SetSparsityPattern(*graph);
  }
  b.SetSubMatrix(1, 1, DOUBLE, SPARSE_NON_SYM, 2, 2, graph->GetNnz());
  b.GetPointer(1, 1)->SetSparsityPattern(*graph);
  b.GetPointer(0, 0)->SetDiagEntry(1, 3.0);
  b.GetPointer(1, 1)->SetMatrixEntry(0, 1, -1.5, false);
  a.GetPointer(0, 0)->SetDiagEntry(1, 1.0);
  // The present block gives 1 + 2 * 3 = 7 on the diagonal. The missing block (1,1) is created from
  // the operand and scaled: 2 * -1.5 = -3.
  a.Add(2.0, b);
  Double v;
  a.GetPointer(0, 0)->GetDiagEntry(1, v);
  EXPECT_EQ(v, 7.0);
  a.GetPointer(1, 1)->GetMatrixEntry(0, 1, v);
  EXPECT_EQ(v, -3.0);
  EXPECT_EQ(a.GetMaxDiag(), 7.0);
  // Both blocks have the same size and pattern, so the total is twice the memory of one.
  EXPECT_EQ(a.GetMemoryUsage(), 2 * a.GetPointer(0, 0)->GetMemoryUsage());
  {
    // The plain copy constructor clones the blocks, while the one with dimensions below only
    // borrows them.
    SBM_Matrix deep(a);
    SBM_Matrix view(a, 1, 1);
    EXPECT_NE(deep.GetPointer(1, 1), a.GetPointer(1, 1));
    EXPECT_EQ(view.GetPointer(0, 0), a.GetPointer(0, 0));
    deep.GetPointer(1, 1)->GetMatrixEntry(0, 1, v);
    EXPECT_EQ(v, -3.0);
  }
  a.GetPointer(1, 1)->GetMatrixEntry(0, 1, v); // the view deleted nothing
  EXPECT_EQ(v, -3.0);

  SBM_Matrix small(1, 2, false), sym(2, 2, true);
  SBM_Matrix::IndexMap rows, cols;
  // c has no blocks, so a subset Add would first have to copy the operand's block and then scale
  // it on index sets. That scaling is refused, with one message for a real factor and another for
  // a complex one.
  SBM_Matrix c(2, 2, false);
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { a.Add(1.0, small); },
       "SBM_Matrix::Add: Cannot add a 1 x 2 block matrix to a 2 x 2 one"},
      {[&] { a.Add(1.0, sym); },
       "SBM_Matrix::Add: Cannot mix symmetric and unsymmetric matrices in Add() so far!"},
      {[&] { a.Add(1.0, *a.GetPointer(0, 0)); }, "Invalid cast attempt!"},
      {[&] { c.Add(1.0, b, rows, cols); }, "Implement me"},
      {[&] { c.Add(Complex(1.0), b, rows, cols); },
       "StdMatrix::Scale (Complex): Method must be implemented by derived class, but is not!"},
  };
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
  // The block copied before the refusal must not stay behind as a half-finished result.
  EXPECT_EQ(c.GetPointer(0, 0), nullptr) << "a refused subset Add keeps no copy";
  // Subset Add on present blocks: only row 1 of block row 0.
  rows[0] = {1};
  // The map has an entry for block row 0 alone, and the empty column map sets no limit. So the
  // entry (1,1) of block (0,0) grows from 7 to 7 + 3 = 10, and block row 1 is left out.
  a.Add(1.0, b, rows, cols);
  a.GetPointer(0, 0)->GetDiagEntry(1, v);
  EXPECT_EQ(v, 10.0);
  a.GetPointer(1, 1)->GetMatrixEntry(0, 1, v);
  EXPECT_EQ(v, -3.0);
}

// Rebuilds the dense matrix from the exported block files and writes the expected products next to
// them. A block without a file counts as zero, which covers positions that were never set. For the
// symmetric case the lower block is the transpose of the upper one, and mmread itself expands a
// symmetric file to both triangles. The sizes 3 and 2 are fixed in the script and have to match n0
// and n1 of the test.
constexpr const char* BLOCK_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.io
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
def block(name, rows, cols):
    try:
        return scipy.io.mmread(f"{d}/{name}.mtx").toarray()
    except FileNotFoundError:
        return np.zeros((rows, cols))
for kind, sizes in (("sym", (3, 2)), ("gen", (3, 2))):
    n0, n1 = sizes
    b00 = block(f"{kind}_0_0", n0, n0)
    b01 = block(f"{kind}_0_1", n0, n1)
    b11 = block(f"{kind}_1_1", n1, n1)
    b10 = b01.T if kind == "sym" else block(f"{kind}_1_0", n1, n0)
    A = np.block([[b00, b01], [b10, b11]])
    x, y0 = f("x"), f("y0")
    out = {"multadd": y0 + A @ x, "multtadd": y0 + A.T @ x, "compres": y0 - A @ x,
           "multsub": y0 - A @ x}
    for k, v in out.items():
        v.tofile(f"{d}/ref_{kind}_{k}")
)PY";

//! Block (i, j) of random values on a full pattern, symmetric for SCRS.
void FillBlock(SBM_Matrix& m, UInt i, UInt j, UInt rows, UInt cols, MatrixStorageType storage,
               std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1, 1);
  ref::Entries all;
  for (UInt r = 0; r < rows; ++r)
    for (UInt c = 0; c < cols; ++c)
      all.push_back({r, c});
  std::unique_ptr<BaseGraph> graph;
  // Square blocks get their pattern from a graph; rectangular ones are filled from plain row
  // arrays instead.
  if (rows == cols) {
    graph = ref::FinalisedGraph(rows, all);
  } else {
    // rp holds the running entry count after each row: a block of 3 x 2 gives 0, 2, 4, 6.
    StdVector<UInt> rp(rows + 1), ci;
    for (UInt r = 0; r < rows; ++r) {
      for (UInt c = 0; c < cols; ++c)
        ci.Push_back(c);
      rp[r + 1] = ci.GetSize();
    }
    rp[0] = 0;
    // The count of 0 is enough here, since SetFromCSR brings both the pattern and the values.
    m.SetSubMatrix(i, j, DOUBLE, storage, rows, cols, 0);
    StdVector<Double> vals(ci.GetSize());
    for (Double& x : vals)
      x = u(gen);
    // The reference cast throws for any other class, so a rectangular block has to be requested as
    // SPARSE_NON_SYM.
    dynamic_cast<CRS_Matrix<Double>&>(*m.GetPointer(i, j)).SetFromCSR(rp, ci, vals);
    return;
  }
  m.SetSubMatrix(i, j, DOUBLE, storage, rows, cols, graph->GetNnz());
  StdMatrix& b = *m.GetPointer(i, j);
  // The pattern has to be in place before the entries are set, because SetMatrixEntry needs a
  // stored position.
  b.SetSparsityPattern(*graph);
  // Symmetric storage starts each row at the diagonal and sets the counterpart along with the
  // entry, so each pair gets a single random value.
  for (UInt r = 0; r < rows; ++r)
    for (UInt c = storage == SPARSE_SYM ? r : 0; c < cols; ++c)
      b.SetMatrixEntry(r, c, u(gen), storage == SPARSE_SYM);
}

TEST(SBM_Matrix, BlockProductsEqualNumpy) {
  // The fixed seed makes each run use the same matrices and vectors.
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> u(-1, 1);
  const UInt n0 = 3, n1 = 2;
  SBM_Matrix sym(2, 2, true), gen2(2, 2, false);
  FillBlock(sym, 0, 0, n0, n0, SPARSE_SYM, gen);
  FillBlock(sym, 0, 1, n0, n1, SPARSE_NON_SYM, gen);
  FillBlock(sym, 1, 1, n1, n1, SPARSE_SYM, gen);
  // The general matrix gets no block at (0,1), so the products also have to pass over a missing
  // block.
  FillBlock(gen2, 0, 0, n0, n0, SPARSE_NON_SYM, gen);
  FillBlock(gen2, 1, 0, n1, n0, SPARSE_NON_SYM, gen);
  FillBlock(gen2, 1, 1, n1, n1, SPARSE_NON_SYM, gen);
  ref::TempDir dir;
  // The name is a prefix: each block goes to a file with its row and column appended, such as
  // sym_0_1.mtx, which is what the script looks for.
  sym.Export(dir.File("sym"), MATRIX_MARKET, "");
  gen2.Export(dir.File("gen"), MATRIX_MARKET, "");
  std::vector<double> x(n0 + n1), y0(n0 + n1);
  for (UInt k = 0; k < n0 + n1; ++k) {
    x[k] = u(gen);
    y0[k] = u(gen);
  }
  ref::WriteDoubles(dir.File("x"), x.data(), x.size());
  ref::WriteDoubles(dir.File("y0"), y0.data(), y0.size());
  std::string log;
  // Without the reference files no comparison below is possible, so the test stops here and shows
  // the script's output.
  ASSERT_EQ(ref::RunReference(dir, BLOCK_SCRIPT, &log), 0) << log;

  // Splits a flat vector into a block of the first n0 values and one of the remaining n1. The
  // block vector owns both.
  const auto blocks = [&](const std::vector<double>& v) {
    auto s = std::make_unique<SBM_Vector>(2, NO_ENTRY_TYPE);
    auto* b0 = new Vector<Double>(n0);
    auto* b1 = new Vector<Double>(n1);
    b0->Assign(v.data(), n0);
    b1->Assign(v.data() + n0, n1);
    s->SetSubVector(b0, 0);
    s->SetSubVector(b1, 1);
    return s;
  };
  // Maps the flat index back to a block and its local entry: with n0 = 3, index 4 is entry 1 of
  // block 1. A size mismatch returns from this lambda only, not from the test.
  const auto check = [&](const SBM_Vector& got, const std::string& name) {
    const auto want = ref::ReadDoubles(dir.File("ref_" + name));
    ASSERT_EQ(want.size(), n0 + n1) << name;
    for (UInt k = 0; k < n0 + n1; ++k) {
      Double value;
      got.GetSubVector(k < n0 ? 0 : 1).GetEntry(k < n0 ? k : k - n0, value);
      // The tolerance leaves room for rounding, as numpy may add up the terms in another order.
      EXPECT_NEAR(value, want[k], 1e-14) << name << " " << k;
    }
  };
  auto xs = blocks(x);
  for (auto [m, kind] : {std::pair<SBM_Matrix*, std::string>{&sym, "sym"}, {&gen2, "gen"}}) {
    // The products update y in place, so each one starts from a fresh copy of y0.
    auto y = blocks(y0);
    m->MultAdd(*xs, *y);
    check(*y, kind + "_multadd");
    y = blocks(y0);
    // This product reports itself as untested on each call, so the warning is part of the expected
    // result.
    EXPECT_EQ(WarningsOf([&] { m->MultTAdd(*xs, *y); }),
              Strings{"SBM_Matrix::MultTAdd has not yet been tested, my contain bugs"});
    check(*y, kind + "_multtadd");
    // Filled with 9 to show that CompRes overwrites the result and does not add to it.
    auto r = blocks(std::vector<double>(n0 + n1, 9.0));
    auto b = blocks(y0);
    m->CompRes(*r, *xs, *b);
    check(*r, kind + "_compres");
  }
  auto y = blocks(y0);
  // Checked for the general matrix alone, since the symmetric one refuses this product below.
  gen2.MultSub(*xs, *y);
  check(*y, "gen_multsub");
  EXPECT_EQ(ErrorOf([&] { sym.MultSub(*xs, *y); }),
            "MultSub not implemented for symmetric SBM_Matrices, since MultTSub is not for normal "
            "matrices!");
}

} // namespace
} // namespace Tessaron
