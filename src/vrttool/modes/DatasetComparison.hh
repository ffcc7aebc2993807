#ifndef TESSARON_VRTTOOL_MODES_DATASETCOMPARISON_HH
#define TESSARON_VRTTOOL_MODES_DATASETCOMPARISON_HH

#include <complex>
#include <ostream>
#include <string>

#include "MatVec/Vector.hh"
#include "vrttool/L2DiffResult.hh"

namespace Tessaron {

//! The name of one dataset in messages and records:
//! "/Results/Mesh/MultiStep_m/Step_s/result/list" for mesh results,
//! "/Results/History/MultiStep_m/Step_s/result -> list" for history results.
std::string DatasetLabel(bool history, unsigned int sequenceStep, unsigned int step,
                         const std::string& resultName, const std::string& listName);

//! Compares one dataset of the file under test with its reference by the L2
//! norm of the difference (measure 1 relative, 0 absolute) against eps,
//! prints the report on out and raises the maxima of record. Data that
//! cannot be compared (different lengths, NaN in either vector, a zero
//! reference against non-zero test data under the relative measure) marks
//! the record with the largest finite double, so that it fails.
void CompareDatasets(int measure, double eps, const Vector<double>& test,
                     const Vector<double>& ref, bool history, unsigned int sequenceStep,
                     unsigned int step, const std::string& resultName,
                     const std::string& listName, unsigned int numDofs, L2DiffResult& record,
                     std::ostream& out);
void CompareDatasets(int measure, double eps, const Vector<std::complex<double>>& test,
                     const Vector<std::complex<double>>& ref, bool history,
                     unsigned int sequenceStep, unsigned int step, const std::string& resultName,
                     const std::string& listName, unsigned int numDofs, L2DiffResult& record,
                     std::ostream& out);

//! Marks a dataset that could not be compared: both maxima become the
//! largest finite double, labelled with the reason.
void MarkDatasetFailed(L2DiffResult& record, const std::string& reason);

//! Scales two eigenmodes to the value 1 at the entry of the largest
//! reference magnitude, after printing their MAC and the two divisors.
//! Returns false, after printing why, when the modes cannot be scaled (a
//! zero divisor, or vectors of different length); two all-zero modes are
//! left as they are.
bool NormaliseModes(Vector<std::complex<double>>& test, Vector<std::complex<double>>& ref,
                    std::ostream& out);

//! The pass or fail line of a record (measure 1 relative, else absolute),
//! with the line of the other measure when withInfo is set.
void PrintDiffSummary(const L2DiffResult& record, int measure, double eps,
                      const std::string& label, bool withInfo, std::ostream& out);

} // namespace Tessaron

#endif
