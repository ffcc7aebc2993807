#include "MatVec/SparsityPattern.hh"

namespace Tessaron {

namespace {

void FreeArrays(PatternArrays& a) {
  delete[] a.colInd;
  delete[] a.rowPtr;
  delete[] a.diagPtr;
  a = PatternArrays();
}

} // namespace

CRS_Pattern::~CRS_Pattern() { FreeArrays(arrays_); }

SCRS_Pattern::~SCRS_Pattern() { FreeArrays(arrays_); }

} // namespace Tessaron
