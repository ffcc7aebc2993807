/*
 * Holds the helpers that the function factories and compounds build on. The dependence tests parse
 * a string and ask the parser whether it uses x, y, z or t, f; the naming methods derive the
 * parser variable names for a function's real and imaginary entries; TransformTensor rotates a
 * tensor out of the function's coordinate system.
 */
#include <boost/lexical_cast.hpp>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

namespace {

//! Whether expr uses one of the names, parsed on a handle of its own.
bool UsesAny(MathParser* mp, const std::string& expr, std::initializer_list<const char*> names) {
  // The expression is set on a temporary handle, so no handle of the caller has its expression
  // replaced. It is given back on both ways out, and a parser error still reaches the caller.
  const MathParser::Handle h = mp->GetNewHandle(true);
  bool used = false;
  try {
    mp->SetExpr(h, expr);
    for (const char* name : names)
      if ((used = mp->IsVariableUsed(h, name)))
        break;
  } catch (...) {
    mp->ReleaseHandle(h);
    throw;
  }
  mp->ReleaseHandle(h);
  return used;
}

//! Every entry is parsed (no early stop); true when any uses a name.
bool AnyUsesAny(MathParser* mp, const StdVector<std::string>& exprs,
                std::initializer_list<const char*> names) {
  // An empty list gives false and so counts as independent.
  bool used = false;
  for (const std::string& expr : exprs)
    used = UsesAny(mp, expr, names) || used;
  return used;
}

std::string Num(UInt i) { return boost::lexical_cast<std::string>(i); }

//! in rotated out of cs into out: a copy without cs or for "default".
//! At a mapped point the system's rotation there; at a global point its
//! 3 × 3 form (the systems here give it independent of the point).
template <class T, class POINT>
void Transform(const CoordSystem* cs, Matrix<T>& out, const Matrix<T>& in, const POINT& point) {
  // The null test must come first, since the name is read through the pointer.
  if (!cs || cs->GetName() == "default") {
    out = in;
    return;
  }
  Matrix<double> rot;
  if constexpr (std::is_same_v<POINT, LocPointMapped>)
    cs->GetGlobRotationMatrix(rot, point);
  else
    cs->GetFullGlobRotationMatrix(rot);
  in.Rotate(rot, out);
}

} // namespace

bool CoefFunction::IsSpaceDependent(MathParser* mp, const std::string& expr) {
  return UsesAny(mp, expr, {"x", "y", "z"});
}

bool CoefFunction::IsSpaceDependent(MathParser* mp, const StdVector<std::string>& exprs) {
  return AnyUsesAny(mp, exprs, {"x", "y", "z"});
}

bool CoefFunction::IsTimeFreqDependent(MathParser* mp, const std::string& expr) {
  return UsesAny(mp, expr, {"t", "f"});
}

bool CoefFunction::IsTimeFreqDependent(MathParser* mp, const StdVector<std::string>& exprs) {
  return AnyUsesAny(mp, exprs, {"t", "f"});
}

// Both names are always produced, because the function is not consulted: "u" gives "u_R" and "u_I"
// even for a real function.
void CoefFunction::GetScalarVarNames(std::string& real, std::string& imag, const std::string& name,
                                     std::shared_ptr<CoefFunction>) {
  real = name + "_R";
  imag = name + "_I";
}

// A vector "u" of size 2 gives "u_0_R" and "u_1_R". For a real function the method returns before
// touching imag, which then keeps whatever the caller had in it.
void CoefFunction::GetVectorVarNames(StdVector<std::string>& real, StdVector<std::string>& imag,
                                     const std::string& name, std::shared_ptr<CoefFunction> coef) {
  const UInt n = coef->GetVecSize();
  real.Resize(n);
  for (UInt i = 0; i < n; ++i)
    real[i] = name + "_" + Num(i) + "_R";
  if (!coef->IsComplex())
    return;
  imag.Resize(n);
  for (UInt i = 0; i < n; ++i)
    imag[i] = name + "_" + Num(i) + "_I";
}

// Names are stored row by row. For a 2 x 3 tensor "c", the entry in row 1, column 2 lands at index
// 1 * 3 + 2 = 5 and is called "c_12_R". As with vectors, imag is left alone for a real function.
void CoefFunction::GetTensorVarNames(StdVector<std::string>& real, StdVector<std::string>& imag,
                                     const std::string& name, std::shared_ptr<CoefFunction> coef) {
  UInt rows = 0, cols = 0;
  coef->GetTensorSize(rows, cols);
  auto fill = [&](StdVector<std::string>& names, const char* suffix) {
    names.Resize(rows * cols);
    for (UInt r = 0; r < rows; ++r)
      for (UInt c = 0; c < cols; ++c)
        names[r * cols + c] = name + "_" + Num(r) + Num(c) + suffix;
  };
  fill(real, "_R");
  if (coef->IsComplex())
    fill(imag, "_I");
}

void CoefFunction::TransformTensor(Matrix<double>& out, const Matrix<double>& in,
                                   const LocPointMapped& lp) const {
  Transform(coordSys_, out, in, lp);
}

void CoefFunction::TransformTensor(Matrix<Complex>& out, const Matrix<Complex>& in,
                                   const LocPointMapped& lp) const {
  Transform(coordSys_, out, in, lp);
}

// For callers that have only global coordinates and no mapped element point. The point selects the
// overload of the rotation; its values are not read.
void CoefFunction::TransformTensor(Matrix<double>& out, const Matrix<double>& in,
                                   const Vector<double>& point) const {
  Transform(coordSys_, out, in, point);
}

void CoefFunction::TransformTensor(Matrix<Complex>& out, const Matrix<Complex>& in,
                                   const Vector<double>& point) const {
  Transform(coordSys_, out, in, point);
}

} // namespace Tessaron
