/*
 * Hands each thread its own scratch arrays, kept between calls.
 */
#include "MatVec/BlockScatter.hh"

namespace Tessaron {

BlockScatterScratch& ThreadBlockScatterScratch() {
  thread_local BlockScatterScratch scratch;
  return scratch;
}

} // namespace Tessaron
