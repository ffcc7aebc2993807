/*
 * Checks Vector arithmetic on Double, Complex and UInt entries: sums, inner products, norms,
 * scaling, extremes and statistics. The large test stores its random inputs in a temporary
 * directory, has a numpy script compute the references from those files and compares them with the
 * results under one and eight OpenMP threads. The other tests use small vectors whose results can
 * be worked out by hand. Refusals are checked by the exception text that MessageOf returns, with
 * "<no exception>" standing for a call that went through. Tests that set the OpenMP thread count
 * put the former value back, because the setting outlives the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <omp.h>
#include <random>
#include <sstream>
#include <thread>

#include "MatVec/Vector.hh"
#include "NumpyReference.hh"
#include "support/ErrorMessage.hh"
#include "VectorFixtures.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;
using Tessaron::Test::MakeDouble;
using Tessaron::Test::MakeComplex;
namespace ref = Tessaron::Test;

namespace {

// Largest |a - b| / max(|b|, tiny) over the entries.
template <class T> double MaxRelDiff(const Vector<T>& a, const std::vector<T>& b) {
  // Different sizes start at INFINITY, so the result fails every bound while the loop still stays
  // inside the shorter operand. The floor 1e-300 keeps a zero reference from giving 0/0: an exact
  // zero yields 0, a stray 1e-10 against it yields 1e290.
  double worst = a.GetSize() == b.size() ? 0.0 : INFINITY;
  for (UInt i = 0; i < a.GetSize() && i < b.size(); ++i)
    worst = std::max(worst, std::abs(a[i] - b[i]) / std::max(std::abs(b[i]), 1e-300));
  return worst;
}

// max |a - b| / max |b|: numpy may contract complex products into fused
// multiply-adds, so entries near cancellation differ in their last bits.
template <class T> double NormwiseDiff(const Vector<T>& a, const std::vector<T>& b) {
  // The two maxima are taken independently. With b = {1, 1e-20} and an error of 1e-17 in the
  // second entry the result is 1e-17, where an entrywise quotient would give 1e3. An all-zero
  // reference gives 0/0, a NaN that EXPECT_LE rejects.
  double diff = a.GetSize() == b.size() ? 0.0 : INFINITY, scale = 0.0;
  for (UInt i = 0; i < a.GetSize() && i < b.size(); ++i) {
    diff = std::max(diff, std::abs(a[i] - b[i]));
    scale = std::max(scale, std::abs(b[i]));
  }
  return diff / scale;
}

// Judges the modulus of the difference, so an error in a tiny imaginary part is measured against
// the whole number.
double RelDiff(Complex a, Complex b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

// numpy computes every reference from the same inputs.
const char* ARITHMETIC_SCRIPT = R"(
import sys, os, numpy as np
d = sys.argv[1]
rd = lambda n: np.fromfile(os.path.join(d, n), dtype='<f8')
rc = lambda n: np.fromfile(os.path.join(d, n), dtype='<c16')
x, y, zx, zy = rd('x'), rd('y'), rc('zx'), rc('zy')
a, b = 0.75, -1.25
za, zb = 0.5 - 2.0j, -1.5 + 0.25j
(a * x + b * y).tofile(os.path.join(d, 'add2'))
(y + a * x).tofile(os.path.join(d, 'add1'))
(y * a + x).tofile(os.path.join(d, 'axpy'))
(za * zx + zb * zy).astype('<c16').tofile(os.path.join(d, 'zadd2'))
(zy * za + zx).astype('<c16').tofile(os.path.join(d, 'zaxpy'))
mac = abs(np.vdot(zx, zy))**2 / (np.vdot(zx, zx).real * np.vdot(zy, zy).real)
zin = np.vdot(zx, zy)   # sum zy * conj(zx): Inner of zy with zx
zavg = zx.mean()
with open(os.path.join(d, 'scalars'), 'w') as f:
    for v in [np.vdot(x, y), np.linalg.norm(x), np.linalg.norm(x - y), x.mean(),
              np.count_nonzero(x), np.linalg.norm(zx), mac, np.count_nonzero(zx),
              zin.real, zin.imag, zavg.real, zavg.imag]:
        f.write(repr(float(v)) + '\n')
)";

} // namespace

TEST(VectorArithmeticNumpy, MillionEntriesMatchNumpyWithOneAndEightThreads) {
  const UInt n = 1000000;
  std::mt19937_64 gen(20261221);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Vector<Double> x(n, 0.0), y(n, 0.0);
  Vector<Complex> zx(n, 0.0), zy(n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    // Zeros at every seventh index give GetNnz something to leave out. In zx an entry is set to
    // zero only where both conditions meet, at multiples of 15; at i = 5 the real part is zero but
    // the entry still counts. C++ leaves open which argument of Complex draws first, which does no
    // harm because numpy receives the stored values.
    x[i] = i % 7 == 0 ? 0.0 : dist(gen);
    y[i] = dist(gen);
    zx[i] = Complex(i % 5 == 0 ? 0.0 : dist(gen), i % 3 == 0 ? 0.0 : dist(gen));
    zy[i] = Complex(dist(gen), dist(gen));
  }
  ref::TempDir dir;
  ref::WriteDoubles(dir.File("x"), x.GetPointer(), n);
  ref::WriteDoubles(dir.File("y"), y.GetPointer(), n);
  ref::WriteComplex(dir.File("zx"), zx.GetPointer(), n);
  ref::WriteComplex(dir.File("zy"), zy.GetPointer(), n);
  std::string log;
  // The script reads the four files written above, and everything below reads its output, hence an
  // ASSERT that stops the test and shows the log.
  ASSERT_EQ(ref::RunReference(dir, ARITHMETIC_SCRIPT, &log), 0) << log;
  std::vector<double> s;
  std::istringstream scalars(ref::ReadFile(dir.File("scalars")));
  // The values arrive in the order of the script's list: eight single numbers, then the real and
  // imaginary parts of two complex ones. Python's repr prints enough digits to give back the same
  // double, so the text form costs no accuracy.
  for (double v; scalars >> v;)
    s.push_back(v);
  ASSERT_EQ(s.size(), 12u);

  // These factors must stay equal to a, b, za and zb in the script. All of them are exact in
  // binary.
  const double a = 0.75, b = -1.25;
  const Complex za(0.5, -2.0), zb(-1.5, 0.25);
  const int savedThreads = omp_get_max_threads();
  for (int threads : {1, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    omp_set_num_threads(threads);

    Vector<Double> r(n, 0.0);
    // The real sums are compared bit for bit. Each entry depends on its own operands alone, so the
    // thread count cannot change it, but a fused multiply-add would round once instead of twice
    // and could break the equality.
    r.Add(a, x, b, y);
    EXPECT_EQ(MaxRelDiff(r, ref::ReadDoubles(dir.File("add2"))), 0.0);
    // The one-vector Add and Axpy build on the old contents, so r is loaded from y again before
    // each of them.
    r = y;
    r.Add(a, x);
    EXPECT_EQ(MaxRelDiff(r, ref::ReadDoubles(dir.File("add1"))), 0.0);
    r = y;
    // Axpy scales the target, not the argument: r becomes r * a + x, as the script's 'axpy' line
    // has it. The BLAS routine of that name scales x instead.
    static_cast<BaseVector&>(r).Axpy(a, x);
    EXPECT_EQ(MaxRelDiff(r, ref::ReadDoubles(dir.File("axpy"))), 0.0);

    Vector<Complex> zr(n, 0.0);
    static_cast<BaseVector&>(zr).Add(za, zx, zb, zy);
    EXPECT_LE(NormwiseDiff(zr, ref::ReadComplex(dir.File("zadd2"))), 1e-15);
    zr = zy;
    zr.Axpy(za, static_cast<const SingleVector&>(zx));
    EXPECT_LE(NormwiseDiff(zr, ref::ReadComplex(dir.File("zaxpy"))), 1e-15);

    Double inner = 0;
    static_cast<const BaseVector&>(y).Inner(x, inner);
    // Reductions get a tolerance because the order of the additions, and with it the rounding, may
    // change with the thread count. The averages get a wider one, since entries of both signs
    // nearly cancel and leave a small reference.
    EXPECT_NEAR(inner, s[0], 1e-12 * std::abs(s[0]));
    EXPECT_NEAR(x.NormL2(), s[1], 1e-12 * s[1]);
    EXPECT_NEAR(x.Distance(y), s[2], 1e-12 * s[2]);
    EXPECT_NEAR(x.Avg(), s[3], 1e-10 * std::abs(s[3]));
    EXPECT_EQ(x.GetNnz(), static_cast<UInt>(s[4]));
    EXPECT_NEAR(zx.NormL2(), s[5], 1e-12 * s[5]);
    EXPECT_NEAR(zx.MAC(zy), s[6], 1e-10 * s[6]);
    EXPECT_EQ(zx.GetNnz(), static_cast<UInt>(s[7]));
    // np.vdot conjugates its first argument while Inner conjugates its parameter, so vdot(zx, zy)
    // corresponds to zy.Inner(zx).
    EXPECT_LE(RelDiff(zy.Inner(zx), Complex(s[8], s[9])), 1e-12);
    EXPECT_LE(RelDiff(zx.Avg(), Complex(s[10], s[11])), 1e-10);
  }
  // EXPECT failures in the loop do not leave the test, so this line is reached after a mismatch
  // too.
  omp_set_num_threads(savedThreads);
}

TEST(VectorArithmetic, AxpyOnSmallVectorsWithSeveralThreads) {
  const int savedThreads = omp_get_max_threads();
  // With eight threads there are more threads than entries, so some of them can have nothing to
  // do.
  for (int threads : {1, 3, 8}) {
    omp_set_num_threads(threads);
    Vector<Double> v = MakeDouble({1, 2, 3});
    v.Axpy(2.0, static_cast<const SingleVector&>(MakeDouble({1, 1, 1})));
    EXPECT_EQ(v.ToString(0, "", -1), "3 5 7");
    Vector<Double> one = MakeDouble({4});
    // 4 * (-1) + 1 = -3.
    one.Axpy(-1.0, static_cast<const SingleVector&>(MakeDouble({1})));
    EXPECT_EQ(one[0], -3.0);
  }
  omp_set_num_threads(savedThreads);
}

TEST(VectorArithmetic, AtomicAddsFromEightThreadsAreExact) {
  // The start values and all partial sums are exact in binary, so a deviation can only come from a
  // lost or misplaced update. Entry 0 of d is never a target and must keep 0.5.
  Vector<Double> d(2, 0.5);
  Vector<Complex> c(1, Complex(0.25, -0.25));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) {
        d.AddToEntryAtomic(1, 1.0);
        c.AddToEntryAtomic(0, Complex(1.0, 2.0));
      }
    });
  // The threads hold d and c by reference; reading the entries before the joins would be a data
  // race.
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(d[1], 8000.5);
  EXPECT_EQ(d[0], 0.5);
  EXPECT_EQ(c[0], Complex(8000.25, 15999.75));

  // The same through OpenMP threads of a parallel loop.
  Vector<Double> shared(4, 0.0);
#pragma omp parallel for num_threads(8)
  // Each of the four entries is hit 2000 times with 0.5, which makes 1000.
  for (int k = 0; k < 8000; ++k)
    shared.AddToEntryAtomic(k % 4, 0.5);
  EXPECT_EQ(shared.ToString(0, "", -1), "1000 1000 1000 1000");
}

TEST(VectorArithmetic, SizesOfTwoOperandsMustFit) {
  Vector<Double> a(3, 1.0), b(2, 1.0);
  Vector<Complex> za(3, 1.0), zb(2, 1.0);
  Double d;
  // Wrapping the calls lets one loop run them all inside MessageOf. In the four-argument Add the
  // first operand fits and only the second is too short, so both need a check.
  struct Case {
    std::function<void()> call;
  } cases[] = {
      {[&] { a.Add(b); }},
      {[&] { a.Add(2.0, b); }},
      {[&] { a.Add(1.0, a, 1.0, b); }},
      {[&] { a.Axpy(2.0, static_cast<const SingleVector&>(b)); }},
      {[&] { a.Inner(static_cast<const BaseVector&>(b), d); }},
      {[&] { a.Distance(b); }},
      {[&] { za.MAC(zb); }},
      {[&] { za.InnerNoConj(zb); }},
      {[&] { za.Inner(zb); }},
  };
  for (const Case& k : cases)
    EXPECT_EQ(MessageOf(k.call), "incompatible sizes");
  EXPECT_EQ(a.ToString(0, "", -1), "1 1 1"); // nothing changed
}

TEST(VectorArithmetic, InnerProductsConjugateTheArgumentOnly) {
  const Vector<Complex> i1 = MakeComplex({Complex(0, 1)});
  const Vector<Complex> one = MakeComplex({Complex(1, 0)});
  // Inner sums a * conj(b): i * conj(i) = 1 and 1 * conj(i) = -i. Without the conjugate i * i =
  // -1.
  EXPECT_EQ(i1.Inner(i1), Complex(1, 0));
  EXPECT_EQ(one.Inner(i1), Complex(0, -1));
  EXPECT_EQ(i1.InnerNoConj(i1), Complex(-1, 0));
  const Vector<Complex> p = MakeComplex({1, 2}), q = MakeComplex({3, 4});
  EXPECT_EQ(p.InnerNoConj(q), Complex(11, 0));
  const Vector<Complex> u = MakeComplex({Complex(1, 2), Complex(-0.5, 3)});
  const Vector<Complex> w = MakeComplex({Complex(2, -1), Complex(4, 0.25)});
  // (1+2i)(2-i) + (-0.5+3i)(4+0.25i) = (4+3i) + (-2.75+11.875i)
  EXPECT_EQ(u.InnerNoConj(w), Complex(1.25, 14.875));
  EXPECT_EQ(w.InnerNoConj(u), u.InnerNoConj(w));
  EXPECT_EQ(MessageOf([&] { Vector<Complex>().InnerNoConj(Vector<Complex>()); }), "empty vector");
  // Starts at 1 so that the final 0 proves that Inner writes its result for empty operands, where
  // InnerNoConj throws.
  Double d = 1;
  Vector<Double>().Inner(static_cast<const BaseVector&>(Vector<Double>()), d);
  EXPECT_EQ(d, 0.0);
}

TEST(VectorArithmetic, ScalingOfEachEntryType) {
  Vector<Double> d = MakeDouble({1, -2});
  d.ScalarMult(3.0);
  d.ScalarDiv(2.0);
  EXPECT_EQ(d.ToString(0, "", -1), "1.5 -3");
  Vector<Complex> c = MakeComplex({Complex(1, 1)});
  // (1+i) * 2i = -2+2i, and the division by 2i leads back to 1+i.
  c.ScalarMult(Complex(0, 2));
  EXPECT_EQ(c[0], Complex(-2, 2));
  c.ScalarDiv(Complex(0, 2));
  EXPECT_EQ(c[0], Complex(1, 1));
  c.ScalarMult(2.0);
  EXPECT_EQ(c[0], Complex(2, 2));
  c.ScalarMult(std::nan(""));
  EXPECT_TRUE(std::isnan(c[0].real()) && std::isnan(c[0].imag()));

  Vector<UInt> u(2, 0u);
  u[0] = 10;
  u[1] = 7;
  // The divisor is cut to the integer 2 first, giving 10 / 2 = 5 and 7 / 2 = 3. Dividing by 2.7 in
  // floating point and truncating would give 3 and 2.
  u.ScalarDiv(2.7);
  EXPECT_EQ(u.ToString(0, "", -1), "5 3");
  // 5 * (2^32 - 1) modulo 2^32 is 2^32 - 5 = 4294967291.
  u.ScalarMult(-1.0); // -1 modulo 2^32
  EXPECT_EQ(u[0], 4294967291u);
  Vector<UInt> v(1, 9u);
  // 0.9 would be cut to a zero divisor, 2^32 is one more than UInt can hold, and INFINITY has no
  // integer value. Each call must throw and leave the entry at 9.
  EXPECT_NE(MessageOf([&] { v.ScalarDiv(0.9); }), "<no exception>");
  EXPECT_NE(MessageOf([&] { v.ScalarDiv(4294967296.0); }), "<no exception>");
  EXPECT_NE(MessageOf([&] { v.ScalarMult(INFINITY); }), "<no exception>");
  EXPECT_EQ(v[0], 9u);
}

TEST(VectorArithmetic, NormsAndGeometry) {
  Vector<Double> v = MakeDouble({3, 4});
  EXPECT_EQ(v.Normalize(), 5.0);
  EXPECT_EQ(v.ToString(0, "", -1), "0.6 0.8");
  // Normalize returns the norm from before the scaling. A zero vector does not throw: it returns 0
  // and its entries become NaN.
  Vector<Double> zero(2, 0.0);
  EXPECT_EQ(zero.Normalize(), 0.0);
  EXPECT_TRUE(std::isnan(zero[0]));
  EXPECT_EQ(MakeComplex({Complex(3, 4)}).NormL2Squared(), 25.0);
  Vector<UInt> u(2, 3u);
  EXPECT_EQ(u.NormL2Squared(), 18.0);

  Vector<Double> r;
  MakeDouble({1, 0, 0}).CrossProduct(MakeDouble({0, 1, 0}), r);
  EXPECT_EQ(r.ToString(0, "", -1), "0 0 1");
  Vector<Double> a = MakeDouble({1, 2, 3});
  // By hand (2*2 - 3*0.5, 3*(-1) - 1*2, 1*0.5 - 2*(-1)) = (2.5, -5, 2.5). Storing 2.5 into a[0]
  // before the second component is formed would turn that one into 3*(-1) - 2.5*2 = -8.
  a.CrossProduct(MakeDouble({-1, 0.5, 2}), a); // result may be an operand
  EXPECT_EQ(a.ToString(0, "", -1), "2.5 -5 2.5");
  EXPECT_EQ(MessageOf([&] { MakeDouble({1, 0, 0}).CrossProduct(MakeDouble({0, 1}), r); }),
            "CrossProduct can only be calculated for vector of size 3!");
  EXPECT_TRUE(MakeDouble({1, 2, 3}).IsParallel(MakeDouble({2, 4, 6})));
  EXPECT_FALSE(MakeDouble({1, 0, 0}).IsParallel(MakeDouble({0, 1, 0})));
  EXPECT_EQ(MessageOf([&] { MakeDouble({1, 2}).IsParallel(MakeDouble({1, 2})); }),
            "CrossProduct can only be calculated for vector of size 3!");

  const Vector<Complex> m = MakeComplex({Complex(1, 2), Complex(-1, 0.5)});
  Vector<Complex> scaled = m;
  scaled.ScalarMult(Complex(-2, 3));
  EXPECT_NEAR(m.MAC(m), 1.0, 1e-15);
  // A common complex factor cancels in the MAC: |-2+3i|^2 = 13 stands in both numerator and
  // denominator.
  EXPECT_NEAR(m.MAC(scaled), 1.0, 1e-15);
  EXPECT_EQ(MakeComplex({1, 0}).MAC(MakeComplex({0, Complex(0, 1)})), 0.0);
  EXPECT_EQ(MessageOf([&] { m.MAC(MakeComplex({1, 2, 3})); }), "incompatible sizes");
  // The MAC does not depend on the scale: no overflow at 1e200, no underflow
  // at 1e-200, also when the two vectors lie far apart.
  for (const double scale : {1e200, 1e-200, 1e300, 1e-300}) {
    Vector<Complex> big = m, twice = m;
    big.ScalarMult(Complex(scale, 0.0));
    twice.ScalarMult(Complex(2.0 * scale, 0.0));
    EXPECT_NEAR(big.MAC(twice), 1.0, 1e-15) << scale;
    EXPECT_NEAR(big.MAC(m), 1.0, 1e-15) << scale;
  }
  // An entry whose modulus exceeds the largest double (1.84e308): the MAC
  // against the vector times 0.5 is 1, and by hand |conj(x0) y0|^2 /
  // ((|x0|^2 + |x1|^2) |y0|^2) = 1/2 for x = (h + hi, h - hi), y = (1 + i, 0).
  const double h = 1.3e308;
  const Vector<Complex> peak = MakeComplex({Complex(h, h), Complex(1, -2)});
  Vector<Complex> half = peak;
  half.ScalarMult(Complex(0.5, 0.0));
  EXPECT_NEAR(peak.MAC(half), 1.0, 1e-15);
  EXPECT_NEAR(half.MAC(peak), 1.0, 1e-15);
  const Vector<Complex> x = MakeComplex({Complex(h, h), Complex(h, -h)});
  EXPECT_NEAR(x.MAC(MakeComplex({Complex(1, 1), 0})), 0.5, 1e-15);
  // y0 = h - hi has the same oversized modulus as the entries of x, yet the quotient stays 1/2
  // because y0 cancels.
  EXPECT_NEAR(x.MAC(MakeComplex({Complex(h, -h), 0})), 0.5, 1e-15);
}

TEST(VectorArithmetic, ExtremesAndStatistics) {
  const double nan = std::nan("");
  // SignedMax picks by magnitude but returns the entry with its sign, and on a tie the first one
  // stays: -3 wins over 3. For Complex the real parts decide, since 1+5i has the larger modulus
  // and -2 is still returned.
  EXPECT_EQ(MakeDouble({-3, 2, 3}).SignedMax(), -3.0);
  EXPECT_EQ(MakeDouble({0, nan}).SignedMax(), 0.0);
  EXPECT_EQ(MakeComplex({Complex(1, 5), -2}).SignedMax(), -2.0);
  // The preset 7 shows whether MaxAbs writes the index. 3+4i and -5 tie at modulus 5 and the first
  // wins with index 0; when all entries are zero the index is left alone.
  UInt index = 7;
  EXPECT_EQ(MakeComplex({Complex(3, 4), -5}).MaxAbs(index), Complex(3, 4));
  EXPECT_EQ(index, 0u);
  index = 7;
  EXPECT_EQ(MakeComplex({0, 0}).MaxAbs(index), Complex(0, 0));
  EXPECT_EQ(index, 7u);
  index = 0;
  EXPECT_EQ(MakeComplex({1, Complex(0, -2), 2}).MaxAbs(index), Complex(0, -2));
  EXPECT_EQ(index, 1u);

  const Vector<Complex> c = MakeComplex({Complex(1, -1), Complex(-2, 5), Complex(3, 0)});
  // Real and imaginary parts are compared separately, so the result need not be an entry: 3 comes
  // from the third entry, 5 from the second.
  EXPECT_EQ(c.Max(), Complex(3, 5));
  EXPECT_EQ(c.Min(), Complex(-2, -1));
  Complex lo, hi;
  c.MinMax(lo, hi);
  EXPECT_EQ(lo, Complex(-2, -1));
  EXPECT_EQ(hi, Complex(3, 5));
  Double dlo, dhi;
  MakeDouble({nan, 2, -1, nan, 4}).MinMax(dlo, dhi);
  EXPECT_TRUE(std::isnan(dlo) && std::isnan(dhi)); // entry 0 is never replaced by comparison
  // A NaN after entry 0 loses every comparison and is passed over.
  MakeDouble({2, nan, -1, 4}).MinMax(dlo, dhi);
  EXPECT_EQ(dlo, -1.0);
  EXPECT_EQ(dhi, 4.0);

  EXPECT_TRUE(std::isnan(Vector<Double>().Avg()));
  const Complex emptyAvg = Vector<Complex>().Avg();
  EXPECT_TRUE(std::isnan(emptyAvg.real()) && std::isnan(emptyAvg.imag()));
  // -0.0 equals zero and is not counted, while NaN differs from zero and is.
  EXPECT_EQ(MakeDouble({0, -0.0, nan, 1}).GetNnz(), 2u);
  EXPECT_EQ(MakeComplex({0, Complex(0, 1), Complex(nan, 0)}).GetNnz(), 2u);
  EXPECT_TRUE(MakeDouble({0, nan}).ContainsNaN());
  EXPECT_TRUE(MakeComplex({Complex(0, nan)}).ContainsNaN());
  EXPECT_FALSE(Vector<Double>().ContainsNaN());

  // Statistics that start from entry 0 refuse an empty vector.
  Vector<Double> ed;
  Vector<Complex> ec;
  struct Case {
    std::function<void()> call;
  } cases[] = {{[&] { ed.SignedMax(); }}, {[&] { ec.SignedMax(); }}, {[&] { ec.MaxAbs(index); }},
               {[&] { ec.Max(); }},       {[&] { ec.Min(); }},       {[&] { ec.MinMax(lo, hi); }},
               {[&] { ed.MinMax(dlo, dhi); }}};
  for (const Case& k : cases)
    EXPECT_EQ(MessageOf(k.call), "empty vector");
}
