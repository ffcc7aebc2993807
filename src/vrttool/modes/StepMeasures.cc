#include "vrttool/modes/StepMeasures.hh"

#include <cmath>
#include <cstddef>
#include <limits>

#include "General/Exception.hh"
#include "MatVec/BlockedSum.hh"
#include "vrttool/modes/ModeSupport.hh"

namespace Tessaron {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr double TO_DEGREES = 180.0 / PI;
//! Arrays of at least this many values are scanned in parallel.
constexpr std::ptrdiff_t PARALLEL_MIN = REDUCTION_PARALLEL_MIN;

//! x / divisor, except that no difference stays no difference when the
//! divisor is 0 (0 / 0 would write NaN for identical zero data).
double Relative(double x, double divisor) { return x == 0.0 ? 0.0 : x / divisor; }

//! |t - r| of one real or imaginary part; equal infinities are no difference
//! (inf - inf would be NaN, which no comparison sees).
double PartDifference(double t, double r) { return t == r ? 0.0 : std::abs(t - r); }

//! |t| - |r|; values that are equal give 0, and two different values of
//! infinite magnitude (whose difference is NaN) give an infinite difference.
double AmplitudeDifference(const std::complex<double>& t, const std::complex<double>& r) {
  if (t == r)
    return 0.0;
  const double d = std::abs(t) - std::abs(r);
  return std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
}

bool IsFinite(double x) { return std::isfinite(x); }
bool IsFinite(const std::complex<double>& x) {
  return std::isfinite(x.real()) && std::isfinite(x.imag());
}

//! The largest finite magnitude of a real array, in parallel for long
//! arrays (a maximum does not depend on the order).
double LargestFinite(const Vector<double>& values) {
  const double* v = values.GetPointer();
  const std::ptrdiff_t n = values.GetSize();
  double largest = 0.0;
#pragma omp parallel for reduction(max : largest) if (n >= PARALLEL_MIN)
  for (std::ptrdiff_t i = 0; i < n; ++i)
    if (std::isfinite(v[i]) && std::abs(v[i]) > largest)
      largest = std::abs(v[i]);
  return largest;
}

//! The largest finite magnitude of the values times unit.
double LargestFinite(const Vector<std::complex<double>>& values, double unit = 1.0) {
  double largest = 0.0;
  for (UInt i = 0; i < values.GetSize(); ++i)
    if (IsFinite(values[i]) && std::abs(values[i] * unit) > largest)
      largest = std::abs(values[i] * unit);
  return largest;
}

//! The factor the complex measures take the values by: 1, or 1/2 when some
//! finite value of t or r has a part above half the largest double, whose
//! magnitude or part difference could exceed it; of the halved values
//! neither can. Halving changes no digit of a normal value, so the measures
//! of all other data are those of the values themselves.
double OverflowFreeUnit(const Vector<std::complex<double>>& t,
                        const Vector<std::complex<double>>& r) {
  constexpr double HALF_LARGEST = std::numeric_limits<double>::max() / 2.0;
  const auto large = [](const std::complex<double>& z) {
    return IsFinite(z) && (std::abs(z.real()) > HALF_LARGEST || std::abs(z.imag()) > HALF_LARGEST);
  };
  for (UInt i = 0; i < t.GetSize(); ++i)
    if (large(t[i]) || large(r[i]))
      return 0.5;
  return 1.0;
}

//! Counts the non-finite values of a step pair for the INFO line.
template <class T>
void ReportNonFiniteValues(const Vector<T>& t, const Vector<T>& r, std::ostream& out) {
  UInt count = 0, differing = 0;
  for (UInt i = 0; i < t.GetSize() && i < r.GetSize(); ++i)
    if (!IsFinite(t[i]) || !IsFinite(r[i])) {
      ++count;
      if (!(t[i] == r[i]))
        ++differing;
    }
  ReportNonFinite(count, differing, out);
}

void CheckSameSize(UInt test, UInt ref) {
  if (test != ref)
    RaiseError("The result under test holds " << test << " values but the reference holds " << ref
                                              << "; they cannot be compared");
}

} // namespace

double PhaseDifference(const std::complex<double>& t, const std::complex<double>& r) {
  double p = std::atan2(t.imag(), t.real()) - std::atan2(r.imag(), r.real());
  if (std::abs(p) > PI && p < 0.0)
    p += TWO_PI;
  if (std::abs(p) > PI && p > 0.0)
    p -= TWO_PI;
  return p;
}

namespace {

//! The one pass of ScanRealStep and ScanRealDifferences; d is written when
//! STORE is set.
template <bool STORE>
RealStepScan ScanPair(const Vector<double>& t, const Vector<double>& r, double* dv, int normed,
                      double maxAmplitude) {
  CheckSameSize(t.GetSize(), r.GetSize());
  const double* tv = t.GetPointer();
  const double* rv = r.GetPointer();
  const std::ptrdiff_t n = t.GetSize();
  bool testNaN = false, refNaN = false;
  UInt nonFinite = 0, differing = 0;
  double largest = 0.0, largestRef = 0.0;
#pragma omp parallel for reduction(|| : testNaN, refNaN) reduction(+ : nonFinite, differing) \
    reduction(max : largest, largestRef) if (n >= PARALLEL_MIN)
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const double ti = tv[i], ri = rv[i];
    testNaN = testNaN || std::isnan(ti);
    refNaN = refNaN || std::isnan(ri);
    if (!std::isfinite(ti) || !std::isfinite(ri)) {
      ++nonFinite;
      if (!(ti == ri))
        ++differing;
    }
    if (std::isfinite(ri) && std::abs(ri) > largestRef)
      largestRef = std::abs(ri);
    double di = ti == ri ? 0.0 : ti - ri;
    if (normed == 1)
      di = Relative(di, maxAmplitude);
    if constexpr (STORE)
      dv[i] = di;
    if (std::abs(di) > largest)
      largest = std::abs(di);
  }
  RealStepScan scan;
  scan.testNaN = testNaN;
  scan.refNaN = refNaN;
  scan.nonFinite = nonFinite;
  scan.nonFiniteDiffering = differing;
  scan.largestDiff = largest;
  scan.largestFiniteRef = largestRef;
  return scan;
}

} // namespace

RealStepScan ScanRealStep(const Vector<double>& t, const Vector<double>& r, Vector<double>& d,
                          int normed, double maxAmplitude) {
  d.Resize(t.GetSize());
  return ScanPair<true>(t, r, d.GetPointer(), normed, maxAmplitude);
}

RealStepScan ScanRealDifferences(const Vector<double>& t, const Vector<double>& r,
                                 Vector<double>* d) {
  if (d == nullptr)
    return ScanPair<false>(t, r, nullptr, 0, 0.0);
  d->Resize(t.GetSize());
  return ScanPair<true>(t, r, d->GetPointer(), 0, 0.0);
}

RealStepScan NormedScan(RealStepScan scan, int normed, double maxAmplitude) {
  // Division by a non-negative amplitude keeps the order of the magnitudes,
  // so the largest normed difference is the normed largest one.
  if (normed == 1)
    scan.largestDiff = Relative(scan.largestDiff, maxAmplitude);
  return scan;
}

void NormDifferences(const Vector<double>& plain, Vector<double>& d, int normed,
                     double maxAmplitude) {
  d.Resize(plain.GetSize());
  const double* pv = plain.GetPointer();
  double* dv = d.GetPointer();
  const UInt n = plain.GetSize();
  for (UInt i = 0; i < n; ++i)
    dv[i] = normed == 1 ? Relative(pv[i], maxAmplitude) : pv[i];
}

void RaiseLargest(const RealStepScan& scan, const std::string& resultName, double& maxDiff,
                  std::string& worstResult) {
  // Some |d| exceeds maxDiff exactly when the largest one does; a NaN
  // maxDiff stays, as no comparison with it holds.
  if (scan.largestDiff > maxDiff) {
    maxDiff = scan.largestDiff;
    worstResult = resultName;
  }
}

void ReportNonFinite(UInt count, UInt differing, std::ostream& out) {
  if (count > 0)
    out << "\tINFO: " << count << " non-finite value(s) left out of the largest amplitude, "
        << differing << " of them differ between the files (an infinite difference)\n";
}

void CompareRealStep(const Result<double>& test, const Result<double>& ref,
                     Result<double>& diff, int normed, double maxAmplitude, double& maxDiff,
                     std::string& worstResult) {
  const RealStepScan scan = ScanRealStep(test.data, ref.data, diff.data, normed, maxAmplitude);
  RaiseLargest(scan, test.resultInfo->resultName, maxDiff, worstResult);
}

void CompareHarmonicStep(const Result<std::complex<double>>& test,
                         const Result<std::complex<double>>& ref,
                         Result<std::complex<double>>& diff, unsigned int numDofs, int normed,
                         double& maxDiff, std::ostream& out) {
  const Vector<std::complex<double>>& t = test.data;
  const Vector<std::complex<double>>& r = ref.data;
  CheckSameSize(t.GetSize(), r.GetSize());
  Vector<std::complex<double>>& d = diff.data;
  d.Resize(t.GetSize());
  // Magnitudes and differences are taken of the values times unit, so that
  // none overflows; a is in the same unit.
  const double unit = OverflowFreeUnit(t, r);
  const double a = LargestFinite(r, unit);
  const UInt numEntities = numDofs == 0 ? 0 : r.GetSize() / numDofs;

  double cMax = 0.0, cMin = 0.0, pMax = 0.0, pMin = 0.0, reMax = 0.0, imMax = 0.0;
  for (unsigned int k = 0; k < numDofs; ++k) {
    for (UInt j = 0; j < numEntities; ++j) {
      const UInt i = k + numDofs * j;
      const std::complex<double> ti = t[i] * unit, ri = r[i] * unit;
      const double amplitude = AmplitudeDifference(ti, ri);
      const double c = normed == 1 ? Relative(amplitude, a) : amplitude / unit;
      const double p = PhaseDifference(t[i], r[i]);
      d[i] = std::complex<double>(c, p * TO_DEGREES);
      if (c > cMax)
        cMax = c;
      if (c < cMin)
        cMin = c;
      if (p > pMax)
        pMax = p;
      if (p < pMin)
        pMin = p;
      const double re = Relative(PartDifference(ti.real(), ri.real()), a);
      const double im = Relative(PartDifference(ti.imag(), ri.imag()), a);
      if (re > reMax)
        reMax = re;
      if (im > imMax)
        imMax = im;
    }
    if (normed == 1) {
      out << "\n\tMaximum rel. + amplitude difference:  " << 100.0 * cMax << " %\n";
      out << "\tMaximum rel. - amplitude difference: " << 100.0 * cMin << " %\n";
    } else {
      out << "\n\tMaximum + amplitude difference:  " << cMax << "\n";
      out << "\tMaximum - amplitude difference: " << cMin << "\n";
    }
    out << "\tMaximum + phase difference:      " << pMax * TO_DEGREES << " deg\n";
    out << "\tMaximum - phase difference:     " << pMin * TO_DEGREES << " deg\n";
    const double largest = reMax > imMax ? reMax : imMax;
    if (largest > maxDiff)
      maxDiff = largest;
  }
  out << "\n\tMaximum overall rel. difference = " << maxDiff << "\n\n";
}

void CompareEigenmodeStep(const Result<std::complex<double>>& test,
                          const Result<std::complex<double>>& ref,
                          Result<std::complex<double>>& diff, unsigned int numDofs, int normed,
                          double& maxDiff, std::ostream& out) {
  const Vector<std::complex<double>>& t = test.data;
  const Vector<std::complex<double>>& r = ref.data;
  CheckSameSize(t.GetSize(), r.GetSize());
  Vector<std::complex<double>>& d = diff.data;
  d.Resize(t.GetSize());
  // In the unit of the harmonic measure, so that no magnitude overflows.
  const double unit = OverflowFreeUnit(t, r);
  const double a = LargestFinite(r, unit);
  const UInt numEntities = numDofs == 0 ? 0 : r.GetSize() / numDofs;
  for (unsigned int k = 0; k < numDofs; ++k) {
    for (UInt j = 0; j < numEntities; ++j) {
      const UInt i = k + numDofs * j;
      const double amplitude = AmplitudeDifference(t[i] * unit, r[i] * unit);
      const double e = std::abs(normed == 1 ? Relative(amplitude, a) : amplitude / unit);
      d[i] = std::complex<double>(e, PhaseDifference(t[i], r[i]) * TO_DEGREES);
      if (e > maxDiff)
        maxDiff = e;
    }
  }
  out << "\n\tMaximum overall rel. difference = " << maxDiff << "\n\n";
}

bool HasStepMeasure(BasePDEEnums::AnalysisType type) {
  switch (type) {
  case BasePDEEnums::STATIC:
  case BasePDEEnums::TRANSIENT:
  case BasePDEEnums::HARMONIC:
  case BasePDEEnums::EIGEN_FREQUENCY:
  case BasePDEEnums::EIGEN_VALUE:
    return true;
  default:
    return false;
  }
}

namespace {

enum class ValueMeasure { REAL, MODE, RESPONSE };

ValueMeasure MeasureOf(BasePDEEnums::AnalysisType type) {
  switch (type) {
  case BasePDEEnums::STATIC:
  case BasePDEEnums::TRANSIENT: return ValueMeasure::REAL;
  case BasePDEEnums::EIGEN_FREQUENCY:
  case BasePDEEnums::EIGEN_VALUE:
  case BasePDEEnums::BUCKLING: return ValueMeasure::MODE;
  default: return ValueMeasure::RESPONSE;
  }
}

template <class T>
Result<T>& Narrow(BaseResult& result) {
  auto* typed = dynamic_cast<Result<T>*>(&result);
  if (typed == nullptr)
    RaiseError("The result '" << (result.resultInfo ? result.resultInfo->resultName : "?")
                              << "' does not hold the kind of values its analysis type needs");
  return *typed;
}

} // namespace

double LargestFiniteMagnitude(BaseResult& result) {
  if (auto* real = dynamic_cast<Result<double>*>(&result))
    return LargestFinite(real->data);
  if (auto* complex = dynamic_cast<Result<std::complex<double>>*>(&result))
    return LargestFinite(complex->data);
  return 0.0;
}

void RequireComparableAnalyses(BasePDEEnums::AnalysisType ref, BasePDEEnums::AnalysisType test,
                               UInt sequenceStep, const std::string& refFile,
                               const std::string& testFile) {
  if (MeasureOf(ref) != MeasureOf(test))
    RaiseError("Sequence step " << sequenceStep << " is a '" << AnalysisName(ref)
                                << "' analysis in the reference file '" << refFile
                                << "' but a '" << AnalysisName(test)
                                << "' analysis in the file under test '" << testFile
                                << "': their values are of another number kind or measure and "
                                   "cannot be compared");
}

void CompareStep(BasePDEEnums::AnalysisType type, BaseResult& test, BaseResult& ref,
                 BaseResult& diff, unsigned int numDofs, int normed, double maxAmplitude,
                 double& maxDiff, std::string& worstResult, std::ostream& out) {
  using Complex = std::complex<double>;
  if (auto* real = dynamic_cast<Result<double>*>(&test))
    if (auto* realRef = dynamic_cast<Result<double>*>(&ref))
      ReportNonFiniteValues(real->data, realRef->data, out);
  if (auto* complex = dynamic_cast<Result<Complex>*>(&test))
    if (auto* complexRef = dynamic_cast<Result<Complex>*>(&ref))
      ReportNonFiniteValues(complex->data, complexRef->data, out);
  const double before = maxDiff;
  switch (type) {
  case BasePDEEnums::STATIC:
  case BasePDEEnums::TRANSIENT:
    CompareRealStep(Narrow<double>(test), Narrow<double>(ref), Narrow<double>(diff), normed,
                    maxAmplitude, maxDiff, worstResult);
    break;
  case BasePDEEnums::HARMONIC:
    CompareHarmonicStep(Narrow<Complex>(test), Narrow<Complex>(ref), Narrow<Complex>(diff),
                        numDofs, normed, maxDiff, out);
    break;
  case BasePDEEnums::EIGEN_FREQUENCY:
  case BasePDEEnums::EIGEN_VALUE:
    CompareEigenmodeStep(Narrow<Complex>(test), Narrow<Complex>(ref), Narrow<Complex>(diff),
                         numDofs, normed, maxDiff, out);
    break;
  default:
    break;
  }
  // The complex measures raise the maximum without naming its result.
  if (maxDiff > before && test.resultInfo)
    worstResult = test.resultInfo->resultName;
}

} // namespace Tessaron
