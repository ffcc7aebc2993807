#ifndef TESSARON_VRTTOOL_MODES_DATASETCOMPARISON_HH
#define TESSARON_VRTTOOL_MODES_DATASETCOMPARISON_HH

#include <complex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
//! the record failed, with the largest finite double as its value. Complex
//! data may be shown 2^shownExponent times its size (a normalised eigenmode
//! list, ScaleModes): the absolute norms are printed and recorded at its
//! size, a difference above 0 rounded up, so never to 0.
void CompareDatasets(int measure, double eps, const Vector<double>& test,
                     const Vector<double>& ref, bool history, unsigned int sequenceStep,
                     unsigned int step, const std::string& resultName,
                     const std::string& listName, unsigned int numDofs, L2DiffResult& record,
                     std::ostream& out);
void CompareDatasets(int measure, double eps, const Vector<std::complex<double>>& test,
                     const Vector<std::complex<double>>& ref, bool history,
                     unsigned int sequenceStep, unsigned int step, const std::string& resultName,
                     const std::string& listName, unsigned int numDofs, L2DiffResult& record,
                     std::ostream& out, int shownExponent = 0);

//! Marks a dataset that could not be compared: the record fails under both
//! measures, both maxima become the largest finite double, labelled with
//! the reason.
void MarkDatasetFailed(L2DiffResult& record, const std::string& reason);

//! Where an eigenmode is normalised, over all the lists it is stored on:
//! the entry of the largest finite reference modulus (the first such in
//! list order), and the test's and the reference's values there. A mode has
//! one scale: every list is divided by the same pair of divisors, so that a
//! part of the mode whose sign or phase turned stays a difference.
struct ModeDivisors {
  //! Some reference entry has a finite modulus above 0.
  bool found = false;
  unsigned int list = 0;
  unsigned int entry = 0;
  std::complex<double> test{0.0, 0.0};
  std::complex<double> ref{0.0, 0.0};
};

//! The divisors of a mode stored on the lists tests[l], refs[l]; a list
//! whose two vectors differ in length takes no part.
ModeDivisors FindModeDivisors(const std::vector<const Vector<std::complex<double>>*>& tests,
                              const std::vector<const Vector<std::complex<double>>*>& refs);

//! Scales one list of two eigenmodes by the mode's divisors (without any,
//! by the list's first entries), printing the divisors when printDivisors
//! is set. A list that lies so far below the mode's largest entry that its
//! normalised values would underflow is shown 2^e times them (both modes
//! alike, said in an INFO line); returns e (0 for every other list), or
//! nothing, after printing why, when the list cannot be scaled (a zero
//! divisor, or vectors of different length). A list that is zero in both
//! modes is left as it is.
std::optional<int> ScaleModes(Vector<std::complex<double>>& test,
                              Vector<std::complex<double>>& ref, const ModeDivisors& divisors,
                              bool printDivisors, std::ostream& out);

//! Prints the MAC of one list of two eigenmodes (when their lengths agree)
//! and scales it by the mode's divisors as ScaleModes does, with its result.
std::optional<int> NormaliseModes(Vector<std::complex<double>>& test,
                                  Vector<std::complex<double>>& ref,
                                  const ModeDivisors& divisors, bool printDivisors,
                                  std::ostream& out);

//! Scales two eigenmodes stored on one list to the value 1 at the entry of
//! the largest reference magnitude, after printing their MAC and the two
//! divisors; the result of ScaleModes.
std::optional<int> NormaliseModes(Vector<std::complex<double>>& test,
                                  Vector<std::complex<double>>& ref, std::ostream& out);

//! The name of one result at one step, the dataset labels without the list.
std::string ModeLabel(bool history, unsigned int sequenceStep, unsigned int step,
                      const std::string& resultName);

//! The pass or fail line of a record (measure 1 relative, else absolute),
//! with the line of the other measure when withInfo is set.
void PrintDiffSummary(const L2DiffResult& record, int measure, double eps,
                      const std::string& label, bool withInfo, std::ostream& out);

} // namespace Tessaron

#endif
