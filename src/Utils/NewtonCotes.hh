#ifndef TESSARON_UTILS_NEWTONCOTES_HH
#define TESSARON_UTILS_NEWTONCOTES_HH

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Largest order k of the closed Newton-Cotes table.
inline constexpr UInt MAX_CLOSED_NEWTON_COTES_ORDER = 10;

//! The k + 1 weights of the closed Newton-Cotes rule with k + 1 equally
//! spaced points on [0, 1], both end points included, scaled to sum 1; each
//! weight is the double nearest to its exact fraction. k = 0 gives no weight;
//! k above MAX_CLOSED_NEWTON_COTES_ORDER is refused.
StdVector<double> ClosedNewtonCotesRule(UInt k);

//! The table of the rules of order 0 to MAX_CLOSED_NEWTON_COTES_ORDER (entry 0
//! empty) in vectors of type V, which offer Resize(UInt) and operator[].
template <class V>
StdVector<V> BuildClosedNewtonCotesWeights() {
  StdVector<V> table(MAX_CLOSED_NEWTON_COTES_ORDER + 1);
  for (UInt k = 1; k <= MAX_CLOSED_NEWTON_COTES_ORDER; ++k) {
    const StdVector<double> rule = ClosedNewtonCotesRule(k);
    table[k].Resize(rule.GetSize());
    for (UInt i = 0; i < rule.GetSize(); ++i)
      table[k][i] = rule[i];
  }
  return table;
}

} // namespace Tessaron

#endif
