#ifndef TESSARON_VRTTOOL_MODES_STEPMEASURES_HH
#define TESSARON_VRTTOOL_MODES_STEPMEASURES_HH

#include <complex>
#include <ostream>
#include <string>

#include "Domain/Results/Result.hh"
#include "General/AnalysisTypes.hh"

namespace Tessaron {

//! arg t - arg r, wrapped into [-pi, pi].
double PhaseDifference(const std::complex<double>& t, const std::complex<double>& r);

//! The largest magnitude of the finite values of a real or complex result
//! (0 when there are none): an infinite value would make every finite
//! difference relative to it vanish.
double LargestFiniteMagnitude(BaseResult& result);

//! What one pass over a real step pair finds besides the differences.
struct RealStepScan {
  bool testNaN = false;
  bool refNaN = false;
  //! Positions where either value is not finite, and how many of those differ.
  UInt nonFinite = 0;
  UInt nonFiniteDiffering = 0;
  //! The largest |d| (differences that are not a number left out).
  double largestDiff = 0.0;
  //! The largest finite |r| (LargestFiniteMagnitude of the reference).
  double largestFiniteRef = 0.0;
};

//! d = t - r (0 where both hold the same value, also the same infinity),
//! divided by maxAmplitude when normed is 1, together with the scan of the
//! values for NaN and other non-finite values: one pass over the arrays, in
//! parallel for long arrays. Every figure is a maximum, a count or a flag,
//! so the results are the same with any number of threads. t and r must
//! have the same length.
RealStepScan ScanRealStep(const Vector<double>& t, const Vector<double>& r, Vector<double>& d,
                          int normed, double maxAmplitude);

//! The scan of ScanRealStep for the plain differences d = t - r (normed 0),
//! which are written into d unless it is null.
RealStepScan ScanRealDifferences(const Vector<double>& t, const Vector<double>& r,
                                 Vector<double>* d);

//! The scan of the plain differences as ScanRealStep with normed and
//! maxAmplitude would have given it: the same flags and counts, the largest
//! |d| divided by maxAmplitude when normed is 1 (bit for bit the largest of
//! the divided values).
RealStepScan NormedScan(RealStepScan scan, int normed, double maxAmplitude);

//! d = the plain differences, divided by maxAmplitude when normed is 1: the
//! differences ScanRealStep writes.
void NormDifferences(const Vector<double>& plain, Vector<double>& d, int normed,
                     double maxAmplitude);

//! Raises maxDiff (and names the result in worstResult) by the largest
//! difference of a scan, as a walk over the differences would.
void RaiseLargest(const RealStepScan& scan, const std::string& resultName, double& maxDiff,
                  std::string& worstResult);

//! The INFO line on the non-finite values of a step pair (none when there
//! are none): they stay out of the amplitudes, and each that differs
//! between the files is an infinite difference.
void ReportNonFinite(UInt count, UInt differing, std::ostream& out);

//! d = t - r (0 where both hold the same value, also the same infinity),
//! divided by maxAmplitude when normed is 1; raises maxDiff (and
//! names the result in worstResult) by the largest |d|. The two inputs must
//! have the same length.
void CompareRealStep(const Result<double>& test, const Result<double>& ref,
                     Result<double>& diff, int normed, double maxAmplitude, double& maxDiff,
                     std::string& worstResult);

//! d = (amplitude difference, phase difference in degrees); prints the
//! extremes per degree of freedom and raises maxDiff by the largest real or
//! imaginary part difference relative to the largest reference magnitude.
void CompareHarmonicStep(const Result<std::complex<double>>& test,
                         const Result<std::complex<double>>& ref,
                         Result<std::complex<double>>& diff, unsigned int numDofs, int normed,
                         double& maxDiff, std::ostream& out);

//! d = (|amplitude difference|, phase difference in degrees); raises
//! maxDiff by the largest amplitude difference.
void CompareEigenmodeStep(const Result<std::complex<double>>& test,
                          const Result<std::complex<double>>& ref,
                          Result<std::complex<double>>& diff, unsigned int numDofs, int normed,
                          double& maxDiff, std::ostream& out);

//! Whether an analysis type has a step measure (static, transient,
//! harmonic, eigenfrequency, eigenvalue).
bool HasStepMeasure(BasePDEEnums::AnalysisType type);

//! Refuses to compare a sequence step whose analysis types in the two files
//! give values of another number kind (real or complex) or another measure
//! (static and transient are real, the eigen analyses complex modes, the
//! others complex responses): read by one type, the other file's values would
//! lose their imaginary parts or their phases and could pass unseen.
void RequireComparableAnalyses(BasePDEEnums::AnalysisType ref, BasePDEEnums::AnalysisType test,
                               UInt sequenceStep, const std::string& refFile,
                               const std::string& testFile);

//! Compares one holder pair by the measure of the analysis type, after
//! reporting its non-finite values. The holders
//! are Result<double> for static and transient analyses, complex otherwise;
//! test and reference must hold the same number of values. Analysis types
//! without a measure leave everything unchanged.
void CompareStep(BasePDEEnums::AnalysisType type, BaseResult& test, BaseResult& ref,
                 BaseResult& diff, unsigned int numDofs, int normed, double maxAmplitude,
                 double& maxDiff, std::string& worstResult, std::ostream& out);

} // namespace Tessaron

#endif
