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

//! d = t - r, divided by maxAmplitude when normed is 1; raises maxDiff (and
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

//! Compares one holder pair by the measure of the analysis type. The holders
//! are Result<double> for static and transient analyses, complex otherwise;
//! test and reference must hold the same number of values. Analysis types
//! without a measure leave everything unchanged.
void CompareStep(BasePDEEnums::AnalysisType type, BaseResult& test, BaseResult& ref,
                 BaseResult& diff, unsigned int numDofs, int normed, double maxAmplitude,
                 double& maxDiff, std::string& worstResult, std::ostream& out);

} // namespace Tessaron

#endif
