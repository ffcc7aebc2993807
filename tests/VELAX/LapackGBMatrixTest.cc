// The LAPACK band matrix: its two layouts, values from a compressed-row
// matrix, the answers and refusals of the matrix interface and the
// MatrixMarket export against scipy.io.mmread.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BandFixtures.hh"
#include "NumpyReference.hh"
#include "MatVec/Vector.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
using ref::ErrorOf;

// Fills the band of a 4 x 4 matrix with 1 + r + 10c, so each position has its own value: (0, 2)
// holds 21 and (3, 3) holds 34, the largest. Outside lower width 1 and upper width 2 it stays
// zero, which leaves 12 entries. A value stored in the wrong place then shows up as a wrong
// number.
template <class T>
ref::DenseBand<T> FourByFour() {
  ref::DenseBand<T> d{4, 1, 2, std::vector<T>(16, T())};
  for (UInt r = 0; r < 4; ++r)
    for (UInt c = 0; c < 4; ++c)
      if (d.InBand(r, c)) {
        if constexpr (IsComplexV<T>)
          d.At(r, c) = T(1.0 + r + 10.0 * c, 0.5 * r - c);
        else
          d.At(r, c) = 1.0 + r + 10.0 * c;
      }
  return d;
}

// Checks both storage layouts against the column-major rule position = c * LDAB + offset + ku + r
// - c, then the queries and Add that work on the stored band.
TEST(LapackGBMatrixTest, LayoutsPlaceEntriesWhereLapackReadsThem) {
  auto d = FourByFour<Double>();
  auto plain = ref::BandMatrix(d);
  // One array row per diagonal: kl + ku + 1 = 4. The 4 * 4 = 16 positions include four corners
  // that belong to no entry.
  EXPECT_EQ(plain->GetLeadingDimension(), 4);
  EXPECT_EQ(plain->GetRowOffset(), 0);
  EXPECT_EQ(plain->GetNumPositions(), 16u);
  // Entry (1, 3) counted from 1: position 2 * 4 + 0 + 2 + 1 - 3 = 8.
  EXPECT_EQ(plain->Position(0, 2), 8u);
  EXPECT_EQ(plain->GetBandArray()[8], d.At(0, 2));
  // The layout for factorising keeps kl more rows above the band, since row swaps in LAPACK's band
  // LU can fill that many further upper diagonals. LDAB becomes 2 * 1 + 2 + 1 = 5, and (0, 2)
  // moves from position 8 to 11.
  LapackGBMatrix<Double, Double> factor(4, 4, 1, 2, F77_REAL8);
  EXPECT_EQ(factor.GetLeadingDimension(), 5);
  EXPECT_EQ(factor.GetRowOffset(), 1);
  EXPECT_EQ(factor.Position(0, 2), 2u * 5 + 1 + 2 + 0 - 2);
  EXPECT_EQ(factor.GetMemoryUsage(), 20.0 * 8);

  Double diag = 0;
  plain->GetDiagEntry(2, diag);
  EXPECT_EQ(diag, d.At(2, 2));
  EXPECT_EQ(plain->GetMaxDiag(), d.At(3, 3));
  EXPECT_EQ(plain->GetEntryType(), F77_REAL8);
  EXPECT_EQ(plain->GetStorageType(), LAPACK_GB_MATRIX);
  EXPECT_EQ(plain->GetStructureType(), SPARSE);

  auto z = FourByFour<Complex>();
  auto complexBand = ref::BandMatrix(z);
  EXPECT_EQ(complexBand->GetEntryType(), F77_COMPLEX16);
  // The largest complex diagonal is chosen by modulus, here that of (34, -1.5).
  EXPECT_DOUBLE_EQ(complexBand->GetMaxDiag(), std::abs(z.At(3, 3)));
  EXPECT_EQ(complexBand->GetMemoryUsage(), 16.0 * 16);

  // Add: this += factor * other, for the same layout only.
  auto twice = ref::BandMatrix(d);
  twice->Add(2.0, *plain);
  Double d3 = 0;
  twice->GetDiagEntry(3, d3);
  EXPECT_EQ(d3, 3 * d.At(3, 3));
  // Size and widths agree, yet position 8 is (0, 2) in one array and (1, 1) in the other, so a
  // differing LDAB alone has to be refused.
  EXPECT_EQ(ErrorOf([&] { twice->Add(1.0, factor); }),
            "LapackGBMatrix::Add: a 4 x 4 band (kl 1, ku 2, LDAB 5) cannot be added to a 4 x 4 "
            "band (kl 1, ku 2, LDAB 4)");
  EXPECT_EQ(ErrorOf([&] { complexBand->Add(1.0, *plain); }),
            "LapackGBMatrix::Add: the other matrix is no band matrix of entry type 6");
}

TEST(LapackGBMatrixTest, RefusalsKeepTheirTexts) {
  auto d = FourByFour<Double>();
  auto m = ref::BandMatrix(d);
  auto z = FourByFour<Complex>();
  auto c = ref::BandMatrix(z);
  auto graph = ref::BandGraph(d);
  // The lengths fit the 4 x 4 matrix, so a refusal comes from the method itself and not from a
  // size check.
  Vector<Double> x(4), y(4);
  const StdMatrix::IndexSet none;
  // The calls are stored as closures and run one by one in the loop below; they capture by
  // reference, so the matrices must outlive the table. Argument types pick the overload: Double
  // factor, Complex factor and index sets lead to different texts, and the cast to StdMatrix
  // selects the pattern overload for matrices instead of the one for graphs.
  const struct { std::function<void()> call; std::string text; } cases[] = {
      {[&] { LapackGBMatrix<Double, Double>(3, 4); }, "Request for a non-square LapackGBMatrix"},
      {[&] { m->SetSparsityPattern(*graph); }, "Matrix structure has already been defined!"},
      {[&] { m->Mult(x, y); }, "Mult not implemented by any LAPACK Matrix"},
      {[&] { m->MultT(x, y); }, "MultT not implemented by any LAPACK Matrix"},
      {[&] { m->MultAdd(x, y); }, "MultAdd not implemented by any LAPACK Matrix"},
      {[&] { m->MultTAdd(x, y); }, "MultTAdd not implemented by any LAPACK Matrix"},
      {[&] { m->MultSub(x, y); }, "MultSub not implemented by any LAPACK Matrix"},
      {[&] { m->MultTSub(x, y); }, "Function MultTSub not re-implemented in derived class!"},
      {[&] { m->CompRes(x, x, y); }, "CompRes not implemented by any LAPACK Matrix"},
      {[&] { m->Scale(2.0); }, "BaseMatrix::Scale: Method must be implemented by derived class, but is not!"},
      {[&] { m->Scale(Complex(2.0), none, none); },
       "StdMatrix::Scale (Complex): Method must be implemented by derived class, but is not!"},
      {[&] { m->Scale(2.0, none, none); }, "Implement me"},
      {[&] { m->Add(Complex(1.0), *m); }, "Complex Add is not implemented for VBR_Matrix."},
      {[&] { c->Add(Complex(1.0), *c); }, "Complex Add is not implemented for LapackGBMatrix."},
      {[&] { m->Add(Complex(1.0), *m, none, none); }, "Complex Add is not implemented for VBR_Matrix."},
      {[&] { m->Add(1.0, *m, none, none); }, "Not implemented"},
      {[&] { m->GetNnz(); }, "Method not implemented by derived class"},
      {[&] { m->SetMatrixEntry(0, 0, 1.0, false); }, "StdMatrix::SetMatrixEntry(): Not implemented here"},
      {[&] { Double v; m->GetMatrixEntry(0, 0, v); }, "StdMatrix::GetMatrixEntry(): Not implemented here"},
      {[&] { m->AddToMatrixEntry(0, 0, 1.0); }, "StdMatrix::AddToMatrixEntry(): Not implemented here"},
      {[&] { m->SetDiagEntry(0, 1.0); }, "StdMatrix::SetDiagEntry(): Not implemented here"},
      {[&] { m->SetSparsityPattern(static_cast<const StdMatrix&>(*m)); },
       "StdMatrix::SetSparsityPattern(): Not implemented here"},
      {[&] { m->SetSparsityPattern(nullptr, 0); },
       "Sorry, but SetSparsityPattern is only implemented for the SCRS_Matrix class currently!"},
      {[&] { m->TransferPatternToPool(nullptr); },
       "Sorry, but TransferPatternToPool is only implemented for the SCRS_Matrix class currently!"},
      {[&] { Double v; m->GetDiagEntry(4, v); },
       "LapackGBMatrix: no diagonal entry of row 4 in a 4 x 4 band matrix"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf(c.call), c.text);
  EXPECT_EQ(m->Print(), "LapackBaseMatrix: Print not yet implemented for any LAPACK Matrix");

  // Values come only from entries that lie in the band.
  ref::DenseBand<Double> wide{4, 1, 3, std::vector<Double>(16, 1.0)};
  // Upper width 3 adds exactly one entry to the 4 x 4 band, (0, 3), where c - r = 3 exceeds the 2
  // of m.
  auto wideGraph = ref::BandGraph(wide);
  auto wideCrs = ref::BandCrs(wide, *wideGraph);
  EXPECT_EQ(ErrorOf([&] { m->SetValues(*wideCrs); }),
            "LapackGBMatrix: entry (0, 3) lies outside the band of lower width 1 and upper width 2");
  // The refused matrix holds ones in its band, so reading 12 at (1, 1) means the earlier value is
  // still there.
  Double kept = 0;
  m->GetDiagEntry(1, kept);
  EXPECT_EQ(kept, d.At(1, 1)) << "a refused copy leaves the values";
}

// Writes each matrix as a raw dense array in row order. The conversion to complex128 covers the
// real file too, so the test can read both with one function as 16 pairs of doubles.
constexpr const char* MMREAD_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.io
d = sys.argv[1]
for name in ("real", "complex"):
    A = scipy.io.mmread(f"{d}/{name}.mtx").toarray()
    np.asarray(A, dtype=np.complex128).view(np.float64).tofile(f"{d}/{name}_dense")
)PY";

TEST(LapackGBMatrixTest, MatrixMarketExportReadsBackAsTheDenseMatrix) {
  ref::TempDir dir;
  auto d = FourByFour<Double>();
  d.At(1, 2) = 0.0;                                       // a zero in the band: not written
  d.At(2, 1) = std::numeric_limits<double>::quiet_NaN(); // counted and written
  auto m = ref::BandMatrix(d);
  // Export adds .mtx to the name. An empty comment gives a default line in the header; the complex
  // export below shows its own text there instead.
  m->Export(dir.File("real"), MATRIX_MARKET, "");
  auto z = FourByFour<Complex>();
  z.At(0, 0) = Complex(0.0, 2.0); // counts by its imaginary part
  auto c = ref::BandMatrix(z);
  c->Export(dir.File("complex"), MATRIX_MARKET, "band test");

  const std::string text = ref::ReadFile(dir.File("real.mtx"));
  // The size line is the first with a tab, so the cut ends right after it. The count 11 is the 12
  // band entries less the zero at (1, 2), with the NaN at (2, 1) included.
  EXPECT_EQ(text.substr(0, text.find("\n", text.find("\t"))),
            "%%MatrixMarket matrix coordinate real general\n%\n% Matrix exported by Dorvane\n%\n4\t4\t11");
  // Entry (1, 0), with indices counted from 1. Its 17 significant digits are enough to read a
  // double back exactly, which the equality checks below rely on.
  EXPECT_NE(text.find("     2\t     1\t 2.0000000000000000e+00\n"), std::string::npos) << text;
  const std::string ztext = ref::ReadFile(dir.File("complex.mtx"));
  // All 12 band entries count; a test of the real part alone would skip (0, 0) and give 11.
  EXPECT_EQ(ztext.substr(0, ztext.find("\n", ztext.find("\t"))),
            "%%MatrixMarket matrix coordinate complex general\n%\n% band test\n%\n4\t4\t12");

  std::string log;
  ASSERT_EQ(ref::RunReference(dir, MMREAD_SCRIPT, &log), 0) << log;
  const std::vector<Complex> real = ref::ReadComplex(dir.File("real_dense"));
  const std::vector<Complex> complex = ref::ReadComplex(dir.File("complex_dense"));
  ASSERT_EQ(real.size(), 16u);
  ASSERT_EQ(complex.size(), 16u);
  for (UInt r = 0; r < 4; ++r)
    for (UInt col = 0; col < 4; ++col) {
      const std::size_t k = std::size_t(r) * 4 + col;
      // NaN is unequal to itself, so the entry at (2, 1) needs a check of its own.
      if (std::isnan(d.At(r, col)))
        EXPECT_TRUE(std::isnan(real[k].real())) << r << "," << col;
      else
        EXPECT_EQ(real[k], Complex(d.At(r, col))) << r << "," << col;
      EXPECT_EQ(complex[k], z.At(r, col)) << r << "," << col;
    }
}

} // namespace
} // namespace Tessaron
