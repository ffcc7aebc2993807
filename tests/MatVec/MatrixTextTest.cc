/*
 * Fixes the exact text a matrix produces through ToString, ToXmlString and the stream operator.
 * The expected strings are written out in full, including blanks and line ends, so a change of a
 * single character fails. Empty, all-zero, NaN and very small entries are included because each
 * has its own form in the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "MatVec/Matrix.hh"

using namespace Tessaron;

namespace {

// Reads the first row for the column count, so it cannot build a matrix without rows; those come
// from the constructors.
template <class T = Double>
Matrix<T> Make(std::initializer_list<std::initializer_list<std::type_identity_t<T>>> rows) {
  Matrix<T> m(static_cast<UInt>(rows.size()), static_cast<UInt>(rows.begin()->size()));
  UInt i = 0;
  for (const auto& row : rows) {
    UInt j = 0;
    for (const T& v : row)
      m[i][j++] = v;
    ++i;
  }
  return m;
}

} // namespace

TEST(MatrixText, ToStringFormats) {
  const Matrix<Double> m = Make({{1, 2}, {3, 4}});
  const Matrix<Double> sparse = Make({{0, 5}, {0, 0}, {7, 0}});
  const Matrix<Double> trailing = Make({{0, 5}, {0, 0}});
  const Matrix<Complex> c = Make<Complex>({{Complex(1, -2)}});
  const Matrix<Double> empty;
  const Matrix<Double> noRows(0, 3);
  const Matrix<UInt> u = Make<UInt>({{0, 7}});
  const Matrix<Double> withNaN = Make({{std::nan(""), 0}});
  // The base class pointer lets real, complex and integer matrices share one table. An empty
  // separator selects the format's own default, and an unknown format such as 7 gives empty text.
  // Format 4 skips zero rows and writes the separator after a printed row unless it is the
  // matrix's last, so "trailing" ends in a line break. Format 3 takes the modulus of complex
  // entries, |1-2i| = 2.23607, and counts NaN as nonzero.
  struct Case {
    const DenseMatrix* m;
    int format;
    std::string sep;
    int precision;
    std::string expected;
  } cases[] = {
      {&m, 0, "", -1, "1 2\n3 4"},
      {&m, 0, ";", -1, "1 2;3 4"},
      {&m, 1, "", -1, "[1 2\n3 4]"},
      {&m, 2, "", -1, "[[1, 2],[3, 4]]"},
      {&m, 2, "\n", -1, "[[1, 2]\n[3, 4]]"},
      {&m, 0, "", 3, "1.000e+00 2.000e+00\n3.000e+00 4.000e+00"},
      {&m, 3, "", -1, "rows=2 cols=2 nnz=4 min=1 max=4"},
      {&m, 7, "", -1, ""},
      {&sparse, 4, "", -1, "row=0 1:5\nrow=2 0:7"},
      {&trailing, 4, "", -1, "row=0 1:5\n"},
      {&sparse, 3, "", -1, "rows=3 cols=2 nnz=2 min=0 max=7"},
      {&c, 0, "", -1, "1+-2i"},
      {&c, 2, "", -1, "[[1+-2j]]"},
      {&c, 4, "", -1, "row=0 0:1+-2i"},
      {&c, 3, "", -1, "rows=1 cols=1 nnz=1 min=2.23607 max=2.23607"},
      {&empty, 0, "", -1, ""},
      {&empty, 1, "", -1, "[]"},
      {&empty, 2, "", -1, "[]"},
      {&empty, 3, "", -1, "rows=0 cols=0 nnz=0 min=0 max=0"},
      {&noRows, 2, "", -1, "[]"},
      {&u, 2, "", -1, "[[0, 7]]"},
      {&u, 3, "", -1, "rows=1 cols=2 nnz=1 min=0 max=7"},
      {&withNaN, 3, "", -1, "rows=1 cols=2 nnz=1 min=0 max=nan"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.m->ToString(k.format, k.sep, k.precision), k.expected)
        << "format " << k.format << " separator '" << k.sep << "'";
  EXPECT_EQ(Matrix<Double>(3, 3).ToString(4, "", -1), "");
}

TEST(MatrixText, XmlElementIsByteExact) {
  // The entry 1e-20 is written as zero. In the complex case below, the number is judged as a
  // whole: 1e-14 survives beside 3 but not beside -1e-15.
  const Matrix<Double> m = Make({{1, 0}, {1e-20, -2.5}});
  EXPECT_EQ(m.ToXmlString("m", 2, true, ""),
            "<m dim1=\"2\" dim2=\"2\">\n"
            "  <real>\n"
            "       1.000000e+00  0.000000e+00\n"
            "       0.000000e+00 -2.500000e+00\n"
            "  </real>\n"
            "  </m>");
  const Matrix<Double> one = Make({{3}});
  EXPECT_EQ(one.ToXmlString("t", 0, false, "a=\"1\""),
            "<t a=\"1\" dim1=\"1\" dim2=\"1\">\n"
            "   3.000000e+00\n"
            "</t>");
  // A negative indentation acts like 0.
  EXPECT_EQ(one.ToXmlString("t", -4, false, ""), one.ToXmlString("t", 0, false, ""));

  const Matrix<Complex> c = Make<Complex>({{Complex(1e-14, 3), Complex(1e-14, -1e-15)}});
  EXPECT_EQ(c.ToXmlString("c", 1, true, ""),
            "<c dim1=\"1\" dim2=\"2\">\n"
            " <complex>\n"
            "     (1.000000e-14,3.000000e+00) (0.000000e+00,0.000000e+00)\n"
            " </complex>\n"
            " </c>");
  const Matrix<UInt> u = Make<UInt>({{4}});
  EXPECT_EQ(u.ToXmlString("u", 0, true, ""),
            "<u dim1=\"1\" dim2=\"1\">\n<real>\n     4.000000e+00\n</real>\n</u>");
  EXPECT_EQ(Matrix<Double>(0, 2).ToXmlString("e", 0, false, ""), "<e dim1=\"0\" dim2=\"2\">\n</e>");
}

TEST(MatrixText, StreamOutput) {
  std::ostringstream out;
  out << Make({{1, -2}});
  EXPECT_EQ(out.str(), " 1.0000000e+00 -2.0000000e+00 \n");
  // The scientific flag stays set on the caller's stream, while its precision is still the default
  // 6 although seven digits were printed.
  EXPECT_TRUE(out.flags() & std::ios::scientific);
  EXPECT_EQ(out.precision(), 6);
}
