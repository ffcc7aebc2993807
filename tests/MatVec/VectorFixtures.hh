/*
 * Builds short vectors from brace lists, so that tests can write their operands inline.
 */
#ifndef TESSARON_TESTS_MATVEC_VECTORFIXTURES_HH
#define TESSARON_TESTS_MATVEC_VECTORFIXTURES_HH

#include <initializer_list>

#include "MatVec/Vector.hh"

namespace Tessaron::Test {

//! A vector holding exactly the given entries.
template <class T>
Vector<T> MakeVector(std::initializer_list<T> values) {
  // The size comes from the list, so v[i++] below stays in range; an empty list gives an empty
  // vector.
  Vector<T> v(static_cast<UInt>(values.size()), T(0));
  UInt i = 0;
  for (const T& x : values)
    v[i++] = x;
  return v;
}

inline Vector<Double> MakeDouble(std::initializer_list<Double> values) { return MakeVector(values); }
inline Vector<Complex> MakeComplex(std::initializer_list<Complex> values) { return MakeVector(values); }

} // namespace Tessaron::Test

#endif
