#ifndef TESSARON_VRTTOOL_MODEDISPATCH_HH
#define TESSARON_VRTTOOL_MODEDISPATCH_HH

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vrttool/L2DiffResult.hh"

namespace Tessaron {

class ParamNode;

//! The comparisons behind the modes scalardiff, absL2diff and relL2diff;
//! the mode steps below take them as arguments so that their frame (the
//! printed lines, the verdict and the exit code) stands on its own.
struct ComparisonModes {
  std::function<double(const std::string&, const std::string&, const std::string&, int, bool,
                       std::string&)>
      scalarDiff;
  std::function<L2DiffResult(const std::string&, const std::string&, bool, int, double)> l2Diff;
  std::function<void(const L2DiffResult&, int, double, const std::string&, bool)>
      printDiffSummary;
  //! The number of datasets the comparisons above have compared so far.
  std::function<std::size_t()> comparedDatasets;

  //! The tool's own implementations.
  static ComparisonModes Tool();
};

//! A measurement line for a test harness: the element DartMeasurement with
//! the attributes name and type "numeric/double" around value.
void PrintMeasurement(std::ostream& out, const std::string& name, double value);

//! The number of leading non-empty file arguments.
unsigned int CountFiles(const std::array<std::string, 4>& files);

//! The file arguments that the mode reads (not the outputs it writes);
//! none for wvt, which takes its files from its own settings, and for an
//! unknown mode.
std::vector<std::string> ModeInputFiles(const std::string& mode,
                                        const std::array<std::string, 4>& files);

//! The tolerance "eps" of the options tree; a text that is no number, a NaN
//! or an infinite value, which would let every comparison pass, and a
//! negative one, which would let every comparison fail, is an error. 0 is
//! a tolerance: only equal values pass.
double ReadTolerance(const std::shared_ptr<ParamNode>& options);

//! The scalardiff mode: mesh and history comparisons, their measurement
//! lines and the verdict. Returns the exit code (0 within eps, else 1; a
//! difference that is not a number fails, and so does a run that compared
//! nothing).
int RunScalarDiff(const std::string& refFile, const std::string& testFile, double eps,
                  const ComparisonModes& modes, std::ostream& out);

//! The absL2diff (measure 0) and relL2diff (measure 1) modes. Returns the
//! exit code (0 when eps >= the worst measure, else 1; 1 also when nothing
//! was compared).
int RunL2Diff(const std::string& mode, const std::string& refFile, const std::string& testFile,
              double eps, const ComparisonModes& modes, std::ostream& out);

//! Runs the mode on the file arguments (n of them counted). Returns normally
//! after calcAverage, convert, meshdiff, meshdiffnormed and wvt; ends the
//! run with the exit code of scalardiff, absL2diff and relL2diff.
void DispatchMode(const std::string& mode, const std::array<std::string, 4>& files, unsigned int n);

} // namespace Tessaron

#endif
