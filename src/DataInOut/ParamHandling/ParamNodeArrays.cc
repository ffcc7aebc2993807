/*
 * Recognises vector and matrix values inside a std::any and turns them into text. Each test goes
 * through Held, which looks first for the array itself and then for a pointer to it. ToText tries
 * the four array kinds in turn and reports whether one of them matched.
 */
#include "DataInOut/ParamHandling/ParamNodeArrays.hh"

#include <complex>

#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron::ParamNodeArrays {

namespace {

//! The array that value holds, by value or through a (non-owning) pointer;
//! found is false when value holds neither.
template <class A>
const A* Held(const std::any& value, bool& found) {
  if (const A* array = std::any_cast<A>(&value)) {
    found = true;
    return array;
  }
  // The pointer may be null while found is true: the kind is then known, and the callers give an
  // empty text instead of treating the value as some other kind.
  if (A* const* ptr = std::any_cast<A*>(&value)) {
    found = true;
    return *ptr;
  }
  found = false;
  return nullptr;
}

template <class V>
bool VectorText(const std::any& value, std::string& text) {
  bool found = false;
  const V* vec = Held<V>(value, found);
  if (found)
    text = vec ? vec->ToString(ToStringFormat(2), "", -1) : std::string();
  return found;
}

template <class M>
bool MatrixText(const std::any& value, const std::string& tag, UInt indentation,
                std::string& text) {
  bool found = false;
  const M* mat = Held<M>(value, found);
  if (found)
    text = mat ? mat->ToXmlString(tag, static_cast<int>(indentation), true, "") : std::string();
  return found;
}

template <class M>
bool Holds(const std::any& value) {
  bool found = false;
  Held<M>(value, found);
  return found;
}

} // namespace

bool IsMatrix(const std::any& value) {
  return Holds<Matrix<double>>(value) || Holds<Matrix<std::complex<double>>>(value);
}

bool ToText(const std::any& value, const std::string& tag, UInt indentation,
            std::string& text) {
  // The chain stops at the first kind that matches; when none does, text keeps what the caller had
  // in it.
  return VectorText<Vector<double>>(value, text) ||
         VectorText<Vector<std::complex<double>>>(value, text) ||
         MatrixText<Matrix<double>>(value, tag, indentation, text) ||
         MatrixText<Matrix<std::complex<double>>>(value, tag, indentation, text);
}

} // namespace Tessaron::ParamNodeArrays
