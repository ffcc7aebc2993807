/*
 * Frees the three arrays of a pattern with delete[]; after Release they are null and nothing is
 * freed.
 */
#include "MatVec/SparsityPattern.hh"

namespace Tessaron {

CompressedRowPattern::~CompressedRowPattern() {
  delete[] arrays_.colInd;
  delete[] arrays_.rowPtr;
  delete[] arrays_.diagPtr;
}

} // namespace Tessaron
