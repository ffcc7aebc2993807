/*
 * Supplies the defaults shared by functions given in closed form: a derivative switch that makes a
 * vector function count as scalar, text getters that raise an error unless a subclass overrides
 * them, and free helpers that turn numbers into expression text. RealNumberTexts combines the
 * other two helpers, NumberText and ZeroTexts.
 */
#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"

#include <cmath>
#include <cstdio>

#include "General/Exception.hh"

namespace Tessaron {

CoefFunctionAnalytic::CoefFunctionAnalytic() { isAnalytic_ = true; }

CoefFunctionAnalytic::~CoefFunctionAnalytic() = default;

void CoefFunctionAnalytic::SetDerivativeOperation(int op) {
  derivOp_ = op;
  if (op != VECTOR_DIVERGENCE)
    return;
  switch (dimType_) {
  case SCALAR:
    RaiseError("CoefFunctionExpression: VECTOR_DIVERGENCE is not a valid operator for scalar "
               "coefFunction");
  case TENSOR:
    RaiseError("CoefFunctionExpression: VECTOR_DIVERGENCE is not a valid operator for tensor "
               "coefFunction");
  // The switch works once: dimType_ is SCALAR afterwards, so asking for VECTOR_DIVERGENCE again
  // ends in the scalar error.
  case VECTOR:
    dimType_ = SCALAR;
    isAnalytic_ = false;
    break;
  default:
    break;
  }
}

void CoefFunctionAnalytic::GetStrScalar(std::string&, std::string&) {
  RaiseError("Not implemented here");
}

void CoefFunctionAnalytic::GetStrVector(StdVector<std::string>&, StdVector<std::string>&) {
  RaiseError("Not implemented here");
}

void CoefFunctionAnalytic::GetStrTensor(UInt&, UInt&, StdVector<std::string>&,
                                        StdVector<std::string>&) {
  RaiseError("Not implemented here");
}

std::string NumberText(double value) {
  // Special values are spelled out by hand because printf's text for them may differ between
  // platforms.
  if (std::isnan(value))
    return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char text[32];
  // 17 significant digits let a double be read back unchanged; 0.1 becomes 0.10000000000000001.
  // The longest such text has 24 characters, so it fits the buffer.
  std::snprintf(text, sizeof text, "%.*g", 17, value);
  return text;
}

StdVector<std::string> ZeroTexts(UInt n) {
  StdVector<std::string> zeros(n);
  for (UInt i = 0; i < n; ++i)
    zeros[i] = "0.0";
  return zeros;
}

void RealNumberTexts(const double* values, UInt n, StdVector<std::string>& real,
                     StdVector<std::string>& imag) {
  real.Resize(n);
  for (UInt i = 0; i < n; ++i)
    real[i] = NumberText(values[i]);
  imag = ZeroTexts(n);
}

} // namespace Tessaron
