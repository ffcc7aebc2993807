// Refusals, pattern sharing, entry access and the soundness rules of the
// compressed-row and symmetric compressed-row matrices.

#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "MatVec/Matrix.hh"
#include "MatVec/PatternPool.hh"
#include "VELAX/external/lapack/LapackBaseMatrix.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "support/TestSupport.hh"
#include "SparseFixtures.hh"

namespace Tessaron {
namespace {

using Test::CrsOf;
using Test::ErrorOf;
using Test::ScrsOf;
using Test::Symmetric;

//! The least band-matrix class: only what the interface leaves pure.
class BandStub : public LapackBaseMatrix {
public:
  using LapackBaseMatrix::Add;
  using LapackBaseMatrix::SetSparsityPattern;
  // A small fixed size is enough, as the band matrix serves only to reach the refusals inherited
  // from its base classes.
  BandStub() : LapackBaseMatrix(2, 2) {}
  void Init() override {}
  Double GetMaxDiag() const override { return 0; }
  MatrixEntryType GetEntryType() const override { return F77_REAL8; }
  Double GetMemoryUsage() const override { return 0; }
  void ExportMatrixMarket(const std::string&, const std::string&) const override {}
  void Add(const Complex&, const StdMatrix&, const IndexSet&, const IndexSet&) override {}
  void Add(Double, const StdMatrix&, const IndexSet&, const IndexSet&) override {}
  void Add(const Complex&, const StdMatrix&) override {}
  // The empty overrides exist so that the class can be instantiated; no case below relies on their
  // results.
  void Add(Double, const StdMatrix&) override {}
  // Overriding one overload hides the inherited ones of the same name. The using declaration above
  // brings them back, and the cases below call the matrix and pool forms through it.
  void SetSparsityPattern(const BaseGraph&) override {}
};

// One expected refusal: the name is printed on failure, and the message has to match the whole
// text of the exception.
struct RefusalCase {
  const char* name;
  std::function<void()> call;
  std::string message;
};

TEST(SparseMatrixRefusals, EachRefusalNamesItsOperation) {
  auto real = CrsOf<Double>(3, {{0, 0}, {0, 1}, {1, 1}, {2, 2}});
  auto cplx = CrsOf<Complex>(3, {{0, 0}, {0, 1}, {1, 1}, {2, 2}});
  // Symmetric adds the mirrored pair and the diagonal, which the symmetric storage needs.
  auto sym = ScrsOf<Double>(3, Symmetric(3, {{0, 2}}));
  auto csym = ScrsOf<Complex>(3, Symmetric(3, {{0, 2}}));
  BandStub band;
  Matrix<Double> block;
  Vector<Double> x(2), y(2);
  PatternPool pool;
  const StdMatrix::IndexSet none;
  // The lambdas capture the matrices by reference and run one after another on the same objects,
  // so a refused call must leave its matrix usable for the next case. An entry access with the
  // wrong value type ends in the default of the base class, while other operations carry a refusal
  // of their own. On the symmetric matrix two empty index sets lead to the message of the plain
  // complex Add, and a set with an entry leads to a different one.
  const std::vector<RefusalCase> cases = {
      {"set complex on real", [&] { real->SetMatrixEntry(0, 0, Complex(1), false); },
       "StdMatrix::SetMatrixEntry(): Not implemented here"},
      {"get complex on real", [&] { Complex v; real->GetMatrixEntry(0, 0, v); },
       "StdMatrix::GetMatrixEntry(): Not implemented here"},
      {"add real on complex", [&] { cplx->AddToMatrixEntry(0, 0, 1.0); },
       "StdMatrix::AddToMatrixEntry(): Not implemented here"},
      {"set diag complex on real", [&] { real->SetDiagEntry(0, Complex(1)); },
       "StdMatrix::SetDiagEntry(): Not implemented here"},
      {"get diag complex on real", [&] { Complex v; real->GetDiagEntry(0, v); },
       "StdMatrix::GetDiagEntry(): Not implemented here"},
      {"CRS diag block info", [&] { UInt a, b, c; real->GetDiagBlockInfo(a, b, c); },
       "Not implemented in the base class"},
      {"SCRS set diag block", [&] { sym->SetDiagBlock(0, block); }, "Not implemented in the base class"},
      {"CRS scale on sets", [&] { real->Scale(2.0, none, none); }, "Implement me"},
      {"SCRS scale on sets", [&] { sym->Scale(2.0, none, none); }, "Implement me"},
      {"complex scale on sets", [&] { cplx->Scale(Complex(2), none, none); },
       "StdMatrix::Scale (Complex): Method must be implemented by derived class, but is not!"},
      {"complex scale of real CRS", [&] { real->Scale(Complex(1)); },
       "CRS: Matrix is Double; you can't multiply be a complex value"},
      {"complex scale of real SCRS", [&] { sym->Scale(Complex(1)); },
       "CRS: Matrix is Double; you can't multiply be a complex value"},
      {"plain export", [&] { real->Export("m", PLAIN); }, "Matrix output format not supported!"},
      {"complex add on real CRS", [&] { real->Add(Complex(1), *real); },
       "Complex Add is not implemented for CRS_Matrix."},
      {"complex add on sets of real CRS", [&] { real->Add(Complex(1), *real, none, none); },
       "Complex Add with indices is not implemented for CRS_Matrix."},
      {"complex add on SCRS", [&] { csym->Add(Complex(1), *csym); },
       "Complex Add is not implemented for SCRS_Matrix."},
      {"complex add on all sets of SCRS", [&] { csym->Add(Complex(1), *csym, none, none); },
       "Complex Add is not implemented for SCRS_Matrix."},
      {"complex add on sets of real SCRS", [&] { sym->Add(Complex(1), *sym, {1}, none); },
       "Adding a Complex-scaled matrix to a Double matrix is not a supported operation."},
      {"dense copy of real SCRS", [&] { Complex* d = nullptr; sym->CopySCRSMatrix2Vec(d); },
       "CopySCRSMatrix2Vec is only implemented for complex valued scalar matrices!"},
      {"SCRS set without counterpart", [&] { sym->SetMatrixEntry(0, 2, 1.0, false); },
       "SCRS_Matrix: Can not set entry at position (0, 2) without its counterPart!"},
      {"CRS to unsorted", [&] { real->ConvertToSubFormat(UNSORTED); },
       " Cannot convert CRS_Matrix to UNSORTED sub-format!"},
      {"second graph pattern", [&] { real->SetSparsityPattern(*Tessaron::Test::FinalisedGraph(3, {{0, 0}})); },
       "There seems to already be a sparsity pattern!"},
      {"CRS pattern from null pool", [&] { CRS_Matrix<Double>(2, 2, 2).SetSparsityPattern(nullptr, 1); },
       "CRS_Matrix<T>::SetSparsityPattern: patternPool = NULL! This cannot work ;-)"},
      {"SCRS pattern from null pool", [&] { SCRS_Matrix<Double>(2, 2, 2).SetSparsityPattern(nullptr, 1); },
       "SCRS_Matrix<T>::SetSparsityPattern: patternPool = NULL! This cannot work ;-)"},
      {"CRS transfer to null pool", [&] { real->TransferPatternToPool(nullptr); },
       "CRS_Matrix<T>::TransferPatternToPool: patternPool = NULL! This cannot work ;-)"},
      {"SCRS transfer to null pool", [&] { sym->TransferPatternToPool(nullptr); },
       "SCRS_Matrix<T>::TransferPatternToPool: patternPool = NULL! This cannot work ;-)"},
      {"complex pattern source", [&] { CRS_Matrix<Double>(3, 3, 5).SetSparsityPattern(*cplx); },
       "CRS_Matrix<T>::SetSparsityPattern not yet implemented for complex matrices."},
      {"CRS of non-square SCRS", [&] { CRS_Matrix<Double> m(SCRS_Matrix<Double>(2, 3, 2)); },
       "SCRS matrix is not a square matrix!"},
      {"band product", [&] { band.Mult(x, y); }, "Mult not implemented by any LAPACK Matrix"},
      {"band transposed product", [&] { band.MultT(x, y); }, "MultT not implemented by any LAPACK Matrix"},
      {"band residual", [&] { band.CompRes(y, x, x); }, "CompRes not implemented by any LAPACK Matrix"},
      {"band transposed subtraction", [&] { band.MultTSub(x, y); },
       "Function MultTSub not re-implemented in derived class!"},
      {"band non-zero count", [&] { band.GetNnz(); }, "Method not implemented by derived class"},
      {"band storage type", [&] { band.GetStorageType(); }, "Not implemented here"},
      {"band scale", [&] { band.Scale(2.0); },
       "BaseMatrix::Scale: Method must be implemented by derived class, but is not!"},
      {"band real scale on sets", [&] { band.Scale(2.0, none, none); },
       "StdMatrix::Scale: Method must be implemented by derived class, but is not!"},
      {"band pattern from matrix", [&] { band.SetSparsityPattern(*real); },
       "StdMatrix::SetSparsityPattern(): Not implemented here"},
      {"band pattern from pool", [&] { band.SetSparsityPattern(&pool, 1); },
       "Sorry, but SetSparsityPattern is only implemented for the SCRS_Matrix class currently!"},
      {"band pattern to pool", [&] { band.TransferPatternToPool(&pool); },
       "Sorry, but TransferPatternToPool is only implemented for the SCRS_Matrix class currently!"},
  };
  for (const RefusalCase& c : cases)
    EXPECT_EQ(ErrorOf(c.call), c.message) << c.name;
  // Print does not throw for the band matrix; it returns the notice as its text.
  EXPECT_EQ(band.Print(' ', '\n'), "LapackBaseMatrix: Print not yet implemented for any LAPACK Matrix");
  Complex* dense = nullptr;
  // For a compressed-row matrix this call neither throws nor allocates, so the pointer stays null
  // and a caller has to test it.
  real->CopySCRSMatrix2Vec(dense); // a silent default
  EXPECT_EQ(dense, nullptr);
}

TEST(SparseMatrixRefusals, NarrowingRefusesAnotherEntryType) {
  auto real = CrsOf<Double>(2, {{0, 0}, {1, 1}});
  Vector<Complex> x(2, Complex(1)), y(2);
  // Going through the base class picks the Mult that takes untyped vectors and narrows them at run
  // time; complex vectors do not fit a real matrix.
  const BaseMatrix& base = *real;
  EXPECT_THROW(base.Mult(x, y), std::bad_cast);
  // The refusal comes before anything is written to the result.
  EXPECT_EQ(y[0], Complex(0));
}

TEST(SparseMatrix, VocabularyAndTypeAnswers) {
  // Turning the storage types into names needs the tables filled first.
  Tessaron::Test::InitStartupTables();
  EXPECT_EQ(MAX_NUM_FE_MATRICES, 17u);
  EXPECT_EQ(MatrixStorageTypeEnum.ToString(CRS_Matrix<Double>(1, 1, 1).GetStorageType()), "sparseNonSym");
  EXPECT_EQ(MatrixStorageTypeEnum.ToString(SCRS_Matrix<Complex>(1, 1, 1).GetStorageType()), "sparseSym");
  EXPECT_EQ(SCRS_Matrix<Complex>(1, 1, 1).GetEntryType(), COMPLEX);
  EXPECT_EQ(CRS_Matrix<Double>(1, 1, 1).GetStructureType(), SPARSE);
  EXPECT_EQ(CRS_Matrix<Double>(1, 1, 1).GetNumSubMatrices(), 1u);
  // A matrix without rows answers 0 and does not read any row pointer pair as if a row existed.
  EXPECT_EQ(CRS_Matrix<Double>(0, 0, 0).GetMaxRowSize(), 0u);
}

TEST(SparseMatrix, MaxDiagonalMagnitude) {
  // The search starts from a tiny negative number. A matrix without rows returns that start value,
  // while a diagonal of zeros already exceeds it and gives 0.
  EXPECT_EQ(CRS_Matrix<Double>(0, 0, 0).GetMaxDiag(), -1e-70);
  auto zero = CrsOf<Double>(2, {{0, 0}, {1, 1}});
  EXPECT_EQ(zero->GetMaxDiag(), 0.0);
  zero->SetDiagEntry(0, 3.0);
  // The largest magnitude counts, so -4 beats 3 and the answer is positive.
  zero->SetDiagEntry(1, -4.0);
  EXPECT_EQ(zero->GetMaxDiag(), 4.0);
  auto cplx = ScrsOf<Complex>(1, {{0, 0}});
  // For complex entries the magnitude is the modulus: |3 + 4i| = 5.
  cplx->SetDiagEntry(0, Complex(3, 4));
  EXPECT_EQ(cplx->GetMaxDiag(), 5.0);
}

// --------------------------------------------------------------------------
// pattern pool
// --------------------------------------------------------------------------

TEST(PatternPool, RefusalsFollowTheUserCount) {
  PatternPool pool;
  EXPECT_EQ(ErrorOf([&] { pool.InsertPattern(nullptr); }),
            "You do not really want to insert a NULL pointer into the pattern pool, do you!");
  // Pattern ids start at 1, which leaves 0 free as the id of a matrix without a pooled pattern.
  // The pool takes over the pointer.
  EXPECT_EQ(pool.InsertPattern(new CRS_Pattern(PatternArrays())), 1u);
  EXPECT_EQ(ErrorOf([&] { pool.RegisterUser(0); }),
            "PatternPool::RegisterUser: patternID = '0' is not in range [1,1]");
  EXPECT_EQ(ErrorOf([&] { pool.DeRegisterUser(2); }),
            "PatternPool::DeRegisterUser: patternID = '2' is not in range [1,1]");
  // Inserting a pattern does not register a user, so the count is still 0 and cannot go down.
  EXPECT_EQ(ErrorOf([&] { pool.DeRegisterUser(1); }),
            "PatternPool::DeRegisterUser: No registered users for pattern '1'. So why do you want "
            "to de-register, honey?");
  // When the last user leaves, the pattern is deleted but its id stays known. That is why the next
  // two calls report a deletion and not an id out of range.
  pool.RegisterUser(1);
  pool.DeRegisterUser(1);
  EXPECT_EQ(ErrorOf([&] { pool.RegisterUser(1); }),
            "PatternPool::RegisterUser: Sorry, but I must inform you that the pattern with ID = '1' "
            "has been deleted in the mean-time!");
  EXPECT_EQ(ErrorOf([&] { pool.DeRegisterUser(1); }),
            "PatternPool::DeRegisterUser: Sorry, but I must inform you that the pattern with ID = '1' "
            "has already been deleted!");
  EXPECT_EQ(pool.InsertPattern(new SCRS_Pattern(PatternArrays())), 2u); // ids are never reused
  pool.RegisterUser(2);
  pool.DeRegisterUser(2);
  testing::internal::CaptureStderr();
  {
    // A pool whose patterns have all lost their users has nothing to report, so its destructor
    // must write nothing to stderr.
    PatternPool quiet;
    quiet.InsertPattern(new CRS_Pattern(PatternArrays()));
    quiet.RegisterUser(1);
    quiet.DeRegisterUser(1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PatternPool, DestructorReportsPatternsInUseAndLeavesThemAlive) {
  BaseSparsityPattern* alive = nullptr;
  testing::internal::CaptureStderr();
  {
    PatternPool pool;
    pool.InsertPattern(new CRS_Pattern(PatternArrays()));
    // RegisterUser returns the shared pattern itself; the pointer is kept to reach the pattern
    // after the pool is gone.
    alive = pool.RegisterUser(1);
    // The second registration makes the count 2, which the destructor prints together with the id.
    pool.RegisterUser(1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Ignore a Problem: PatternPool::~PatternPool: Problem detected!\n"
            "PatternID: 1 no. users: 2\n");
  delete alive; // its users would still read it; the pool did not delete it
}

TEST(PatternPool, MatricesShareOnePatternAndCountOnlyTheirValues) {
  // Declared before the matrices and so destroyed after them, while they still use its pattern.
  PatternPool pool;
  // Three diagonal entries and two mirrored pairs make 3 + 4 = 7 non-zeros, of which the upper
  // triangle stores 3 + 2 = 5.
  auto sym = ScrsOf<Double>(3, Symmetric(3, {{0, 1}, {1, 2}}));
  ASSERT_EQ(sym->GetNnz(), 7u);
  ASSERT_EQ(sym->GetNumStoredEntries(), 5u);
  EXPECT_EQ(sym->GetMemoryUsage(), 92.0);
  // The matrix goes on using the pattern but no longer counts it. The usage falls by 36 bytes: 5
  // column indices and 4 row pointers of 4 bytes each.
  const UInt id = sym->TransferPatternToPool(&pool);
  EXPECT_EQ(sym->GetMemoryUsage(), 56.0);
  // Ownership can be handed over once; afterwards the matrix is only a user.
  EXPECT_EQ(ErrorOf([&] { sym->TransferPatternToPool(&pool); }),
            "SCRS_Matrix<T>::TransferPatternToPool: Do not own pattern, so I refuse to transfer it!");
  SCRS_Matrix<Double> other(3, 3, 7);
  other.SetSparsityPattern(&pool, id);
  // Equal addresses show that the arrays are shared and not copied.
  EXPECT_EQ(other.GetRowPointer(), sym->GetRowPointer());
  // A matrix that already uses a pool cannot switch to a pattern taken from another matrix.
  EXPECT_EQ(ErrorOf([&] { other.SetSparsityPattern(*sym); }),
            "Setting of sparsity pattern not allowed if a pattern pool is present.");
  // Shared arrays pass the pattern test at once.
  other.SetMatrixEntry(0, 1, 2.0, true);
  // Adds half of the 2 stored at (0,1). Reading (1,0) gives the same 1, because both positions
  // share one stored value.
  sym->Add(0.5, other);
  Double v = 0;
  sym->GetMatrixEntry(1, 0, v);
  EXPECT_EQ(v, 1.0);
  // Copying a matrix with a pooled pattern shares the pattern again.
  SCRS_Matrix<Double> copy(other);
  EXPECT_EQ(copy.GetColPointer(), other.GetColPointer());
  // Set to 9 so that an output the call leaves untouched would spoil the sum of 0.
  UInt a = 9, b = 9, c = 9;
  copy.GetDiagBlockInfo(a, b, c);
  EXPECT_EQ(a + b + c, 0u);
  // A pattern of another kind or size is refused and the user count restored.
  CRS_Matrix<Double> crs(3, 3, 7);
  // The pool holds a symmetric pattern, which a compressed-row matrix cannot use.
  EXPECT_EQ(ErrorOf([&] { crs.SetSparsityPattern(&pool, id); }), "Invalid cast attempt!");
  SCRS_Matrix<Double> bigger(4, 4, 7);
  EXPECT_NE(ErrorOf([&] { bigger.SetSparsityPattern(&pool, id); }).find("does not fit"),
            std::string::npos);
  // After the refusal the matrix carries no pattern id, so it is not taken for a user of the pool.
  EXPECT_EQ(crs.GetPatternId(), 0u);
}

// --------------------------------------------------------------------------
// compressed rows
// --------------------------------------------------------------------------

TEST(CRS_Matrix, LookupInDiagonalFirstRows) {
  Tessaron::Test::Entries entries;
  for (UInt i = 0; i < 9; ++i)
    entries.push_back({i, i});
  // Together with the diagonal, row 5 holds six entries on both sides of column 5, with a gap at
  // column 4.
  for (UInt c : {1u, 2u, 3u, 7u, 8u})
    entries.push_back({5, c});
  auto m = CrsOf<Double>(9, entries);
  for (UInt c : {1u, 2u, 3u, 5u, 7u, 8u})
    m->SetMatrixEntry(5, c, 10.0 + c, false);
  // Moves the diagonal to the front of each row and leaves the other columns ascending. Row 5 is
  // then 5, 1, 2, 3, 7, 8, which is not sorted as a whole, so a lookup has to treat the first
  // entry apart from the rest.
  m->ConvertToSubFormat(LEX_DIAG_FIRST);
  const UInt* col = m->GetColPointer() + m->GetRowPointer()[5];
  EXPECT_EQ(std::vector<UInt>(col, col + 6), (std::vector<UInt>{5, 1, 2, 3, 7, 8}));
  Double v = 0;
  m->GetMatrixEntry(5, 1, v);
  // Each value is 10 plus its column, so a wrong result shows which position was read.
  EXPECT_EQ(v, 11.0);
  m->GetMatrixEntry(5, 5, v);
  EXPECT_EQ(v, 15.0);
  testing::internal::CaptureStderr();
  // Column 4 falls into the gap. Besides throwing, the lookup writes the entries of the row to
  // stderr, such as column 8 with its value 18.
  EXPECT_EQ(ErrorOf([&] { m->GetMatrixEntry(5, 4, v); }), "GetMatrixEntry: Index pair = (5 , 4) not found\n");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("5 8 1.800000e+01\n"), std::string::npos);
  m->ConvertToSubFormat(LEX);
  // The pointer taken before is still good here, because the matrix owns its pattern and reorders
  // it in place.
  EXPECT_EQ(std::vector<UInt>(col, col + 6), (std::vector<UInt>{1, 2, 3, 5, 7, 8}));
  // Back in ascending order, the columns 1, 2 and 3 come before the diagonal, so it sits 3 places
  // after the start of the row.
  EXPECT_EQ(m->GetDiagPointer()[5], m->GetRowPointer()[5] + 3);
  m->GetMatrixEntry(5, 7, v);
  EXPECT_EQ(v, 17.0);
}

TEST(CRS_Matrix, RowWithoutDiagonal) {
  // Row 3 holds an entry in column 1 but none on the diagonal.
  auto m = CrsOf<Double>(4, {{0, 0}, {1, 1}, {2, 2}, {3, 1}});
  // Marks position 0 of the value array, so that a wrong access through the diagonal pointer of
  // row 3 would show up as 7.
  m->SetDiagEntry(0, 7.0);
  EXPECT_EQ(m->GetDiagPointer()[3], 0u); // raw readers see position 0
  // The accessors tell a missing diagonal from a diagonal at position 0 and answer 0 instead of 7.
  EXPECT_EQ(m->GetDiagValue(3), 0.0);
  Double v = -1;
  m->GetDiagEntry(3, v);
  EXPECT_EQ(v, 0.0);
  // Reading a missing diagonal is allowed, but writing it throws, since there is no place for the
  // value. The marker at position 0 must survive the attempt.
  EXPECT_EQ(ErrorOf([&] { m->SetDiagEntry(3, 1.0); }), "CRS_Matrix::SetDiagEntry: row 3 holds no diagonal entry");
  EXPECT_EQ(m->GetDataPointer()[0], 7.0);
}

TEST(CRS_Matrix, SetWithCounterpartAndTryGet) {
  auto m = CrsOf<Complex>(8, {{2, 7}, {7, 2}, {0, 0}});
  m->SetMatrixEntry(2, 7, Complex(1, 2), true);
  Complex v;
  m->GetMatrixEntry(7, 2, v);
  EXPECT_EQ(v, Complex(1, 2));
  // Without the counterpart flag only the named entry changes, so (7,2) keeps the 1 + 2i set
  // before.
  m->SetMatrixEntry(2, 7, Complex(3), false);
  m->GetMatrixEntry(7, 2, v);
  EXPECT_EQ(v, Complex(1, 2));
  // This access reports an unstored position by returning false, where GetMatrixEntry would throw.
  EXPECT_FALSE(m->GetEntry(1, 1, v));
  EXPECT_TRUE(m->TryGetMatrixEntry(2, 7, v));
  EXPECT_EQ(v, Complex(3));
}

TEST(CRS_Matrix, FullMatrixOfSymmetricOne) {
  auto sym = ScrsOf<Double>(2, Symmetric(2, {{0, 1}}));
  sym->SetMatrixEntry(0, 0, 4.0, false);
  sym->SetMatrixEntry(0, 1, 1.0, true);
  sym->SetMatrixEntry(1, 1, 5.0, false);
  // The symmetric matrix stores 4, 1 and 5. Each value off the diagonal is written a second time
  // below it, so the rows become 4 1 and 1 5, with the diagonals at positions 0 and 3.
  CRS_Matrix<Double> full(*sym);
  EXPECT_EQ(std::vector<UInt>(full.GetRowPointer(), full.GetRowPointer() + 3), (std::vector<UInt>{0, 2, 4}));
  EXPECT_EQ(std::vector<UInt>(full.GetColPointer(), full.GetColPointer() + 4), (std::vector<UInt>{0, 1, 0, 1}));
  EXPECT_EQ(std::vector<Double>(full.GetDataPointer(), full.GetDataPointer() + 4),
            (std::vector<Double>{4, 1, 1, 5}));
  EXPECT_EQ(std::vector<UInt>(full.GetDiagPointer(), full.GetDiagPointer() + 2), (std::vector<UInt>{0, 3}));
  // The conversion does not promise sorted rows, even though the columns happen to ascend here.
  EXPECT_EQ(full.GetSubFormat(), UNSORTED);
}

TEST(CRS_Matrix, PatternSetUpChecksTheSource) {
  PatternPool pool; // outlives its users
  auto graph = Tessaron::Test::FinalisedGraph(3, {{0, 0}, {1, 1}, {2, 2}, {0, 2}});
  // Room for 3 entries, while the graph has 4.
  CRS_Matrix<Double> wrongCount(3, 3, 3);
  EXPECT_NE(ErrorOf([&] { wrongCount.SetSparsityPattern(*graph); }).find("does not fit"), std::string::npos);
  // A refused pattern is not kept in part: the row pointer is still null.
  EXPECT_EQ(wrongCount.GetRowPointer(), nullptr);
  auto source = CrsOf<Double>(3, {{0, 0}, {1, 1}, {2, 2}, {0, 2}});
  // The entry count of 4 matches, so it is the number of rows that gets this matrix refused.
  CRS_Matrix<Complex> otherSize(4, 4, 4);
  EXPECT_NE(ErrorOf([&] { otherSize.SetSparsityPattern(*source); }).find("does not fit"), std::string::npos);
  // The entry types may differ in this direction: a complex matrix takes its pattern from a real
  // one, and the sub-format comes along with it.
  CRS_Matrix<Complex> fits(3, 3, 4);
  fits.SetSparsityPattern(*source);
  EXPECT_EQ(fits.GetSubFormat(), LEX);
  // Row 0 has the columns 0 and 2, so the second stored column index is 2.
  EXPECT_EQ(fits.GetColPointer()[1], 2u);
  const UInt id = source->TransferPatternToPool(&pool);
  // The pool route checks the size as well: 5 entries are expected and the pattern has 4.
  CRS_Matrix<Double> pooledWrong(3, 3, 5);
  EXPECT_NE(ErrorOf([&] { pooledWrong.SetSparsityPattern(&pool, id); }).find("does not fit"),
            std::string::npos);
}

TEST(CRS_Matrix, AddRefusesAnotherPatternAndWalksOnlyAscendingRows) {
  auto a = CrsOf<Double>(3, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 2}});
  // The size and the count of 5 entries equal those of a, so only a comparison of the positions
  // can tell the two apart.
  auto other = CrsOf<Double>(3, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}});
  EXPECT_NE(ErrorOf([&] { a->Add(1.0, *other); }).find("does not have the sparsity pattern"), std::string::npos);
  auto b = CrsOf<Double>(3, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 2}});
  // The values 1 to 5 follow the storage order: row 0 holds 1, 2, 3, then come the diagonals 4 and
  // 5.
  for (UInt k = 0; k < 5; ++k)
    b->GetDataPointer()[k] = k + 1.0;
  // Both matrices are converted, so their patterns still agree when Add compares them.
  a->ConvertToSubFormat(LEX_DIAG_FIRST);
  b->ConvertToSubFormat(LEX_DIAG_FIRST);
  // Row 0 with the columns 0 and 2 takes over 1 and 3. The entry in column 1 lies between them and
  // has to stay 0.
  a->Add(1.0, *b, {0}, {0, 2});
  Double v01 = -1, v00 = -1, v02 = -1;
  a->GetMatrixEntry(0, 0, v00);
  a->GetMatrixEntry(0, 1, v01);
  a->GetMatrixEntry(0, 2, v02);
  EXPECT_EQ(v00, 1.0);
  EXPECT_EQ(v01, 0.0);
  EXPECT_EQ(v02, 3.0);
  // With three rows the last valid index is 2, and a larger one is refused by number.
  EXPECT_NE(ErrorOf([&] { a->Add(1.0, *b, {3}, {}); }).find("row index 3"), std::string::npos);
}

TEST(CRS_Matrix, SubFormatConversionOfAPooledPatternCopiesIt) {
  PatternPool pool;
  auto a = CrsOf<Double>(2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  const UInt id = a->TransferPatternToPool(&pool);
  CRS_Matrix<Double> b(2, 2, 4);
  b.SetSparsityPattern(&pool, id);
  b.SetMatrixEntry(1, 0, 9.0, false);
  // The reordering would change the column order under a, which reads the same pooled arrays. So b
  // takes a copy of its own before it converts.
  b.ConvertToSubFormat(LEX_DIAG_FIRST);
  EXPECT_NE(b.GetColPointer(), a->GetColPointer());
  // b counts a pattern again: 4 values of 8 bytes, plus 3 row pointers, 2 diagonal pointers and 4
  // column indices of 4 bytes each.
  EXPECT_EQ(b.GetMemoryUsage(), 4 * 8 + (2 * 2 + 4 + 1) * 4.0);
  EXPECT_EQ(a->GetColPointer()[2], 0u); // the pooled order stays
  // Row 1 now starts with its diagonal, column 1, in b, while a still starts it with column 0.
  EXPECT_EQ(b.GetColPointer()[2], 1u);
  Double v = 0;
  // The value has to move together with its column index, or this would read the diagonal.
  b.GetMatrixEntry(1, 0, v);
  EXPECT_EQ(v, 9.0);
}

// --------------------------------------------------------------------------
// symmetric compressed rows
// --------------------------------------------------------------------------

TEST(SCRS_Matrix, EntriesStandForBothTriangles) {
  auto m = ScrsOf<Double>(6, Symmetric(6, {{2, 5}}));
  // A write below the diagonal lands in the stored position (2,5), which both index orders then
  // read.
  m->SetMatrixEntry(5, 2, 3.0, true);
  Double v = 0;
  m->GetMatrixEntry(2, 5, v);
  EXPECT_EQ(v, 3.0);
  m->AddToMatrixEntry(5, 2, 100.0); // the lower triangle is ignored
  m->AddToMatrixEntry(5, 0, 100.0); // also where nothing is stored
  m->GetMatrixEntry(5, 2, v);
  // A caller that adds an entry and its mirror image therefore counts the pair once.
  EXPECT_EQ(v, 3.0);
  testing::internal::CaptureStderr();
  // Reading differs from adding: an unstored pair throws, and stderr shows the indices in the
  // order the caller gave them.
  EXPECT_EQ(ErrorOf([&] { m->GetMatrixEntry(4, 1, v); }), "Index pair not found!");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Index pair = (4 , 1)\n");
}

TEST(SCRS_Matrix, SizeAndPatternRules) {
  // Four rows need four diagonal entries, so a count of 3 is refused in the constructor.
  EXPECT_NE(ErrorOf([] { SCRS_Matrix<Double>(4, 4, 3); }).find("cannot hold the diagonal"), std::string::npos);
  // An unsymmetric graph: its upper triangle does not fit the stored count.
  auto upper = Tessaron::Test::FinalisedGraph(3, {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}});
  // The count of 6 is taken to cover both triangles, which leaves (6 - 3) / 2 + 3 = 4 stored
  // entries. This graph has all 6 in the upper triangle.
  SCRS_Matrix<Double> m(3, 3, upper->GetNnz());
  EXPECT_EQ(ErrorOf([&] { m.SetSparsityPattern(*upper); }),
            "SCRS_Matrix: Mismatch in number of stored entries!\n numEntries_ = 4\n"
            " rowPtr_[this->nrows_+1] = 6\n");
  // As with the compressed-row matrix, the refused pattern is not kept.
  EXPECT_EQ(m.GetColPointer(), nullptr);
  auto noDiagonal = Tessaron::Test::FinalisedGraph(2, {{0, 0}, {0, 1}, {1, 0}});
  // The count does fit here: 3 entries give 2 stored ones, (0,0) and (0,1). What is refused is the
  // missing diagonal of row 1.
  SCRS_Matrix<Double> d(2, 2, 3);
  EXPECT_NE(ErrorOf([&] { d.SetSparsityPattern(*noDiagonal); }).find("diagonal"), std::string::npos);
}

TEST(SCRS_Matrix, AddOnRowAndColumnSets) {
  const Tessaron::Test::Entries sym = Symmetric(4, {{0, 1}, {0, 2}, {1, 2}, {2, 3}, {1, 3}});
  auto b = ScrsOf<Double>(4, sym);
  // Distinct values other than zero show for each position whether it was added.
  for (UInt k = 0; k < b->GetNumStoredEntries(); ++k)
    b->GetDataPointer()[k] = k + 1.0;
  auto rowTwo = ScrsOf<Double>(4, sym);
  // An empty set means no restriction, so row 2 is added with all its stored columns. The row is
  // the stored one: (0,2) and (1,2) belong to the rows 0 and 1 and are left out.
  rowTwo->Add(1.0, *b, {2}, {});
  auto contiguous = ScrsOf<Double>(4, sym);
  // Column sets are tried without a gap and, below, with column 1 left out, so that taking the
  // whole range from the first to the last index would be noticed.
  contiguous->Add(1.0, *b, {}, {0, 1, 2});
  auto gaps = ScrsOf<Double>(4, sym);
  gaps->Add(1.0, *b, {}, {0, 2});
  for (UInt r = 0; r < 4; ++r)
    for (UInt k = b->GetRowPointer()[r]; k < b->GetRowPointer()[r + 1]; ++k) {
      const UInt c = b->GetColPointer()[k];
      const Double v = b->GetDataPointer()[k];
      EXPECT_EQ(rowTwo->GetDataPointer()[k], r == 2 ? v : 0.0) << r << "," << c;
      EXPECT_EQ(contiguous->GetDataPointer()[k], c <= 2 ? v : 0.0) << r << "," << c;
      EXPECT_EQ(gaps->GetDataPointer()[k], (c == 0 || c == 2) ? v : 0.0) << r << "," << c;
    }
}

TEST(SCRS_Matrix, DenseCopyAndText) {
  auto m = ScrsOf<Complex>(2, Symmetric(2, {{0, 1}}));
  m->SetMatrixEntry(0, 0, Complex(1, 1), false);
  m->SetMatrixEntry(0, 1, Complex(2, 0), true);
  m->SetMatrixEntry(1, 1, Complex(3, -1), false);
  Complex* dense = nullptr;
  // The call allocates the row-major array and sets the pointer; the caller frees it with
  // delete[]. The position below the diagonal stays 0.
  m->CopySCRSMatrix2Vec(dense);
  EXPECT_EQ(std::vector<Complex>(dense, dense + 4),
            (std::vector<Complex>{{1, 1}, {2, 0}, {0, 0}, {3, -1}}));
  delete[] dense;
  // Unlike the dense copy, the text lists both triangles, so the value 2 appears at (0,1) and at
  // (1,0).
  EXPECT_EQ(m->Print(' ', '\n'),
            "0 0 (1.000000e+00,1.000000e+00)\n0 1 (2.000000e+00,0.000000e+00)\n"
            "1 0 (2.000000e+00,0.000000e+00)\n1 1 (3.000000e+00,-1.000000e+00)\n\n");
  Tessaron::Test::TempDir dir;
  // The symmetric file format holds the lower triangle with indices from 1, so the stored entry
  // (0,1) is written as 2 1. The size line counts the 3 stored entries.
  m->Export(dir.File("sym"), MATRIX_MARKET, "");
  EXPECT_EQ(Tessaron::Test::ReadFile(dir.File("sym.mtx")),
            "%%MatrixMarket matrix coordinate complex symmetric\n%\n% Matrix exported by Dorvane\n%\n"
            "2\t2\t3\n"
            "     1\t     1\t  1.0000000000000000E+00  1.0000000000000000E+00\n"
            "     2\t     1\t  2.0000000000000000E+00  0.0000000000000000E+00\n"
            "     2\t     2\t  3.0000000000000000E+00 -1.0000000000000000E+00\n");
}

// --------------------------------------------------------------------------
// element blocks
// --------------------------------------------------------------------------

//! A 40 x 40 pattern: every pair of the element's indices, all diagonals and
//! a full row and column 5, long enough for the walk to jump.
Tessaron::Test::Entries BlockPattern(const std::vector<UInt>& indices) {
  Tessaron::Test::Entries all;
  for (UInt i = 0; i < 40; ++i)
    all.insert(all.end(), {{i, i}, {5, i}, {i, 5}});
  // Crossing each index with each other one makes sure that a block has a stored place for all its
  // values, in the plain and in the transposed form.
  for (UInt r : indices)
    for (UInt c : indices)
      all.push_back({r, c});
  return all;
}

//! The stored values of m as a dense row-major 40 x 40 array; a symmetric
//! matrix gives its stored upper triangle only.
template <class T>
std::vector<T> DenseOf(const SparseVELAXMatrix<T>& m) {
  // Positions that are not stored keep the initial zero, so matrices with different column orders
  // can be compared.
  std::vector<T> dense(40 * 40);
  for (UInt r = 0; r < 40; ++r)
    for (UInt k = m.GetRowPointer()[r]; k < m.GetRowPointer()[r + 1]; ++k)
      dense[r * 40 + m.GetColPointer()[k]] = m.GetDataPointer()[k];
  return dense;
}

TEST(ElementBlocks, RepeatedAndUnsortedIndicesAddAsSingleEntriesWould) {
  // Repeated and unsorted rows and columns, entries spread over the long
  // row 5; values whose sums depend on the order of the additions.
  const std::vector<UInt> rows{12, 5, 30, 5, 0}, cols{5, 39, 12, 0, 5, 21};
  // The rows and columns are merged into one list, so that the pattern also holds the swapped
  // pairs.
  std::vector<UInt> indices = rows;
  indices.insert(indices.end(), cols.begin(), cols.end());
  std::vector<Double> values(rows.size() * cols.size());
  for (UInt k = 0; k < values.size(); ++k)
    values[k] = 0.1 * (k + 1) + 1.0 / (k + 3);
  // Made symmetric, the same pattern serves the compressed-row and the symmetric matrix.
  const auto pattern = Symmetric(40, BlockPattern(indices));
  for (bool transposed : {false, true})
    for (int storage : {0, 1, 2}) { // CRS ascending, CRS diagonal first, SCRS
      SCOPED_TRACE(testing::Message() << "storage " << storage << " transposed " << transposed);
      // The reference: the same additions into a dense array, in block order;
      // the symmetric storage keeps the upper triangle.
      std::vector<Double> expected(40 * 40, 0.0);
      for (UInt p = 0; p < rows.size(); ++p)
        for (UInt q = 0; q < cols.size(); ++q) {
          // The transposed form swaps the target position but not the place in the value array.
          // For p = 1, q = 1 the value 7 goes to (5,39), or to (39,5) when transposed.
          const UInt r = transposed ? cols[q] : rows[p], c = transposed ? rows[p] : cols[q];
          // The symmetric storage drops what falls below the diagonal, such as (39,5), and does
          // not mirror it.
          if (storage < 2 || c >= r)
            expected[r * 40 + c] += values[p * cols.size() + q];
        }
      std::vector<Double> got;
      if (storage < 2) {
        auto m = CrsOf<Double>(40, pattern);
        // The conversion comes before the values are added, so the block is assembled into rows
        // that start with their diagonal.
        if (storage == 1)
          m->ConvertToSubFormat(LEX_DIAG_FIRST);
        m->AddToMatrixBlock(rows.size(), rows.data(), cols.size(), cols.data(), values.data(),
                            transposed);
        got = DenseOf(*m);
      } else {
        auto m = ScrsOf<Double>(40, pattern);
        m->AddToMatrixBlock(rows.size(), rows.data(), cols.size(), cols.data(), values.data(),
                            transposed);
        got = DenseOf(*m);
      }
      // The comparison is exact on purpose. Index 5 occurs twice among the rows and twice among
      // the columns, so (5,5) collects the values 6, 10, 18 and 22, and a rounded sum can change
      // with the order of the additions.
      EXPECT_EQ(got, expected);
    }
  // Complex values: both parts arrive.
  auto c = CrsOf<Complex>(40, pattern);
  const std::vector<Complex> cv{Complex(1, 2), Complex(3, -4), Complex(5, 6), Complex(-7, 8)};
  const std::vector<UInt> two{30, 30}, cc{12, 5};
  // Both rows of the block are row 30, so the values add up by column: (1 + 2i) + (5 + 6i) = 6 +
  // 8i in column 12 and (3 - 4i) + (-7 + 8i) = -4 + 4i in column 5.
  c->AddToMatrixBlock(2, two.data(), 2, cc.data(), cv.data(), false);
  Complex v;
  c->GetMatrixEntry(30, 12, v);
  EXPECT_EQ(v, Complex(6, 8));
  c->GetMatrixEntry(30, 5, v);
  EXPECT_EQ(v, Complex(-4, 4));
}

TEST(ElementBlocks, AnUnstoredEntryRefusesTheWholeBlock) {
  auto m = CrsOf<Double>(4, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 2}, {3, 3}});
  auto s = ScrsOf<Double>(4, Symmetric(4, {{0, 1}}));
  const std::vector<Double> values{1, 2, 3, 4};
  // The first pair of each block is stored and a later one is not, so a version that adds while it
  // searches would leave a value behind.
  const std::vector<UInt> rows{0, 1}, colsMissing{1, 2}, outside{1, 4};
  // The failed lookups also print to stderr; capturing keeps that text out of the test log.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ErrorOf([&] { m->AddToMatrixBlock(2, rows.data(), 2, colsMissing.data(), values.data(), false); }),
            "AddToMatrixEntry: Index pair = (0 , 2) not found\n");
  // A row beyond the matrix, also in the transposed form.
  EXPECT_EQ(ErrorOf([&] { m->AddToMatrixBlock(2, outside.data(), 2, rows.data(), values.data(), false); }),
            "AddToMatrixEntry: Index pair = (4 , 0) not found\n");
  // Here the column list supplies the matrix rows, so index 4 is again reported as the row.
  EXPECT_EQ(ErrorOf([&] { m->AddToMatrixBlock(2, rows.data(), 2, outside.data(), values.data(), true); }),
            "AddToMatrixEntry: Index pair = (4 , 0) not found\n");
  EXPECT_EQ(ErrorOf([&] { s->AddToMatrixBlock(2, rows.data(), 2, colsMissing.data(), values.data(), false); }),
            "Index pair not found!");
  // Index 4 lies outside the matrix, and the symmetric storage answers with the same message as
  // for an unstored pair.
  EXPECT_EQ(ErrorOf([&] { s->AddToMatrixBlock(2, outside.data(), 2, outside.data(), values.data(), false); }),
            "Index pair not found!");
  // Ends the capture; the text itself is not checked.
  testing::internal::GetCapturedStderr();
  // All values are still 0, so the places of the whole block have to be found before the first
  // addition.
  for (UInt k = 0; k < m->GetNnz(); ++k)
    EXPECT_EQ(m->GetDataPointer()[k], 0.0);
  for (UInt k = 0; k < s->GetNumStoredEntries(); ++k)
    EXPECT_EQ(s->GetDataPointer()[k], 0.0);
  // A complex block on a real matrix keeps the refusal of the single entry.
  const std::vector<Complex> complexValues(4);
  EXPECT_EQ(ErrorOf([&] { m->AddToMatrixBlock(2, rows.data(), 2, rows.data(), complexValues.data(), false); }),
            "StdMatrix::AddToMatrixEntry(): Not implemented here");
}

} // namespace
} // namespace Tessaron
