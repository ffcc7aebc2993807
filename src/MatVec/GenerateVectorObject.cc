#include "MatVec/GenerateVectorObject.hh"

#include "MatVec/Vector.hh"

namespace Tessaron {

SingleVector* GenerateVectorObject(MatrixEntryType type, UInt size) {
  switch (static_cast<int>(type)) {
  case 2:
  case 5:
    return new Vector<Double>(size, 0.0);
  case 3:
  case 6:
    return new Vector<Complex>(size, Complex(0.0, 0.0));
  default:
    RaiseError("GenerateVectorObject: Failed to generate vector object");
  }
}

SingleVector* GenerateVectorObject(const SingleVector& src) {
  switch (static_cast<int>(src.GetEntryType())) {
  case 2:
  case 5:
    return new Vector<Double>(dynamic_cast<const Vector<Double>&>(src));
  case 3:
  case 6:
    return new Vector<Complex>(dynamic_cast<const Vector<Complex>&>(src));
  default:
    RaiseError("GenerateVectorObject: Failed to generate vector object");
  }
}

} // namespace Tessaron
