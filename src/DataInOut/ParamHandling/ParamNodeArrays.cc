#include "DataInOut/ParamHandling/ParamNodeArrays.hh"

#include <complex>

#include "MatVec/Vector.hh"

namespace Tessaron::ParamNodeArrays {

namespace {

template <class V>
bool VectorText(const std::any& value, std::string& text) {
  const V* vec = std::any_cast<V>(&value);
  if (!vec) {
    V* const* ptr = std::any_cast<V*>(&value);
    vec = ptr ? *ptr : nullptr;
    if (!ptr)
      return false;
    if (!vec) { // a null pointer has nothing to show
      text.clear();
      return true;
    }
  }
  text = vec->ToString(ToStringFormat(2), "", -1);
  return true;
}

} // namespace

bool IsMatrix(const std::any& value) {
  (void)value; // matrix values join once the dense matrix is available
  return false;
}

bool ToText(const std::any& value, const std::string& tag, UInt indentation,
            std::string& text) {
  (void)tag;
  (void)indentation;
  return VectorText<Vector<double>>(value, text) ||
         VectorText<Vector<std::complex<double>>>(value, text);
}

} // namespace Tessaron::ParamNodeArrays
