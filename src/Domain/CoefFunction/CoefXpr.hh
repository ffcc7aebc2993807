#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFXPR_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFXPR_HH

#include <map>
#include <memory>
#include <string>

#include "Domain/CoefFunction/CoefFunction.hh"

namespace Tessaron {

//! Operations of a coefficient expression. 13 to 20 are one-operand
//! operations that no expression of this tool uses.
enum CoefXprOpType : int {
  OP_NONE = 0,
  OP_ADD = 1,
  OP_SUB = 2,
  OP_MULT = 3,            //!< scalar product of vectors, matrix product of tensors
  OP_MULT_COMP = 4,       //!< component-wise product of two vectors
  OP_MULT_CONJ = 5,       //!< product with the conjugate of the second operand
  OP_MULT_VOIGT = 6,      //!< symmetric tensor in Voigt order times a vector
  OP_MULT_CONJ_VOIGT = 7, //!< the same with the conjugate of the vector
  OP_MULT_TENSOR = 8,     //!< dyadic product of vectors, Kronecker product of tensors
  OP_DIV = 9,
  OP_CROSS = 10,
  OP_CROSS_REV = 11, //!< cross product with the operands exchanged
  POW = 12,
};

//! A symbolic combination of coefficient functions. It never computes a
//! number: it writes its value as parser expression strings, real and
//! imaginary part per entry, from the operands' own strings (all analytic)
//! or from parser variables named after generated operand names. Immutable
//! once built.
class CoefXpr : public CoefFunctionEnums {
public:
  explicit CoefXpr(MathParser* mp) : mp_(mp) {}
  CoefXpr(const CoefXpr&) = delete;
  CoefXpr& operator=(const CoefXpr&) = delete;
  virtual ~CoefXpr();

  //! Not implemented here.
  virtual void GetStrScalar(std::string& real, std::string& imag);
  virtual void GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag);
  //! Entries row by row.
  virtual void GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                            StdVector<std::string>& imag);
  //! Puts the operands into vars under their generated names.
  virtual void RegisterOperands(std::map<std::string, std::shared_ptr<CoefFunction>>& vars) = 0;

  CoefDimType GetDimType() const { return dimType_; }
  //! True when both operands are analytic.
  bool IsAnalytic() const { return isAnalytic_; }
  bool IsComplex() const { return isComplex_; }
  CoefDependType GetDependType() const { return dependType_; }
  CoordSystem* GetCoordinateSystem() const { return coordSys_; }

protected:
  CoefDimType dimType_ = NO_DIM;
  bool isAnalytic_ = false;
  bool isComplex_ = false;
  CoefDependType dependType_ = CONSTANT;
  CoordSystem* coordSys_ = nullptr;
  MathParser* mp_;
  std::shared_ptr<CoefFunction> first_;
  std::shared_ptr<CoefFunction> second_;
  std::string firstName_;
  std::string secondName_;
};

//! The two-operand expression: first op second.
//!
//! Sources: CoefXpr.cc (construction, primitives), CoefXprBuilders.cc (the
//! scalar, vector and tensor string builders).
class CoefXprBinOp : public CoefXpr {
public:
  //! Refuses operations without two operands and operand kinds the
  //! operation has no result for; takes two generated names on success.
  CoefXprBinOp(MathParser* mp, std::shared_ptr<CoefFunction> first,
               std::shared_ptr<CoefFunction> second, CoefXprOpType op);

  void GetStrScalar(std::string& real, std::string& imag) override;
  void GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) override;
  void GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                    StdVector<std::string>& imag) override;
  void RegisterOperands(std::map<std::string, std::shared_ptr<CoefFunction>>& vars) override;

  CoefXprOpType GetOp() const { return op_; }

private:
  CoefXprOpType op_;
};

//! Number of operands of an operation; values above 20 are refused.
UInt NumOperands(CoefXprOpType op);
//! "+", "-", "*", "⊗", "/" or "" (OP_NONE); others have none and are refused.
std::string OpString(CoefXprOpType op);
//! The enumeration name of an operation ("OP_ADD", ...), for messages.
std::string OpName(CoefXprOpType op);
//! "0", "0.0", "(0)" and "(0.0)" are zero.
bool IsZeroStr(const std::string& s);
//! a op b of two real strings.
void ApplyBinaryFunc(std::string& result, const std::string& a, const std::string& b,
                     CoefXprOpType op);
//! (re1 + i im1) op (re2 + i im2); the outputs may be the inputs.
void ApplyBinaryFuncComplex(std::string& real, std::string& imag, const std::string& re1,
                            const std::string& re2, const std::string& im1, const std::string& im2,
                            CoefXprOpType op);
CoefDimType DetermineDimType(std::shared_ptr<CoefFunction> first,
                             std::shared_ptr<CoefFunction> second, CoefXprOpType op);
//! _a, _b, ..., _z, _ba, ...: a process-wide counter in base 26.
std::string GenerateVarName();

} // namespace Tessaron

#endif
