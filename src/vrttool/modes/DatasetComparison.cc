#include "vrttool/modes/DatasetComparison.hh"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

constexpr double LARGEST = std::numeric_limits<double>::max();

bool IsNaN(double x) { return std::isnan(x); }
bool IsNaN(const Complex& x) { return std::isnan(x.real()) || std::isnan(x.imag()); }
bool IsNonZero(double x) { return x != 0.0 || std::isnan(x); }
bool IsNonZero(const Complex& x) { return IsNonZero(x.real()) || IsNonZero(x.imag()); }

bool IsFinite(double x) { return std::isfinite(x); }
bool IsFinite(const Complex& x) { return std::isfinite(x.real()) && std::isfinite(x.imag()); }

//! The Euclidean norm of the n values value(i), scaled by the largest
//! magnitude so that large finite entries do not overflow the sum of
//! squares. The sum runs in index order.
template <class VALUE>
double ScaledNorm(UInt n, const VALUE& value) {
  double scale = 0.0;
  for (UInt i = 0; i < n; ++i)
    scale = std::max(scale, std::abs(value(i)));
  if (scale == 0.0 || !std::isfinite(scale))
    return scale;
  double sum = 0.0;
  for (UInt i = 0; i < n; ++i) {
    const double a = std::abs(value(i)) / scale;
    sum += a * a;
  }
  return scale * std::sqrt(sum);
}

template <class T>
double Norm(const Vector<T>& v) {
  const T* p = v.GetPointer();
  return ScaledNorm(v.GetSize(), [p](UInt i) { return p[i]; });
}

//! The norms of test − ref, ref and test, each as ScaledNorm takes it (the
//! same operations in the same order, so the same values), in one pass for
//! the three scales and one for the three sums: the sums' chains of
//! additions interleave instead of running one after the other. The
//! differences are not stored.
struct PairNorms {
  double difference = 0.0;
  double ref = 0.0;
  double test = 0.0;
};

template <class T>
PairNorms NormsOfPair(const Vector<T>& test, const Vector<T>& ref) {
  const T* t = test.GetPointer();
  const T* r = ref.GetPointer();
  const UInt n = test.GetSize();
  double scaleD = 0.0, scaleR = 0.0, scaleT = 0.0;
  for (UInt i = 0; i < n; ++i) {
    scaleD = std::max(scaleD, std::abs(t[i] - r[i]));
    scaleR = std::max(scaleR, std::abs(r[i]));
    scaleT = std::max(scaleT, std::abs(t[i]));
  }
  // A zero or non-finite scale is the norm itself (ScaledNorm).
  const auto summed = [](double scale) { return scale != 0.0 && std::isfinite(scale); };
  const bool sumD = summed(scaleD), sumR = summed(scaleR), sumT = summed(scaleT);
  double d = 0.0, q = 0.0, p = 0.0;
  for (UInt i = 0; i < n; ++i) {
    if (sumD) {
      const double a = std::abs(t[i] - r[i]) / scaleD;
      d += a * a;
    }
    if (sumR) {
      const double a = std::abs(r[i]) / scaleR;
      q += a * a;
    }
    if (sumT) {
      const double a = std::abs(t[i]) / scaleT;
      p += a * a;
    }
  }
  PairNorms norms;
  norms.difference = sumD ? scaleD * std::sqrt(d) : scaleD;
  norms.ref = sumR ? scaleR * std::sqrt(q) : scaleR;
  norms.test = sumT ? scaleT * std::sqrt(p) : scaleT;
  return norms;
}

//! What one pass over a dataset pair of equal length finds: NaNs in either,
//! and among the entries that are not finite in both those alike in both
//! files (no difference, left out of the norms) and those that differ.
struct PairScan {
  bool testNaN = false;
  bool refNaN = false;
  UInt alike = 0;
  UInt differing = 0;
};

template <class T>
PairScan ScanPair(const Vector<T>& test, const Vector<T>& ref) {
  PairScan scan;
  const T* t = test.GetPointer();
  const T* r = ref.GetPointer();
  const UInt n = test.GetSize();
  for (UInt i = 0; i < n; ++i) {
    scan.testNaN = scan.testNaN || IsNaN(t[i]);
    scan.refNaN = scan.refNaN || IsNaN(r[i]);
    if (!(IsFinite(t[i]) && IsFinite(r[i]))) {
      if (t[i] == r[i])
        ++scan.alike;
      else
        ++scan.differing;
    }
  }
  return scan;
}

//! The entries where test and reference are both finite, for the norms.
template <class T>
void FiniteEntries(const Vector<T>& test, const Vector<T>& ref, Vector<T>& finiteTest,
                   Vector<T>& finiteRef) {
  UInt n = 0;
  finiteTest.Resize(test.GetSize());
  finiteRef.Resize(ref.GetSize());
  for (UInt i = 0; i < test.GetSize(); ++i) {
    if (IsFinite(test[i]) && IsFinite(ref[i])) {
      finiteTest[n] = test[i];
      finiteRef[n] = ref[i];
      ++n;
    }
  }
  finiteTest.Resize(n);
  finiteRef.Resize(n);
}

void WriteEntry(std::ostream& out, double x) { out << x; }
void WriteEntry(std::ostream& out, const Complex& x) { out << x.real() << "+" << x.imag() << "i"; }

//! The entries separated by one blank; complex ones as re+imi.
template <class T>
std::string TextForm(const Vector<T>& v) {
  std::ostringstream text;
  for (UInt i = 0; i < v.GetSize(); ++i) {
    if (i > 0)
      text << " ";
    WriteEntry(text, v[i]);
  }
  return text.str();
}

const char* KindWord(const Vector<double>&) { return " (real)\n"; }
const char* KindWord(const Vector<Complex>&) { return " (complex)\n"; }

void MinMaxMean(const Vector<double>& v, double& min, double& mean, double& max) {
  min = max = mean = 0.0;
  for (UInt i = 0; i < v.GetSize(); ++i) {
    if (i == 0 || v[i] < min)
      min = v[i];
    if (i == 0 || v[i] > max)
      max = v[i];
    mean += v[i];
  }
  if (v.GetSize() > 0)
    mean /= v.GetSize();
}

void MinMaxMean(const Vector<Complex>& v, Complex& min, Complex& mean, Complex& max) {
  double reMin, reMean, reMax, imMin, imMean, imMax;
  Vector<double> re(v.GetSize()), im(v.GetSize());
  for (UInt i = 0; i < v.GetSize(); ++i) {
    re[i] = v[i].real();
    im[i] = v[i].imag();
  }
  MinMaxMean(re, reMin, reMean, reMax);
  MinMaxMean(im, imMin, imMean, imMax);
  min = Complex(reMin, imMin);
  mean = Complex(reMean, imMean);
  max = Complex(reMax, imMax);
}

template <class T>
UInt CountZeros(const Vector<T>& v) {
  UInt zeros = 0;
  for (UInt i = 0; i < v.GetSize(); ++i)
    if (!IsNonZero(v[i]))
      ++zeros;
  return zeros;
}

template <class T>
void PrintStatistics(const Vector<T>& test, const Vector<T>& ref, std::ostream& out) {
  T min, mean, max;
  MinMaxMean(test, min, mean, max);
  out << "  Test: min=" << min << " avg=" << mean << " max=" << max << std::endl;
  MinMaxMean(ref, min, mean, max);
  out << "  Ref:  min=" << min << " avg=" << mean << " max=" << max << std::endl;

  const UInt testZeros = CountZeros(test);
  const UInt refZeros = CountZeros(ref);
  if (testZeros != refZeros)
    out << "  Different number of zeros: test=" << testZeros << " ref=" << refZeros << "\n";

  UInt iA = 0, iR = 0;
  double largestAbs = 0.0, largestRel = 0.0;
  for (UInt i = 0; i < test.GetSize(); ++i) {
    const double a = std::abs(test[i] - ref[i]);
    const double q = a / (std::abs(ref[i]) + 1e-300);
    if (a > largestAbs) {
      largestAbs = a;
      iA = i;
    }
    if (q > largestRel) {
      largestRel = q;
      iR = i;
    }
  }
  if (iA == iR) {
    out << "  entry with largest abs and rel difference:" << " dataset_index=" << iR
        << " test=" << test[iR] << " ref=" << ref[iR] << "\n";
  } else {
    out << "  entry with largest rel difference:" << " dataset_index=" << iR
        << " test=" << test[iR] << " ref=" << ref[iR] << "\n";
    out << "  entry with largest abs difference:" << " dataset_index=" << iA
        << " test=" << test[iA] << " ref=" << ref[iA] << "\n";
  }
}

void PrintPeaks(int measure, double eps, double E, double dn, const L2DiffResult& record,
                std::ostream& out) {
  if (record.maxRelDiff == 0.0 && record.maxAbsDiff == 0.0) {
    out << "  INFO: First dataset\n";
    return;
  }
  if (measure == 1) {
    if (E > record.maxRelDiff && eps >= E)
      out << "  INFO: New rel peak value within tolerance: previous rel_diff="
          << record.maxRelDiff << " new=" << E << " <= " << eps << std::endl;
    if (E > record.maxRelDiff && eps < E)
      out << "  ERROR: New rel peak value exceeds tolerance: previous rel_diff="
          << record.maxRelDiff << " new=" << E << " > " << eps << std::endl;
    if (dn > record.maxAbsDiff)
      out << "  INFO: New unconstrained abs peak value: previous abs_diff=" << record.maxAbsDiff
          << " new=" << dn << std::endl;
  } else {
    if (E > record.maxRelDiff)
      out << "  INFO: New unconstrained rel peak value: previous rel_diff=" << record.maxRelDiff
          << " new=" << E << std::endl;
    if (dn > record.maxAbsDiff && eps >= dn)
      out << "  INFO: New abs peak value within tolerance: previous abs_diff="
          << record.maxAbsDiff << " new=" << dn << " <= " << eps << std::endl;
    if (dn > record.maxAbsDiff && eps < dn)
      out << "  ERROR: New abs peak value exceeds tolerance: previous abs_diff="
          << record.maxAbsDiff << " new=" << dn << " > " << eps << std::endl;
  }
}

template <class T>
void Compared(int measure, double eps, const Vector<T>& test, const Vector<T>& ref,
              int shownExponent, const std::string& label, L2DiffResult& record,
              std::ostream& out);

template <class T>
void Compare(int measure, double eps, const Vector<T>& test, const Vector<T>& ref, bool history,
             unsigned int sequenceStep, unsigned int step, const std::string& resultName,
             const std::string& listName, unsigned int numDofs, L2DiffResult& record,
             std::ostream& out, int shownExponent) {
  const std::string label = DatasetLabel(history, sequenceStep, step, resultName, listName);
  const unsigned int dofs = numDofs == 0 ? 1 : numDofs;
  out << "\n" << label << ", " << dofs << "x" << test.GetSize() / dofs << " entries"
      << KindWord(test);

  // Entries beyond the shorter vector have no partner: the datasets differ.
  if (test.GetSize() != ref.GetSize()) {
    out << "  WARNING: incompatible test_size=" << test.GetSize() << " ref_size=" << ref.GetSize()
        << std::endl;
    out << "  ERROR: test and reference data have different sizes\n";
    MarkDatasetFailed(record, "incompatible sizes of test and reference data " + label);
    return;
  }

  // A NaN anywhere makes the dataset fail: no norm of it can be trusted. A
  // non-finite entry that both files hold alike is no difference and is
  // left out of the norms (inf - inf would be NaN); one that differs is a
  // difference no tolerance admits.
  const PairScan scan = ScanPair(test, ref);
  if (scan.testNaN && scan.refNaN) {
    out << "  WARNING: search for NaN gave test=" << 1 << " ref=" << 1 << "\n";
    MarkDatasetFailed(record, "NaN encountered in test and reference data " + label);
    return;
  }
  if (scan.testNaN) {
    out << "  ERROR: search for NaN gave test=" << 1 << " ref=" << 0 << "\n";
    MarkDatasetFailed(record, "NaN encountered in test data " + label);
    return;
  }
  if (scan.refNaN) {
    out << "  ERROR: search for NaN gave test=" << 0 << " ref=" << 1 << "\n";
    MarkDatasetFailed(record, "NaN encountered in reference data " + label);
    return;
  }
  if (scan.differing > 0) {
    out << "  ERROR: " << scan.differing
        << " non-finite value(s) differ between test and reference data\n";
    MarkDatasetFailed(record, "non-finite values that differ in test and reference data " + label);
    return;
  }
  if (scan.alike == 0) {
    Compared(measure, eps, test, ref, shownExponent, label, record, out);
    return;
  }
  out << "  INFO: " << scan.alike
      << " non-finite value(s) alike in test and reference data are left out of the norms\n";
  Vector<T> finiteTest, finiteRef;
  FiniteEntries(test, ref, finiteTest, finiteRef);
  Compared(measure, eps, finiteTest, finiteRef, shownExponent, label, record, out);
}

//! A norm of values shown 2^shownExponent times their size at the size of
//! the values; a difference above 0 stays above 0, rounded up, so that no
//! tolerance passes what the exact difference fails.
double ShownToTrue(double shown, int shownExponent, bool roundUp) {
  double value = std::ldexp(shown, -shownExponent);
  if (roundUp && std::ldexp(value, shownExponent) < shown)
    value = std::nextafter(value, std::numeric_limits<double>::infinity());
  return value;
}

//! The norms and the verdict of finite data, shown 2^shownExponent times
//! their size (the absolute norms are printed and recorded at their size).
template <class T>
void Compared(int measure, double eps, const Vector<T>& test, const Vector<T>& ref,
              int shownExponent, const std::string& label, L2DiffResult& record,
              std::ostream& out) {
  const PairNorms norms = NormsOfPair(test, ref);
  // Zero and the relative difference do not depend on the unit.
  const double shownDifference = norms.difference;
  const double dn = ShownToTrue(norms.difference, shownExponent, true);
  const double rn = ShownToTrue(norms.ref, shownExponent, false);
  const double tn = ShownToTrue(norms.test, shownExponent, false);

  if (measure == 1 && norms.ref == 0.0 && shownDifference != 0.0) {
    out << "ERROR: L2-Norm: test=" << tn << " ref=" << rn << std::endl;
    record.maxRelDiff = LARGEST;
    record.maxRelDiffAt = "reference data is zero but test data is not " + label;
    record.relFailed = true;
    return;
  }
  if (shownDifference == 0.0) {
    out << "OK: Identical";
    if (ref.GetSize() <= 3)
      out << " data=" << TextForm(ref);
    out << std::endl;
    return;
  }

  const double E = shownDifference / norms.ref;
  if (std::isnan(E)) { // norms beyond the range of doubles
    out << "  ERROR: L2-Norm: test=" << tn << " ref=" << rn << " cannot be compared\n";
    MarkDatasetFailed(record, "norms beyond the range of doubles in " + label);
    return;
  }
  const double tested = measure == 1 ? E : dn;
  const bool ok = eps >= tested;
  out << (ok ? "OK:" : "ERROR:") << " L2-Norm: test=" << tn << " ref=" << rn << " ";
  if (measure == 1)
    out << "(info: abs_diff=" << dn << ") rel_diff=" << E;
  else
    out << "(info: rel_diff=" << E << ") abs_diff=" << dn;
  out << (ok ? " <= " : " > ") << eps << std::endl;
  if (ref.GetSize() <= 3)
    out << "  Values: test=" << TextForm(test) << " ref=" << TextForm(ref) << "\n";

  if (ok && !(E > record.maxRelDiff) && !(dn > record.maxAbsDiff))
    return;
  PrintPeaks(measure, eps, E, dn, record, out);
  if (dn > record.maxAbsDiff) {
    record.maxAbsDiff = dn;
    record.maxAbsDiffAt = label;
  }
  if (E > record.maxRelDiff) {
    record.maxRelDiff = E;
    record.maxRelDiffAt = label;
  }
  if (ref.GetSize() > 3)
    PrintStatistics(test, ref, out);
}

} // namespace

void MarkDatasetFailed(L2DiffResult& record, const std::string& reason) {
  record.maxAbsDiff = LARGEST;
  record.maxAbsDiffAt = reason;
  record.maxRelDiff = LARGEST;
  record.maxRelDiffAt = reason;
  record.absFailed = true;
  record.relFailed = true;
}

std::string DatasetLabel(bool history, unsigned int sequenceStep, unsigned int step,
                         const std::string& resultName, const std::string& listName) {
  std::ostringstream label;
  label << (history ? "/Results/History/MultiStep_" : "/Results/Mesh/MultiStep_") << sequenceStep
        << "/Step_" << step << "/" << resultName << (history ? " -> " : "/") << listName;
  return label.str();
}

void CompareDatasets(int measure, double eps, const Vector<double>& test,
                     const Vector<double>& ref, bool history, unsigned int sequenceStep,
                     unsigned int step, const std::string& resultName,
                     const std::string& listName, unsigned int numDofs, L2DiffResult& record,
                     std::ostream& out) {
  Compare(measure, eps, test, ref, history, sequenceStep, step, resultName, listName, numDofs,
          record, out, 0);
}

void CompareDatasets(int measure, double eps, const Vector<Complex>& test,
                     const Vector<Complex>& ref, bool history, unsigned int sequenceStep,
                     unsigned int step, const std::string& resultName,
                     const std::string& listName, unsigned int numDofs, L2DiffResult& record,
                     std::ostream& out, int shownExponent) {
  Compare(measure, eps, test, ref, history, sequenceStep, step, resultName, listName, numDofs,
          record, out, shownExponent);
}

std::string ModeLabel(bool history, unsigned int sequenceStep, unsigned int step,
                      const std::string& resultName) {
  std::ostringstream label;
  label << (history ? "/Results/History/MultiStep_" : "/Results/Mesh/MultiStep_") << sequenceStep
        << "/Step_" << step << "/" << resultName;
  return label.str();
}

ModeDivisors FindModeDivisors(const std::vector<const Vector<Complex>*>& tests,
                              const std::vector<const Vector<Complex>*>& refs) {
  ModeDivisors divisors;
  double largest = 0.0;
  for (UInt l = 0; l < refs.size(); ++l) {
    const Vector<Complex>& ref = *refs[l];
    if (tests[l]->GetSize() != ref.GetSize())
      continue;
    for (UInt i = 0; i < ref.GetSize(); ++i) {
      if (IsFinite(ref[i]) && std::abs(ref[i]) > largest) {
        largest = std::abs(ref[i]);
        divisors.found = true;
        divisors.list = l;
        divisors.entry = i;
        divisors.test = (*tests[l])[i];
        divisors.ref = ref[i];
      }
    }
  }
  return divisors;
}

namespace {

//! Normalised values whose largest part lies below 2^UNDERFLOW_EXPONENT
//! would lose digits that count for their norms below the smallest normal
//! double (2^-1022, 53 binary digits below it), or vanish.
constexpr int UNDERFLOW_EXPONENT = -960;

//! The binary exponent of the largest part (real or imaginary) of the
//! finite values, or nothing when they are all 0.
std::optional<int> LargestPartExponent(const Complex* values, UInt n) {
  double largest = 0.0;
  for (UInt i = 0; i < n; ++i)
    if (IsFinite(values[i]))
      largest = std::max({largest, std::abs(values[i].real()), std::abs(values[i].imag())});
  if (largest == 0.0)
    return std::nullopt;
  return std::ilogb(largest);
}

//! The power of two by which a list of two eigenmodes is shown above its
//! normalised values: 0, unless the larger of the two normalised lists
//! lies below 2^UNDERFLOW_EXPONENT (a part of the mode far below its
//! largest entry); then the one that brings it near 1. Both lists take the
//! same power: their difference keeps its size against them.
int ShownExponent(const Vector<Complex>& test, const Vector<Complex>& ref,
                  const Complex& testDivisor, const Complex& refDivisor) {
  std::optional<int> largest;
  const auto consider = [&largest](const Vector<Complex>& v, const Complex& divisor) {
    const std::optional<int> values = LargestPartExponent(v.GetPointer(), v.GetSize());
    const std::optional<int> divisorExponent = LargestPartExponent(&divisor, 1);
    if (values && divisorExponent)
      largest = std::max(largest.value_or(*values - *divisorExponent), *values - *divisorExponent);
  };
  consider(test, testDivisor);
  consider(ref, refDivisor);
  return largest && *largest < UNDERFLOW_EXPONENT ? -*largest : 0;
}

Complex TimesPowerOfTwo(const Complex& z, int exponent) {
  return Complex(std::ldexp(z.real(), exponent), std::ldexp(z.imag(), exponent));
}

} // namespace

std::optional<int> ScaleModes(Vector<Complex>& test, Vector<Complex>& ref,
                              const ModeDivisors& divisors, bool printDivisors,
                              std::ostream& out) {
  if (test.GetSize() != ref.GetSize()) {
    out << "  ERROR: cannot normalize modes of incompatible sizes: test_size=" << test.GetSize()
        << " ref_size=" << ref.GetSize() << "\n";
    return std::nullopt;
  }
  if (ref.GetSize() == 0)
    return 0;
  if (Norm(test) == 0.0 && !FindModeDivisors({&test}, {&ref}).found)
    return 0; // zero in both modes: nothing to scale, they compare as identical
  // Without a reference entry above 0 the list's own first entries divide,
  // and a zero among them refuses the list below.
  const Complex testDivisor = divisors.found ? divisors.test : test[0];
  const Complex refDivisor = divisors.found ? divisors.ref : ref[0];
  if (testDivisor == Complex(0.0, 0.0) || refDivisor == Complex(0.0, 0.0)) {
    out << "  ERROR: cannot normalize modes: divisor " << testDivisor << " (test), " << refDivisor
        << " (ref) is zero\n";
    return std::nullopt;
  }
  if (printDivisors)
    out << "  Normalizing modes by " << testDivisor << " (test), " << refDivisor << " (ref)\n";
  const int shown = ShownExponent(test, ref, testDivisor, refDivisor);
  if (shown != 0)
    out << "  INFO: normalized, this list lies below the range of doubles: its values are shown "
           "times 2^"
        << shown << ", its norms at their size\n";
  // Dividing by the divisors scaled by a power of two scales the quotients
  // by it, digit for digit.
  const Complex shownTestDivisor = TimesPowerOfTwo(testDivisor, -shown);
  const Complex shownRefDivisor = TimesPowerOfTwo(refDivisor, -shown);
  // Non-finite entries keep their values: scaled, an infinity could turn
  // into NaN, and the comparison tells alike from differing ones.
  for (UInt i = 0; i < test.GetSize(); ++i) {
    if (IsFinite(test[i]))
      test[i] /= shownTestDivisor;
    if (IsFinite(ref[i]))
      ref[i] /= shownRefDivisor;
  }
  return shown;
}

std::optional<int> NormaliseModes(Vector<Complex>& test, Vector<Complex>& ref,
                                  const ModeDivisors& divisors, bool printDivisors,
                                  std::ostream& out) {
  if (test.GetSize() == ref.GetSize())
    out << "  MAC(test,ref) = " << test.MAC(ref) << "\n";
  return ScaleModes(test, ref, divisors, printDivisors, out);
}

std::optional<int> NormaliseModes(Vector<Complex>& test, Vector<Complex>& ref,
                                  std::ostream& out) {
  return NormaliseModes(test, ref, FindModeDivisors({&test}, {&ref}), true, out);
}

void PrintDiffSummary(const L2DiffResult& record, int measure, double eps,
                      const std::string& label, bool withInfo, std::ostream& out) {
  const bool relative = measure == 1;
  const double value = record.Value(measure);
  const std::string& at = relative ? record.maxRelDiffAt : record.maxAbsDiffAt;
  const bool ok = record.Passes(measure, eps);
  // A failed dataset's value may lie within eps; the line still says no.
  const char* verdict = ok ? " <= " : eps >= value ? " and fails every tolerance, also " : " > ";
  out << (ok ? "OK: " : "ERROR: ") << "Maximal " << (relative ? "rel" : "abs") << " diff " << label
      << " is " << value << verdict << eps << " at " << at << std::endl;
  if (withInfo)
    out << "INFO: Maximal " << (relative ? "abs" : "rel") << " diff " << label << " is "
        << (relative ? record.maxAbsDiff : record.maxRelDiff) << " at "
        << (relative ? record.maxAbsDiffAt : record.maxRelDiffAt) << std::endl;
}

} // namespace Tessaron
