#ifndef TESSARON_VRTTOOL_MODES_HH
#define TESSARON_VRTTOOL_MODES_HH

#include <memory>
#include <string>

#include "vrttool/L2DiffResult.hh"

namespace Tessaron {

class ParamNode;

//! Averages every result of inFile over its entity list and writes outFile.
void CalcAverage(const std::string& inFile, const std::string& outFile);

//! Copies the mesh and the mesh results of inFile into outFile.
void Convert(const std::string& inFile, const std::string& outFile);

//! Compares testFile against refFile step by step and returns the largest
//! difference; writes the differences into diffFile unless it is empty.
//! normed 1 divides by the largest reference amplitude. worstResult names
//! the result of the largest real difference.
double ScalarDiff(const std::string& refFile, const std::string& testFile,
                  const std::string& diffFile, int normed, bool history, std::string& worstResult);

//! The L2 comparison of testFile against refFile; measure 1 is relative,
//! 0 absolute.
L2DiffResult L2Diff(const std::string& refFile, const std::string& testFile, bool history,
                    int measure, double eps);

//! Prints the verdict lines of an L2 comparison record.
void PrintDiffSummary(const L2DiffResult& result, int measure, double eps,
                      const std::string& label, bool withInfo);

//! The weight-vector evaluation on the options and run-information trees.
void RunWvt(const std::shared_ptr<ParamNode>& options, const std::shared_ptr<ParamNode>& info);

} // namespace Tessaron

#endif
