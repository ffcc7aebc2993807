// The tool's file modes on its own factories, trees and console streams.

#include <iostream>

#include "vrttool/Modes.hh"
#include "vrttool/modes/DatasetComparison.hh"
#include "vrttool/modes/FileModes.hh"
#include "vrttool/modes/L2Comparison.hh"
#include "vrttool/modes/StepComparison.hh"

namespace Tessaron {

// Both paths are plain strings, so swapping input and output would still compile.
void CalcAverage(const std::string& inFile, const std::string& outFile) {
  AverageFile(ModeIO::Tool(), inFile, outFile);
}

void Convert(const std::string& inFile, const std::string& outFile) {
  ConvertFile(ModeIO::Tool(), inFile, outFile);
}

// The reference path comes before the test path here, while CompareStep takes the test side first.
// worstResult is handed on by reference, so the caller's string is what the comparison can change.
double ScalarDiff(const std::string& refFile, const std::string& testFile,
                  const std::string& diffFile, int normed, bool history, std::string& worstResult) {
  return CompareResultFiles(ModeIO::Tool(), refFile, testFile, diffFile, normed, history,
                            worstResult);
}

L2DiffResult L2Diff(const std::string& refFile, const std::string& testFile, bool history,
                    int measure, double eps) {
  return CompareL2(ModeIO::Tool(), refFile, testFile, history, measure, eps);
}

void PrintDiffSummary(const L2DiffResult& result, int measure, double eps,
                      const std::string& label, bool withInfo) {
  // The trailing std::cout selects the overload that takes a stream; without it this call would
  // resolve to this same function and recurse without end.
  PrintDiffSummary(result, measure, eps, label, withInfo, std::cout);
}

} // namespace Tessaron
