/*
 * Checks vectors by what can be seen from outside: entries, text, pointers, capacity and the
 * number of heap allocations. Results are often compared as text, where ToString(0, "", -1) prints
 * the entries separated by blanks. A refusal is compared by its message: MessageOf runs a call and
 * gives the text of the error, or "<no exception>" when there was none. Each test builds its own
 * vectors and depends on no other test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "AllocationCounter.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "support/ErrorMessage.hh"
#include "VectorFixtures.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;
using Tessaron::Test::MakeDouble;
using Tessaron::Test::MakeComplex;

// --- storage ----------------------------------------------------------------

TEST(VectorStorage, UpToThreeEntriesNeverAllocate) {
  // The count is compared with this reading, whatever was allocated earlier. The value checks
  // follow the second reading, so that nothing they may allocate falls between the two.
  const std::size_t before = Tessaron::Test::AllocationCount();
  Vector<Double> a;
  a.Resize(3);
  a[0] = 1.0;
  a[1] = 2.0;
  a[2] = 3.0;
  Vector<Double> copy(a);
  Vector<Double> assigned;
  assigned = a;
  Vector<Complex> c(3, Complex(1.0, -1.0));
  Vector<Complex> cc(c);
  Vector<UInt> u(2, 7u);
  u.Resize(1);
  u.Resize(3);
  EXPECT_EQ(Tessaron::Test::AllocationCount(), before);
  EXPECT_EQ(copy[2], 3.0);
  EXPECT_EQ(assigned[1], 2.0);
  EXPECT_EQ(cc[2], Complex(1.0, -1.0));
  EXPECT_EQ(a.GetCapacity(), 3u);

  // A fourth entry moves the storage to the heap and keeps the three.
  a.Resize(4);
  EXPECT_GT(Tessaron::Test::AllocationCount(), before);
  EXPECT_GT(a.GetCapacity(), 3u);
  EXPECT_EQ(a.ToString(0, "", -1), "1 2 3 0");
}

TEST(VectorStorage, CopiesPointAtTheirOwnEntries) {
  Vector<Double> small = MakeDouble({1, 2});
  Vector<Double> large = MakeDouble({1, 2, 3, 4, 5});
  // Two entries lie inside the object and five on the heap. A plain copy of the data pointer would
  // be wrong for both: the copy would then share the entries of its source.
  for (Vector<Double>* src : {&small, &large}) {
    Vector<Double> copy(*src);
    EXPECT_NE(copy.GetPointer(), src->GetPointer());
    copy[0] = 42.0;
    EXPECT_EQ((*src)[0], 1.0);
  }
}

TEST(VectorStorage, GrowingContainersKeepElementsValid) {
  // Growth copies the elements into new storage and frees the old one; a
  // data pointer taken over from the source would dangle (ASan reports it).
  StdVector<Vector<Double>> list;
  // k % 6 runs through the sizes 0 to 5, so the list mixes empty vectors, inline ones and heap
  // ones (4 and 5 entries).
  for (UInt k = 0; k < 50; ++k) {
    Vector<Double> v(k % 6, 0.0);
    for (UInt i = 0; i < v.GetSize(); ++i)
      v[i] = 100.0 * k + i;
    list.Push_back(v);
  }
  for (UInt k = 0; k < 50; ++k) {
    ASSERT_EQ(list[k].GetSize(), k % 6);
    for (UInt i = 0; i < list[k].GetSize(); ++i)
      EXPECT_EQ(list[k][i], 100.0 * k + i);
  }
  // The copy is made before the source drops 49 of its elements, so it needs entries of its own.
  // Element 47 has 47 % 6 = 5 entries, and its entry 4 is 100 * 47 + 4 = 4704.
  StdVector<Vector<Double>> copy(list);
  list.Resize(1);
  EXPECT_EQ(copy[47][4], 4704.0);
}

TEST(VectorStorage, ResizeKeepsLeadingEntriesAndZeroesNewOnes) {
  Vector<Double> v = MakeDouble({1, 2, 3, 4, 5});
  // The storage may still hold 3, 4, 5 after the shrinking; growing again has to put zeros there.
  v.Resize(2);
  v.Resize(5);
  EXPECT_EQ(v.ToString(0, "", -1), "1 2 0 0 0");
  v.Resize(5, 7.0);
  EXPECT_EQ(v.ToString(0, "", -1), "7 7 7 7 7");
  v.Init();
  EXPECT_EQ(v.NormL2(), 0.0);
}

TEST(VectorStorage, ClearWithoutKeepingCapacityReturnsInline) {
  Vector<Double> v(10, 1.0);
  // With true the storage is kept for the next Resize, with false it is given back. After the
  // latter the capacity is the three inline entries again, which is why Resize(3) must not
  // allocate.
  v.Clear(true);
  EXPECT_EQ(v.GetSize(), 0u);
  EXPECT_GE(v.GetCapacity(), 10u);
  v.Resize(10);
  v.Clear(false);
  EXPECT_EQ(v.GetCapacity(), 3u);
  const std::size_t before = Tessaron::Test::AllocationCount();
  v.Resize(3);
  EXPECT_EQ(Tessaron::Test::AllocationCount(), before);
}

TEST(VectorStorage, ReplaceAdoptsWithoutCopyingOrOwning) {
  Double outside[4] = {1, 2, 3, 4};
  {
    Vector<Double> v;
    // With 0 as the last argument the vector works on the outside array itself, so the write to
    // v[1] below lands in outside[1]. The array is on the stack, so a vector that freed it would
    // be an error.
    v.Replace(outside, 4, 0);
    EXPECT_EQ(v.GetPointer(), outside);
    v[1] = 20.0;
    v.Replace(outside, 4, 1); // same size: copy onto itself, still adopting
    EXPECT_EQ(v.GetPointer(), outside);
    // Leaving the adopted size carries the values into own storage.
    v.Resize(5);
    EXPECT_NE(v.GetPointer(), outside);
    EXPECT_EQ(v.ToString(0, "", -1), "1 20 3 4 0");
  }
  EXPECT_EQ(outside[1], 20.0); // never freed, still readable

  Vector<Double> copied;
  copied.Replace(outside, 4, 1);
  EXPECT_NE(copied.GetPointer(), outside);
  EXPECT_EQ(copied[3], 4.0);
}

TEST(VectorStorage, GatherPicksIndexedEntries) {
  Vector<Double> v = MakeDouble({10, 11, 12, 13});
  StdVector<UInt> idx;
  // The comma list sets idx to 3, 0, 3. The result takes its length and order from the indices, so
  // entry 3 comes out twice and entries 1 and 2 not at all.
  idx = 3, 0, 3;
  EXPECT_EQ(v.Gather(idx).ToString(0, "", -1), "13 10 13");
}

// --- text -------------------------------------------------------------------

TEST(VectorText, FormatsOfDoubleAndComplexVectors) {
  const Vector<Double> d = MakeDouble({1, 0, 2.5});
  const Vector<Complex> c = MakeComplex({Complex(1, -2)});
  // Rows name the vector through BaseVector, so one table serves both entry types. Formats 1 and 2
  // agree for real entries and differ for complex ones in the imaginary unit, i against j.
  // Precision -1 prints the short form, 3 prints three digits after the point and an exponent.
  struct Case {
    const BaseVector* v;
    int format;
    std::string sep;
    int precision;
    std::string expected;
  } cases[] = {
      {&d, 0, "", -1, "1 0 2.5"},
      {&d, 1, "", -1, "[1, 0, 2.5]"},
      {&d, 2, "", -1, "[1, 0, 2.5]"},
      {&d, 2, ";", -1, "[1;0;2.5]"},
      {&d, 3, "", -1, "size=3 nnz=2"},
      {&d, 4, "", -1, "0:1, 2:2.5"},
      {&d, 0, "", 3, "1.000e+00 0.000e+00 2.500e+00"},
      {&d, 5, "", -1, ""},
      {&d, -1, "", -1, ""},
      {&c, 0, "", -1, "1+-2i"},
      {&c, 1, "", -1, "[1+-2i]"},
      {&c, 2, "", -1, "[1+-2j]"},
      {&c, 4, "", -1, "0:(1,-2)"},
      {&c, 3, "", -1, "size=1 nnz=1"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.v->ToString(k.format, k.sep, k.precision), k.expected)
        << "format " << k.format << " precision " << k.precision;

  // A zero last entry leaves the separator behind.
  EXPECT_EQ(MakeDouble({1, 0}).ToString(4, "", -1), "0:1, ");
  Vector<UInt> u(3, 0u);
  u[1] = 5;
  EXPECT_EQ(u.ToString(2, "", -1), "[0, 5, 0]");
  // A NaN compares unequal to 0 and therefore counts as a nonzero.
  EXPECT_EQ(MakeDouble({0, std::nan("")}).ToString(3, "", -1), "size=2 nnz=1");

  std::ostringstream out;
  out << d;
  EXPECT_EQ(out.str(), "[1, 0, 2.5]");
}

// --- entry access and the refusals of the interface ----------------------

TEST(VectorInterface, EntryAccessOfEachEntryType) {
  Vector<Double> d(2, 0.0);
  Vector<Complex> c(2, 0.0);
  BaseVector& bd = d;
  BaseVector& bc = c;
  bd.SetEntry(1, 2.5);
  bd.AddToEntry(1, 1.0);
  bc.SetEntry(0, Complex(1, 2));
  bc.AddToEntry(0, Complex(0.5, 0.5));
  Double dv = 0;
  Complex cv;
  bd.GetEntry(1, dv);
  bc.GetEntry(0, cv);
  EXPECT_EQ(dv, 3.5);
  EXPECT_EQ(cv, Complex(1.5, 2.5));
  // The codes are compared as numbers (2 for Double, 3 for Complex, 4 for UInt), so a reordered
  // enumeration shows up here.
  EXPECT_EQ(d.GetEntryType(), MatrixEntryType(2));
  EXPECT_EQ(c.GetEntryType(), MatrixEntryType(3));
  EXPECT_EQ(Vector<UInt>().GetEntryType(), MatrixEntryType(4));
}

TEST(VectorInterface, UnsupportedScalarKindsRefuseWithTheirTexts) {
  Vector<Double> d(3, 1.0), d2(3, 1.0);
  Vector<Complex> c(3, 1.0), c2(3, 1.0);
  Vector<UInt> u(3, 1u);
  BaseVector& bd = d;
  BaseVector& bc = c;
  BaseVector& bu = u;
  Double dr;
  Complex cr;
  // Each call is stored as a function, so that building the table raises nothing and MessageOf can
  // run the calls one by one. The texts are compared letter for letter: a reworded message in the
  // library needs the same change here. Adding two UInt vectors is the one row that must succeed.
  struct Case {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { bc.Add(2.0, c2); }, "SingleVector::Add(): Not implemented here"},
      {[&] { c.Add(2.0, static_cast<const SingleVector&>(c2)); }, "SingleVector::Add(): Not implemented here"},
      {[&] { bc.Add(2.0, c2, 1.0, c2); }, "SingleVector::Add(): Not implemented here"},
      {[&] { bd.Add(Complex(2.0), d2); }, "SingleVector::Add(): Not implemented here"},
      {[&] { bu.Add(u); }, "<no exception>"},
      {[&] { bd.Axpy(Complex(1.0), d2); }, "Axpy not over-written by derived class"},
      {[&] { bc.Axpy(1.0, c2); }, "Axpy not over-written by derived class"},
      {[&] { bc.Inner(c2, dr); }, "SingleVector::Inner(): Not implemented here"},
      {[&] { bd.Inner(d2, cr); }, "SingleVector::Inner(): Not implemented here"},
      {[&] { bd.ScalarMult(Complex(1.0)); }, "We cannot multiply a real-valued scalar with a complex-valued one! The result would not be Double!"},
      {[&] { bu.ScalarDiv(Complex(1.0)); }, "We cannot divide a real-valued scalar by a complex-valued one! The result would not be Double!"},
      {[&] { bd.SetEntry(0, Complex(1.0)); }, "BaseVector::SetEntry: Not over-written by derived class"},
      {[&] { bc.GetEntry(0, dr); }, "BaseVector::GetEntry: Not over-written by derived class"},
      {[&] { bu.AddToEntry(0, 1.0); }, "BaseVector::AddToEntry: Not over-written by derived class"},
      {[&] { bc.AddToEntryAtomic(0, 1.0); }, "BaseVector::AddToEntryAtomic: Not over-written by derived class"},
      {[&] { u.SignedMax(); }, "Vector<TPYE>::SignedMax only defined for TYPE=/Double"},
      {[&] { u.Import("none", true); }, "Entry Type of the Matrix is not supported by the Import Method"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(MessageOf(k.call), k.message);

  // The check is made entry by entry: an empty real vector accepts.
  Vector<Double> empty;
  EXPECT_EQ(MessageOf([&] { empty.ScalarMult(Complex(0, 1)); }), "<no exception>");
}

TEST(VectorInterface, OperandsOfAnotherClassFailInTheCast) {
  Vector<Double> d(2, 1.0);
  Vector<Complex> c(2, 1.0);
  BaseVector& bd = d;
  const BaseVector& bc = c;
  EXPECT_THROW(bd = bc, std::bad_cast);
  EXPECT_THROW(bd.Add(bc), std::bad_cast);
  EXPECT_THROW(d.Add(1.0, bc, 1.0, bc), std::bad_cast);
}

TEST(VectorInterface, AssignmentThroughTheInterfaceCopies) {
  Vector<Double> a = MakeDouble({1, 2, 3, 4});
  Vector<Double> b;
  BaseVector& bb = b;
  bb = static_cast<const BaseVector&>(a);
  EXPECT_EQ(b.ToString(0, "", -1), "1 2 3 4");
  SingleVector& sb = b;
  // Four entries lie on the heap; an assignment that released the target's storage before reading
  // the source would lose them here.
  sb = static_cast<const SingleVector&>(b); // self-assignment keeps it
  EXPECT_EQ(b.ToString(0, "", -1), "1 2 3 4");
}

// --- parts of complex vectors -------------------------------------------------

TEST(VectorParts, GetAndSetPart) {
  Vector<Complex> c = MakeComplex({Complex(1, 2), Complex(3, -4)});
  EXPECT_EQ(c.GetPart(ComplexPart(1)).ToString(0, "", -1), "1 3");
  EXPECT_EQ(c.GetPart(ComplexPart(2)).ToString(0, "", -1), "2 -4");
  // The text puts a plus before the imaginary part whatever its sign, so -2 prints as +-2i.
  EXPECT_EQ(c.Conj().ToString(0, "", -1), "1+-2i 3+4i");

  Vector<Double> v = MakeDouble({5, 6});
  Vector<Complex> keep = c, zero = c;
  // The last argument decides about the other part: false keeps it (the real parts 1 and 3 stay),
  // true sets it to zero (5+0i, 6+0i).
  keep.SetPart(ComplexPart(2), v, false);
  zero.SetPart(ComplexPart(1), v, true);
  EXPECT_EQ(keep.ToString(0, "", -1), "1+5i 3+6i");
  EXPECT_EQ(zero.ToString(0, "", -1), "5+0i 6+0i");

  EXPECT_EQ(MessageOf([&] { c.GetPart(ComplexPart(3)); }),
            "Vector<Complex>::GetPart: Only possible for REAL or IMAG part!");
  EXPECT_EQ(MessageOf([&] { c.SetPart(ComplexPart(3), v, false); }),
            "Vector<Complex>::SetPart: Only possible for REAL or IMAG part!");
  // The size is checked before the part.
  EXPECT_EQ(MessageOf([&] { c.SetPart(ComplexPart(3), MakeDouble({1}), false); }),
            "Vector<Complex>::SetPart: Dimension of vectors do not match!");
}

TEST(VectorEntryText, ReadEntryText) {
  std::string_view good = "  1.5\t-2e-3 rest";
  Complex c;
  // A complex entry takes two numbers and skips the blanks and tabs before each. On success the
  // view is moved past them, so " rest" with its blank is left for the next reader.
  ASSERT_TRUE(ReadEntryText(good, c));
  EXPECT_EQ(c, Complex(1.5, -2e-3));
  EXPECT_EQ(good, " rest");
  // Text that is no decimal number, or a number glued to other characters,
  // is refused rather than read in part.
  for (std::string_view bad : {"", "   ", "x", "1.5 x", "inf 0", "nan 0", "1,5 0", "1.5D+00 0",
                               "0x1p3 0", "1e 0", "+-1 0", "1e999 0", "1.5"}) {
    std::string_view text = bad;
    EXPECT_FALSE(ReadEntryText(text, c)) << bad;
  }
  // An underflow reads as the nearest double, as the C library gives it.
  std::string_view tiny = "1e-400 +.5e-320";
  // 1e-400 lies below the smallest subnormal and reads as 0, while .5e-320 is the subnormal
  // 5e-321. An overflow such as 1e999 above is refused instead. The second number also shows that
  // a leading plus and a missing digit before the point are accepted.
  ASSERT_TRUE(ReadEntryText(tiny, c));
  EXPECT_EQ(c, Complex(0.0, 5e-321));
  long long whole = 0;
  std::string_view indices = "+12 -3 4.0";
  // Each call moves the view on: 12, then -3, then 4.0, which is refused because of its decimal
  // point.
  ASSERT_TRUE(ReadWholeNumber(indices, whole));
  EXPECT_EQ(whole, 12);
  ASSERT_TRUE(ReadWholeNumber(indices, whole));
  EXPECT_EQ(whole, -3);
  EXPECT_FALSE(ReadWholeNumber(indices, whole));
  std::string_view number = "7";
  UInt u;
  EXPECT_EQ(MessageOf([&] { ReadEntryText(number, u); }),
            "ReadSingleEntry not implemented for this data type ");
}

// The stream form: numbers as the stream reads them; a failed read raises
// and leaves the entry as it was.
TEST(VectorEntryText, ReadSingleEntryFromAStream) {
  struct Case {
    const char* text;
    bool read;
    Complex value;
    const char* rest; // what the stream holds after a read
  };
  const Case complexCases[] = {
      {"1.5 2", true, Complex(1.5, 2.0), ""},
      {"  -2e-3\t+4.25E+01 tail", true, Complex(-2e-3, 42.5), " tail"},
      {"1.5 x", false, {}, ""},
      {"1.5", false, {}, ""},
      {"", false, {}, ""},
      {"% comment", false, {}, ""},
      {"x 1", false, {}, ""},
  };
  for (const Case& c : complexCases) {
    std::istringstream in(c.text);
    // The preset value shows whether a failed read touched the entry. In "1.5 x" the first number
    // is good and the second is not, so the real part must not be stored until both are read.
    Complex entry(7.0, -7.0);
    if (c.read) {
      ReadSingleEntry(in, entry);
      EXPECT_EQ(entry, c.value) << c.text;
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.rest) << c.text;
    } else {
      EXPECT_EQ(MessageOf([&] { ReadSingleEntry(in, entry); }), "Error reading the matrix/vector entry")
          << c.text;
      EXPECT_EQ(entry, Complex(7.0, -7.0)) << c.text;
    }
  }
  std::istringstream reals("3.25 -1e300 word");
  Double d = 0.0;
  // One stream serves all three reads: each takes one number, and the third meets "word" and must
  // leave d at -1e300.
  ReadSingleEntry(reals, d);
  EXPECT_EQ(d, 3.25);
  ReadSingleEntry(reals, d);
  EXPECT_EQ(d, -1e300);
  EXPECT_EQ(MessageOf([&] { ReadSingleEntry(reals, d); }), "Error reading the matrix/vector entry");
  EXPECT_EQ(d, -1e300);
  std::istringstream number("7");
  UInt u = 0;
  EXPECT_EQ(MessageOf([&] { ReadSingleEntry(number, u); }),
            "ReadSingleEntry not implemented for this data type ");
}

// The entry text of the files equals the C library's " % 22.16E", for
// every kind of double: signs, zeros, three-digit exponents, subnormals,
// rounding carries, infinities and NaNs.
TEST(VectorEntryText, FormatEntryTextEqualsPrintf) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 9.99999999999999999e-1, 1e100, -1e-100,
                                5e-324, -2.2250738585072014e-308, 1.7976931348623157e308,
                                99999999999999999.0, 0.95, 1.5e-5, 123456.789,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  // The fixed seed repeats the sequence from run to run, so a failing value can be met again. The
  // exponents reach from the subnormal range up to 300, where a mantissa below 10 still gives a
  // finite value.
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-320, 300);
  for (int i = 0; i < 20000; ++i)
    values.push_back(mantissa(gen) * std::pow(10.0, exponent(gen)));
  for (double v : values) {
    char expected[64], got[ENTRY_TEXT_SIZE];
    std::snprintf(expected, sizeof expected, " % 22.16E", v);
    // FormatEntryText returns the length of its text, so the string is built from that many
    // characters and needs no closing zero byte.
    ASSERT_EQ(std::string(got, FormatEntryText(v, got)), std::string(expected)) << v;
  }
}

// --- expressions -------------------------------------------------------------

TEST(VectorExpressions, LinearCombinationsEvaluateEntryByEntry) {
  const Vector<Double> a = MakeDouble({1, 2, 3});
  const Vector<Double> b = MakeDouble({10, 20, 30});
  const Vector<Double> c = MakeDouble({100, 200, 300});
  Vector<Double> r;
  r = a - b;
  EXPECT_EQ(r.ToString(0, "", -1), "-9 -18 -27");
  // The three sums differ in which operands carry a factor. Their first entries are 1 + 20 + 100 =
  // 121, 1 + 10 + 50 = 61 and 1 + 20 + 300 = 321.
  r = a + b * 2.0 + c;
  EXPECT_EQ(r.ToString(0, "", -1), "121 242 363");
  r = a + b + c * 0.5;
  EXPECT_EQ(r.ToString(0, "", -1), "61 122 183");
  r = a + b * 2.0 + c * 3.0;
  EXPECT_EQ(r.ToString(0, "", -1), "321 642 963");
  // The target may be an operand of an entry-wise expression.
  r = r - a;
  EXPECT_EQ(r.ToString(0, "", -1), "320 640 960");
  // The size comes from the first operand; a shorter later operand is refused.
  r = MakeDouble({1, 1}) + b;
  EXPECT_EQ(r.ToString(0, "", -1), "11 21");
  EXPECT_EQ(MessageOf([&] { r = b + MakeDouble({1, 1}); }), "incompatible sizes");

  Vector<Complex> z = MakeComplex({Complex(1, 1), Complex(0, 2)});
  // (1+i) * i = -1+i and 2i * i = -2. Both new parts need both old ones, so neither may be
  // overwritten too early.
  z *= Complex(0, 1);
  EXPECT_EQ(z.ToString(0, "", -1), "-1+1i -2+0i");
}
