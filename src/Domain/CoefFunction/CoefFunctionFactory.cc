/*
 * Turns expression strings into the simplest coefficient function that can hold them. Generate is
 * the general entry: an analytic expression hands its strings to GenerateScalar, GenerateVector or
 * GenerateTensor, any other goes to CompoundOf together with its operands. Those three look for x,
 * y, z first and for t, f second; if neither turns up, they evaluate the strings once and store
 * the numbers in a constant function. With REAL_PART the imaginary strings are not looked at. A
 * static initializer also hands MakeAleVelocity to the mortar interfaces, before any function here
 * has to be called.
 */
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoefFunction/CoefFunctionCompound.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"
#include "Domain/CoefFunction/CoefFunctionTimeFreq.hh"
#include "Domain/CoefFunction/CoefXpr.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

//! A parser handle for evaluating constants, released on every path.
class ScratchHandle {
public:
  explicit ScratchHandle(MathParser* mp) : mp_(mp), h_(mp->GetNewHandle(true)) {}
  ~ScratchHandle() { mp_->ReleaseHandle(h_); }
  // A copy would release the same parser handle a second time in its destructor.
  ScratchHandle(const ScratchHandle&) = delete;
  ScratchHandle& operator=(const ScratchHandle&) = delete;

  // Each call sets a new expression on the same handle, so one object can serve the real and then
  // the imaginary part. The result is returned by value and outlives the handle.
  double Eval(const std::string& expr) {
    mp_->SetExpr(h_, expr);
    return mp_->Eval(h_);
  }
  Vector<double> EvalVector(const StdVector<std::string>& exprs) {
    // The entries are joined into one comma-separated expression, so "1" and "2" become "1,2" and
    // a single evaluation yields the whole vector.
    mp_->SetExpr(h_, exprs.Serialize(','));
    Vector<double> v;
    mp_->EvalVector(h_, v);
    return v;
  }
  // The list is flat and numRows and numCols give it its shape, so callers run CheckEntryCount on
  // it first.
  Matrix<double> EvalMatrix(const StdVector<std::string>& exprs, UInt numRows, UInt numCols) {
    mp_->SetExpr(h_, exprs.Serialize(','));
    Matrix<double> m;
    mp_->EvalMatrix(h_, m, numRows, numCols);
    return m;
  }

private:
  MathParser* mp_;
  MathParser::Handle h_;
};

// Only the dimension type is set here. The caller must then fill the matching member: scalarValue
// for SCALAR, vectorValue for VECTOR, tensorValue for TENSOR.
template <class T> std::shared_ptr<CoefFunctionConst<T>> NewConst(CoefDimType dimType) {
  auto f = std::make_shared<CoefFunctionConst<T>>();
  f->SetDimType(dimType);
  return f;
}

//! The expression class's refusal of a list that does not fill the tensor.
void CheckEntryCount(const StdVector<std::string>& exprs, UInt numRows, UInt numCols) {
  // Too many entries are refused as well as too few: a 2 x 3 tensor takes exactly 6, so 5 or 7
  // raise the error.
  if (exprs.GetSize() != numRows * numCols)
    RaiseError("Tensor is supposed to have size " << numRows << " x " << numCols << ", but only "
               << exprs.GetSize() << " entries have been provided!");
}

} // namespace

// The order of the tests matters. An expression such as "x*t" depends on both space and time and
// must become the expression function, which is evaluated point by point; testing for t first
// would pick the class meant for time and frequency alone.
std::shared_ptr<CoefFunction> CoefFunction::GenerateScalar(MathParser* mp, ComplexPart part,
                                                           const std::string& real,
                                                           const std::string& imag) {
  const bool space = IsSpaceDependent(mp, real);
  const bool timeFreq = IsTimeFreqDependent(mp, real);
  if (part == REAL_PART) {
    if (space) {
      auto f = std::make_shared<CoefFunctionExpression<double>>(mp);
      f->SetScalar({real});
      return f;
    }
    if (timeFreq) {
      auto f = std::make_shared<CoefFunctionTimeFreq<double>>(mp);
      f->SetScalar({real});
      return f;
    }
    auto f = NewConst<double>(SCALAR);
    // The temporary handle lives until the end of this statement, so it is already released when
    // the function is returned.
    f->scalarValue = ScratchHandle(mp).Eval(real);
    return f;
  }
  // One space-dependent part is enough for both: with real "1" and imaginary "x" the two strings
  // go into one complex expression function. The imaginary string is parsed here only if the real
  // one has not already decided the case.
  if (space || IsSpaceDependent(mp, imag)) {
    auto f = std::make_shared<CoefFunctionExpression<Complex>>(mp);
    f->SetScalar({real, imag});
    return f;
  }
  if (timeFreq || IsTimeFreqDependent(mp, imag)) {
    auto f = std::make_shared<CoefFunctionTimeFreq<Complex>>(mp);
    f->SetScalar({real, imag});
    return f;
  }
  // Neither part uses a coordinate, t or f at this point, so one evaluation of each gives the
  // value for good.
  ScratchHandle h(mp);
  const double re = h.Eval(real);
  const double im = h.Eval(imag);
  auto f = NewConst<Complex>(SCALAR);
  f->scalarValue = Complex(re, im);
  return f;
}

namespace {

//! The ALE velocity of a rotating mortar interface: a real vector function of
//! the expressions in the components of the interface's coordinate system.
std::shared_ptr<CoefFunction> MakeAleVelocity(MathParser* mp, const StdVector<std::string>& expressions,
                                              CoordSystem* coordSys) {
  // REAL_PART keeps GenerateVector from reading the imaginary list, which is why an empty one can
  // be passed.
  std::shared_ptr<CoefFunction> velocity =
      CoefFunction::GenerateVector(mp, REAL_PART, expressions, StdVector<std::string>());
  velocity->SetCoordinateSystem(coordSys);
  return velocity;
}

// The mesh library cannot call this library; every program that links the
// factories offers the interfaces their ALE velocity this way.
[[maybe_unused]] const bool aleVelocityOffered = (MortarInterface::SetAleVelocityFactory(&MakeAleVelocity), true);

} // namespace

// Follows the same order of cases as GenerateScalar, but one entry decides for the whole list:
// "1", "x" gives an expression function for both components, not a constant and an expression.
std::shared_ptr<CoefFunction> CoefFunction::GenerateVector(MathParser* mp, ComplexPart part,
                                                           const StdVector<std::string>& real,
                                                           const StdVector<std::string>& imag) {
  const bool space = IsSpaceDependent(mp, real);
  const bool timeFreq = IsTimeFreqDependent(mp, real);
  if (part == REAL_PART) {
    if (space) {
      auto f = std::make_shared<CoefFunctionExpression<double>>(mp);
      f->SetVector({real});
      return f;
    }
    if (timeFreq) {
      auto f = std::make_shared<CoefFunctionTimeFreq<double>>(mp);
      f->SetVector({real});
      return f;
    }
    auto f = NewConst<double>(VECTOR);
    f->vectorValue = ScratchHandle(mp).EvalVector(real);
    return f;
  }
  if (space || IsSpaceDependent(mp, imag)) {
    auto f = std::make_shared<CoefFunctionExpression<Complex>>(mp);
    f->SetVector({real, imag});
    return f;
  }
  if (timeFreq || IsTimeFreqDependent(mp, imag)) {
    auto f = std::make_shared<CoefFunctionTimeFreq<Complex>>(mp);
    f->SetVector({real, imag});
    return f;
  }
  ScratchHandle h(mp);
  const Vector<double> re = h.EvalVector(real);
  const Vector<double> im = h.EvalVector(imag);
  // The length comes from the real list. The vector starts as complex zeros and then receives its
  // real and imaginary parts one after the other.
  Vector<Complex> value(re.GetSize(), Complex());
  value.SetPart(REAL_PART, re, false);
  value.SetPart(IMAG_PART, im, false);
  auto f = NewConst<Complex>(VECTOR);
  f->vectorValue = value;
  return f;
}

// As for vectors, a single dependent entry decides the class of the whole tensor. The shape is
// passed on to whichever class is chosen, since the lists themselves are flat.
std::shared_ptr<CoefFunction> CoefFunction::GenerateTensor(MathParser* mp, ComplexPart part,
                                                           UInt numRows, UInt numCols,
                                                           const StdVector<std::string>& real,
                                                           const StdVector<std::string>& imag) {
  const bool space = IsSpaceDependent(mp, real);
  const bool timeFreq = IsTimeFreqDependent(mp, real);
  if (part == REAL_PART) {
    if (space) {
      auto f = std::make_shared<CoefFunctionExpression<double>>(mp);
      f->SetTensor({real}, numRows, numCols);
      return f;
    }
    if (timeFreq) {
      auto f = std::make_shared<CoefFunctionTimeFreq<double>>(mp);
      f->SetTensor({real}, numRows, numCols);
      return f;
    }
    // SetTensor of the expression function refuses a wrong count itself. A constant has no such
    // set-up step, so the count is checked before the parser shapes the list.
    CheckEntryCount(real, numRows, numCols);
    auto f = NewConst<double>(TENSOR);
    f->tensorValue = ScratchHandle(mp).EvalMatrix(real, numRows, numCols);
    return f;
  }
  if (space || IsSpaceDependent(mp, imag)) {
    auto f = std::make_shared<CoefFunctionExpression<Complex>>(mp);
    f->SetTensor({real, imag}, numRows, numCols);
    return f;
  }
  if (timeFreq || IsTimeFreqDependent(mp, imag)) {
    auto f = std::make_shared<CoefFunctionTimeFreq<Complex>>(mp);
    f->SetTensor({real, imag}, numRows, numCols);
    return f;
  }
  // Each list is checked on its own and before a handle is taken, so the error reports the size of
  // the list that does not fit.
  CheckEntryCount(real, numRows, numCols);
  CheckEntryCount(imag, numRows, numCols);
  ScratchHandle h(mp);
  const Matrix<double> re = h.EvalMatrix(real, numRows, numCols);
  const Matrix<double> im = h.EvalMatrix(imag, numRows, numCols);
  Matrix<Complex> value(numRows, numCols);
  value.SetPart(REAL_PART, re, true);
  value.SetPart(IMAG_PART, im, false);
  auto f = NewConst<Complex>(TENSOR);
  f->tensorValue = value;
  return f;
}

namespace {

//! A compound over the expression's operands, set up with its strings.
template <class T>
std::shared_ptr<CoefFunction> CompoundOf(MathParser* mp, CoefXpr& xpr) {
  constexpr bool complex = std::is_same_v<T, Complex>;
  std::map<std::string, std::shared_ptr<CoefFunction>> vars;
  // The operands must be collected before the set-up below, because each Set call receives the
  // strings together with the map that holds the functions behind their names.
  xpr.RegisterOperands(vars);
  auto f = std::make_shared<CoefFunctionCompound<T>>(mp);
  std::string re, im;
  StdVector<std::string> reList, imList;
  UInt rows = 0, cols = 0;
  switch (xpr.GetDimType()) {
  case CoefFunctionEnums::SCALAR:
    // The expression fills both strings in either case; the real compound simply leaves the
    // imaginary one unused.
    xpr.GetStrScalar(re, im);
    if constexpr (complex)
      f->SetScalar({re, im}, vars);
    else
      f->SetScalar(re, vars);
    break;
  case CoefFunctionEnums::VECTOR:
    xpr.GetStrVector(reList, imList);
    if constexpr (complex)
      f->SetVector({reList, imList}, vars);
    else
      f->SetVector(reList, vars);
    break;
  case CoefFunctionEnums::TENSOR:
    xpr.GetStrTensor(rows, cols, reList, imList);
    if constexpr (complex)
      f->SetTensor({reList, imList}, rows, cols, vars);
    else
      f->SetTensor({reList}, rows, cols, vars);
    break;
  default:
    RaiseError("Unknown dimtype of coefficient function");
  }
  // Taken from the expression after the set-up, so that its own dependence type is the one the
  // compound ends up with.
  f->SetDependType(xpr.GetDependType());
  return f;
}

} // namespace

std::shared_ptr<CoefFunction> CoefFunction::Generate(MathParser* mp, ComplexPart part,
                                                     CoefXpr& xpr) {
  std::shared_ptr<CoefFunction> f;
  // An analytic expression needs no operand map: its strings go through the same choice between
  // expression, time/frequency and constant function as strings passed in directly.
  if (xpr.IsAnalytic()) {
    std::string re, im;
    StdVector<std::string> reList, imList;
    UInt rows = 0, cols = 0;
    switch (xpr.GetDimType()) {
    case SCALAR:
      xpr.GetStrScalar(re, im);
      f = GenerateScalar(mp, part, re, im);
      break;
    case VECTOR:
      xpr.GetStrVector(reList, imList);
      f = GenerateVector(mp, part, reList, imList);
      break;
    case TENSOR:
      xpr.GetStrTensor(rows, cols, reList, imList);
      f = GenerateTensor(mp, part, rows, cols, reList, imList);
      break;
    default:
      RaiseError("Unknown dimtype of coefficient function");
    }
  } else {
    // The compound is real or complex by the requested part alone, whatever the operands are.
    f = part == REAL_PART ? CompoundOf<double>(mp, xpr) : CompoundOf<Complex>(mp, xpr);
  }
  // Set for analytic and compound functions alike. An expression without a system leaves the new
  // function's own setting untouched.
  if (xpr.GetCoordinateSystem())
    f->SetCoordinateSystem(xpr.GetCoordinateSystem());
  return f;
}

} // namespace Tessaron
