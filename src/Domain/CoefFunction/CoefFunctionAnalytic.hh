#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONANALYTIC_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONANALYTIC_HH

#include "Domain/CoefFunction/CoefFunction.hh"

namespace Tessaron {

//! Base of the functions given in closed form (constants, expressions,
//! time/frequency functions): they can hand out their value as expression
//! text, so that several of them combine into one expression, and a vector
//! function can be switched to its divergence.
class CoefFunctionAnalytic : public CoefFunction {
public:
  CoefFunctionAnalytic();
  ~CoefFunctionAnalytic() override;
  std::string GetName() const override { return "CoefFunctionAnalytic"; }

  //! Stores op; VECTOR_DIVERGENCE turns a vector function into a scalar one
  //! (no longer analytic) and is refused for scalars and tensors.
  void SetDerivativeOperation(int op) override;
  using CoefFunction::SetDerivativeOperation;

  //! The value as real and imaginary expression text ("0.0" imaginary parts
  //! for a real function). Not implemented here.
  virtual void GetStrScalar(std::string& real, std::string& imag);
  virtual void GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag);
  //! Entries row by row.
  virtual void GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                            StdVector<std::string>& imag);
};

//! The text of a number as the expression strings carry it: "%.17g", with
//! "nan", "-nan", "inf" and "-inf" for the special values.
std::string NumberText(double value);

//! n texts "0.0": the imaginary parts of a real function's entries.
StdVector<std::string> ZeroTexts(UInt n);

//! Real texts of values and one "0.0" per entry as imaginary texts.
void RealNumberTexts(const double* values, UInt n, StdVector<std::string>& real,
                     StdVector<std::string>& imag);

} // namespace Tessaron

#endif
