// Sparse products against scipy on random matrices with empty rows, on one
// and on eight threads, and concurrent entry additions.

#include <omp.h>

#include <cmath>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "NumpyReference.hh"
#include "SparseFixtures.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;

// The script reads every input as raw float64 from the directory in argv[1]; complex arrays are
// interleaved real and imaginary parts, which c() reassembles. U holds just the upper triangle, so
// U + U.T counts the diagonal twice and one copy is subtracted: a diagonal of 3 gives 3 + 3 - 3.
// Results go out as complex128 even for real products, so one reader serves them all. A product
// added to the test needs a key here with the same name.
constexpr const char* PRODUCT_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.sparse as sp
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
def c(n):
    r = f(n)
    return r[0::2] + 1j * r[1::2]
rows, cols, ns = f("meta").astype(np.int64)
ip = f("indptr").astype(np.int64)
ix = f("indices").astype(np.int64)
A = sp.csr_matrix((f("val"), ix, ip), shape=(rows, cols))
Z = sp.csr_matrix((c("zval"), ix, ip), shape=(rows, cols))
U = sp.csr_matrix((c("sval"), f("sindices").astype(np.int64), f("sindptr").astype(np.int64)), shape=(ns, ns))
S = U + U.T - sp.diags(U.diagonal())  # complex symmetric, not Hermitian
x, xt, y0, y0t = f("x"), f("xt"), f("y0"), f("y0t")
zx, zxt, zy0, zy0t = c("zx"), c("zxt"), c("zy0"), c("zy0t")
sx, sy0 = c("sx"), c("sy0")
out = {
    "mult": A @ x, "multadd": y0 + A @ x, "multsub": y0 - A @ x, "compres": y0 - A @ x,
    "multt": A.T @ xt, "multtadd": y0t + A.T @ xt, "multtsub": y0t - A.T @ xt,
    "rz_mult": A @ zx, "rz_multadd": zy0 + A @ zx, "rz_multt": A.T @ zxt, "rz_multtadd": zy0t + A.T @ zxt,
    "z_mult": Z @ zx, "z_multadd": zy0 + Z @ zx, "z_multsub": zy0 - Z @ zx, "z_compres": zy0 - Z @ zx,
    "z_multt": Z.T @ zxt, "z_multtadd": zy0t + Z.T @ zxt, "z_multtsub": zy0t - Z.T @ zxt,
    "s_mult": S @ sx, "s_multadd": sy0 + S @ sx, "s_multsub": sy0 - S @ sx, "s_compres": sy0 - S @ sx,
}
for name, v in out.items():
    np.asarray(v, dtype=np.complex128).view(np.float64).tofile(f"{d}/{name}_ref")
)PY";

// Draws uniformly from [-1, 1), with independent real and imaginary parts for complex types. The
// script reads the drawn values from files, so nothing depends on which part is drawn first.
template <class T>
T Random(std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  if constexpr (IsComplexV<T>)
    return T(u(gen), u(gen));
  else
    return u(gen);
}

template <class T>
Vector<T> RandomVector(UInt n, std::mt19937& gen) {
  Vector<T> v(n);
  for (UInt i = 0; i < n; ++i)
    v[i] = Random<T>(gen);
  return v;
}

// The element type picks the file layout: one double per entry for real vectors, two for complex
// ones. The script must read the file with the matching helper, f or c.
template <class T>
void Save(const ref::TempDir& dir, const std::string& name, const Vector<T>& v) {
  if constexpr (IsComplexV<T>)
    ref::WriteComplex(dir.File(name), v.GetPointer(), v.GetSize());
  else
    ref::WriteDoubles(dir.File(name), v.GetPointer(), v.GetSize());
}

template <class A>
void SaveIndices(const ref::TempDir& dir, const std::string& name, const A* data, std::size_t n) {
  // Indices travel as doubles so that all files share one format. The conversion is exact for
  // 32-bit indices, and the script casts them back to int64.
  std::vector<double> values(data, data + n);
  ref::WriteDoubles(dir.File(name), values.data(), n);
}

//! Largest deviation from the reference relative to its largest magnitude.
template <class T>
double Deviation(const ref::TempDir& dir, const std::string& name, const Vector<T>& v) {
  const std::vector<Complex> expected = ref::ReadComplex(dir.File(name + "_ref"));
  // A size mismatch is recorded as a failure without stopping, so the loop below also has to stay
  // within the shorter of the two.
  EXPECT_EQ(expected.size(), v.GetSize()) << name;
  // The tiny starting scale keeps the division defined when the whole reference is zero.
  double scale = 1e-300, worst = 0;
  for (std::size_t i = 0; i < expected.size() && i < v.GetSize(); ++i) {
    scale = std::max(scale, std::abs(expected[i]));
    // Real results are widened to complex, because the references of real products are stored as
    // complex too.
    worst = std::max(worst, std::abs(Complex(v[i]) - expected[i]));
  }
  return worst / scale;
}

//! Random pattern: about perRow distinct columns per row, every seventh row empty.
CRS_Matrix<Double> RandomCrs(UInt rows, UInt cols, UInt perRow, std::mt19937& gen) {
  // The row pointer starts with 0 and gains one entry per row, giving rows + 1 in total. An empty
  // row repeats the previous value.
  std::vector<UInt> rowPtr{0}, colInd;
  std::vector<Double> values;
  std::uniform_int_distribution<UInt> pick(0, cols - 1);
  for (UInt i = 0; i < rows; ++i) {
    std::vector<UInt> row;
    if (i % 7 != 3)
      for (UInt k = 0; k < perRow; ++k)
        row.push_back(pick(gen));
    // Sorting brings repeated picks together so that unique can drop them: picks 9, 4, 9, 2, 4
    // become 2, 4, 9. A row can therefore hold fewer than perRow entries, but its columns are
    // ascending and distinct.
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    for (UInt c : row) {
      colInd.push_back(c);
      values.push_back(Random<Double>(gen));
    }
    rowPtr.push_back(static_cast<UInt>(colInd.size()));
  }
  return CRS_Matrix<Double>(rows, cols, static_cast<UInt>(colInd.size()), rowPtr.data(), colInd.data(),
                            values.data());
}

//! The results of every product form, keyed by the reference names.
struct Results {
  std::map<std::string, Vector<Double>> real;
  std::map<std::string, Vector<Complex>> complex;
};

TEST(SparseProducts, MatchScipyOnOneAndEightThreads) {
  ref::TempDir dir;
  // The fixed seed makes a run repeatable. All data come from this one generator in sequence, so
  // adding or moving a draw changes everything drawn after it.
  std::mt19937 gen(20261226);
  // Above the parallel threshold of the row-wise products.
  const UInt rows = 30011, cols = 24007, ns = 2003;
  CRS_Matrix<Double> a = RandomCrs(rows, cols, 5, gen);
  CRS_Matrix<Complex> z(rows, cols, a.GetNnz());
  // Both matrices share one pattern, which lets the script build A and Z from the same indptr and
  // indices files.
  z.SetSparsityPattern(a);
  for (UInt k = 0; k < z.GetNnz(); ++k)
    z.GetDataPointer()[k] = Random<Complex>(gen);
  // Complex symmetric: a random upper triangle with its diagonal.
  Tessaron::Test::Entries upper;
  std::uniform_int_distribution<UInt> pick(0, ns - 1);
  for (UInt k = 0; k < 4 * ns; ++k) {
    const UInt i = pick(gen), j = pick(gen);
    if (i % 11 != 5 && j % 11 != 5) // rows holding only their diagonal
      upper.push_back({std::min(i, j), std::max(i, j)});
  }
  auto s = Tessaron::Test::ScrsOf<Complex>(ns, Tessaron::Test::Symmetric(ns, upper));
  for (UInt k = 0; k < s->GetNumStoredEntries(); ++k)
    s->GetDataPointer()[k] = Random<Complex>(gen);

  const auto x = RandomVector<Double>(cols, gen), xt = RandomVector<Double>(rows, gen);
  const auto y0 = RandomVector<Double>(rows, gen), y0t = RandomVector<Double>(cols, gen);
  const auto zx = RandomVector<Complex>(cols, gen), zxt = RandomVector<Complex>(rows, gen);
  const auto zy0 = RandomVector<Complex>(rows, gen), zy0t = RandomVector<Complex>(cols, gen);
  const auto sx = RandomVector<Complex>(ns, gen), sy0 = RandomVector<Complex>(ns, gen);
  // The order must match the unpacking of rows, cols and ns in the script.
  const double meta[] = {double(rows), double(cols), double(ns)};
  ref::WriteDoubles(dir.File("meta"), meta, 3);
  SaveIndices(dir, "indptr", a.GetRowPointer(), rows + 1);
  SaveIndices(dir, "indices", a.GetColPointer(), a.GetNnz());
  ref::WriteDoubles(dir.File("val"), a.GetDataPointer(), a.GetNnz());
  ref::WriteComplex(dir.File("zval"), z.GetDataPointer(), z.GetNnz());
  SaveIndices(dir, "sindptr", s->GetRowPointer(), ns + 1);
  SaveIndices(dir, "sindices", s->GetColPointer(), s->GetNumStoredEntries());
  ref::WriteComplex(dir.File("sval"), s->GetDataPointer(), s->GetNumStoredEntries());
  for (const auto& [name, v] : std::map<std::string, const Vector<Double>*>{
           {"x", &x}, {"xt", &xt}, {"y0", &y0}, {"y0t", &y0t}})
    Save(dir, name, *v);
  for (const auto& [name, v] : std::map<std::string, const Vector<Complex>*>{
           {"zx", &zx}, {"zxt", &zxt}, {"zy0", &zy0}, {"zy0t", &zy0t}, {"sx", &sx}, {"sy0", &sy0}})
    Save(dir, name, *v);
  std::string log;
  // Without the reference files no comparison below means anything, so a failing script ends the
  // test here and its log is shown.
  ASSERT_EQ(ref::RunReference(dir, PRODUCT_SCRIPT, &log), 0) << log;

  auto run = [&]() {
    Results r;
    // Stores a copy of the start vector under the reference name and hands out the stored element
    // for the product to write into. References into a std::map stay valid while further names are
    // added.
    auto realOut = [&](const std::string& name, const Vector<Double>& start) -> Vector<Double>& {
      return r.real[name] = start;
    };
    auto cplxOut = [&](const std::string& name, const Vector<Complex>& start) -> Vector<Complex>& {
      return r.complex[name] = start;
    };
    // The output starts at 7 to show that Mult overwrites it. A row left untouched, such as an
    // empty one, would keep the 7 and miss the reference value 0.
    a.Mult(x, realOut("mult", Vector<Double>(rows, 7.0)));
    a.MultAdd(x, realOut("multadd", y0));
    a.MultSub(x, realOut("multsub", y0));
    a.CompRes(realOut("compres", Vector<Double>(rows)), x, y0);
    a.MultT(xt, realOut("multt", Vector<Double>(cols, 7.0)));
    a.MultTAdd(xt, realOut("multtadd", y0t));
    a.MultTSub(xt, realOut("multtsub", y0t));
    a.Mult(zx, cplxOut("rz_mult", Vector<Complex>(rows)));
    a.MultAdd(zx, cplxOut("rz_multadd", zy0));
    a.MultT(zxt, cplxOut("rz_multt", Vector<Complex>(cols)));
    a.MultTAdd(zxt, cplxOut("rz_multtadd", zy0t));
    z.Mult(zx, cplxOut("z_mult", Vector<Complex>(rows)));
    z.MultAdd(zx, cplxOut("z_multadd", zy0));
    z.MultSub(zx, cplxOut("z_multsub", zy0));
    z.CompRes(cplxOut("z_compres", Vector<Complex>(rows)), zx, zy0);
    z.MultT(zxt, cplxOut("z_multt", Vector<Complex>(cols)));
    z.MultTAdd(zxt, cplxOut("z_multtadd", zy0t));
    z.MultTSub(zxt, cplxOut("z_multtsub", zy0t));
    // Through the interface: narrowing from BaseVector.
    const BaseMatrix& sBase = *s;
    sBase.Mult(sx, cplxOut("s_mult", Vector<Complex>(ns, Complex(3))));
    sBase.MultAdd(sx, cplxOut("s_multadd", sy0));
    sBase.MultSub(sx, cplxOut("s_multsub", sy0));
    sBase.CompRes(cplxOut("s_compres", Vector<Complex>(ns)), sx, sy0);
    s->MultT(sx, cplxOut("s_multt", Vector<Complex>(ns)));
    return r;
  };
  // The previous thread setting is put back before any assertion can leave the test, so later
  // tests are not affected.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const Results one = run();
  omp_set_num_threads(8);
  const Results eight = run();
  omp_set_num_threads(threads);
  for (const auto& [name, v] : one.real) {
    EXPECT_LE(Deviation(dir, name, v), 1e-13) << name;
    // Equality is exact on purpose. Floating-point addition is not associative, so a product that
    // summed in an order depending on the thread count could pass the tolerance above and still
    // fail here.
    for (UInt i = 0; i < v.GetSize(); ++i)
      ASSERT_EQ(v[i], eight.real.at(name)[i]) << name << " differs with eight threads at " << i;
  }
  for (const auto& [name, v] : one.complex) {
    // S equals its transpose, so the transposed product has no reference of its own and is checked
    // against s_mult. Conjugating the entries would break this.
    EXPECT_LE(Deviation(dir, name == "s_multt" ? "s_mult" : name, v), 1e-13) << name;
    for (UInt i = 0; i < v.GetSize(); ++i)
      ASSERT_EQ(v[i], eight.complex.at(name)[i]) << name << " differs with eight threads at " << i;
  }
  // The row product is the row of Mult, empty rows included.
  for (UInt i : {0u, 3u, 10u, rows - 1}) {
    EXPECT_EQ(a.MultRow(i, x), one.real.at("mult")[i]) << i;
    EXPECT_EQ(z.MultRow(i, zx), one.complex.at("z_mult")[i]) << i;
  }
  EXPECT_EQ(a.MultRow(3, x), 0.0);
  // One entry too short for the column count, while y has the right size, so the exception must
  // come from the input vector.
  Vector<Double> shortVector(cols - 1);
  Vector<Double> y(rows);
  EXPECT_THROW(a.Mult(shortVector, y), Exception);
}

//! Every thread adds small integers into overlapping entries.
template <class M, class T>
void HammerEntries(M& m, UInt n, const Tessaron::Test::Entries& entries, const T& unit) {
  const long adds = 1000000;
#pragma omp parallel for num_threads(8) schedule(static)
  // The static schedule gives each of eight threads 125000 consecutive k. That is far more than
  // the number of entries, so all threads cycle through the same entries at the same time.
  for (long k = 0; k < adds; ++k) {
    const auto& [r, c] = entries[std::size_t(k) % entries.size()];
    // The added values are small integer multiples of unit, so sums are exact in double precision
    // and do not depend on the order of the additions. A lost update shows up as a wrong total.
    m.AddToMatrixEntry(r, c, unit * double(1 + k % 5));
  }
  (void)n;
}

TEST(SparseAtomicAdd, ConcurrentAddsEqualTheSerialSum) {
  const UInt n = 16;
  Tessaron::Test::Entries upper;
  // Three diagonals, cut off at the last column: 14 rows of 3 entries, then 2 and 1, make 45.
  for (UInt i = 0; i < n; ++i)
    for (UInt j = i; j < std::min(n, i + 3); ++j)
      upper.push_back({i, j});
  // Expected sums: entry e receives the values 1 + k % 5 of all k = e mod size.
  auto expected = [&](std::size_t e, std::size_t size) {
    double sum = 0;
    // Repeats the index arithmetic of HammerEntries serially. With 45 entries, entry 1 is hit by k
    // = 1, 46, 91 and so on, 22223 times with the value 2, which gives 44446. The loop bound must
    // stay equal to adds there.
    for (long k = long(e); k < 1000000; k += long(size))
      sum += 1 + k % 5;
    return sum;
  };
  auto crs = Tessaron::Test::CrsOf<Double>(n, upper);
  HammerEntries(*crs, n, upper, 1.0);
  auto zcrs = Tessaron::Test::CrsOf<Complex>(n, upper);
  HammerEntries(*zcrs, n, upper, Complex(1, -2));
  auto scrs = Tessaron::Test::ScrsOf<Double>(n, Tessaron::Test::Symmetric(n, upper));
  HammerEntries(*scrs, n, upper, 1.0);
  for (std::size_t e = 0; e < upper.size(); ++e) {
    const auto [r, c] = upper[e];
    const double want = expected(e, upper.size());
    Double v = 0;
    crs->GetMatrixEntry(r, c, v);
    EXPECT_EQ(v, want);
    // Reads the mirrored position, so the symmetric matrix must return for (c, r) what was added
    // at (r, c).
    scrs->GetMatrixEntry(c, r, v);
    EXPECT_EQ(v, want);
    Complex w;
    zcrs->GetMatrixEntry(r, c, w);
    // The unit was 1 - 2i, so the imaginary part is -2 times the real sum, again exactly.
    EXPECT_EQ(w, Complex(want, -2 * want));
  }
}

} // namespace
} // namespace Tessaron
