/*
 * Answers a query for a value with one stored scalar, vector or tensor, and renders that value as
 * text. The evaluators come in real and complex pairs: the one whose type matches T reads the
 * stored field, and the other hands the call to the CoefFunction base. Vectors pass through
 * VectorAt, which turns them into the global frame when coordSys_ is set. Part extraction, zero
 * test, text form and derivative choose the field by dimType_, so the field and dimType_ have to
 * be set together before those calls mean anything.
 */
#include "Domain/CoefFunction/CoefFunctionConst.hh"

#include <cfloat>
#include <cmath>
#include <sstream>

#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/CoefFunction/AnalyticParts.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

// Strictly below the smallest positive normal double, about 2.2e-308: 0.0, -0.0 and subnormals
// such as 1e-310 pass, DBL_MIN itself does not. A NaN compares false and so never counts as zero.
bool BelowNormal(double v) { return std::abs(v) < DBL_MIN; }
// std::abs of a complex number scales its parts, so it does not overflow.
bool BelowNormal(const std::complex<double>& v) { return std::abs(v) < DBL_MIN; }

template <class T> bool AllBelowNormal(const T* data, UInt n) {
  // The loop would not run for n = 0, and without this test an empty array would be reported as
  // zero.
  if (n == 0)
    return false;
  for (UInt i = 0; i < n; ++i)
    if (!BelowNormal(data[i]))
      return false;
  return true;
}

//! Real and imaginary texts of n values.
template <class T>
void Texts(const T* values, UInt n, StdVector<std::string>& real, StdVector<std::string>& imag) {
  if constexpr (std::is_same_v<T, double>) {
    RealNumberTexts(values, n, real, imag);
  } else {
    // Both lists get n entries, so index i names the same value in each: 3-2i puts the text of 3
    // in real[i] and the text of -2 in imag[i].
    real.Resize(n);
    imag.Resize(n);
    for (UInt i = 0; i < n; ++i) {
      real[i] = NumberText(values[i].real());
      imag[i] = NumberText(values[i].imag());
    }
  }
}

} // namespace

// The dimension type is left to the creator, who must set it along with the value field.
template <class T> CoefFunctionConst<T>::CoefFunctionConst() {
  isConstant_ = true;
  isComplex_ = COMPLEX;
  dependType_ = CONSTANT;
}

template <class T> CoefFunctionConst<T>::~CoefFunctionConst() = default;

template <class T>
std::shared_ptr<CoefFunction> CoefFunctionConst<T>::GetComplexPart(ComplexPart part) {
  // The complex branch must be discarded at compile time for a real T, since a double has no
  // real() or imag().
  if constexpr (!COMPLEX) {
    return RealPartOfReal(*this, part);
  } else {
    // shared_from_this needs an object already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr. The this-> is required because that base class depends on T.
    if (part == COMPLEX_PART)
      return this->shared_from_this();
    if (part != REAL_PART && part != IMAG_PART)
      return nullptr;
    // Checked before the new constant is made, so the last else below can only mean TENSOR. A
    // constant still at NO_DIM raises the error here.
    if (dimType_ != SCALAR && dimType_ != VECTOR && dimType_ != TENSOR)
      RaiseError("Unknown dimType");
    auto result = std::make_shared<CoefFunctionConst<double>>();
    result->SetDimType(dimType_);
    // Only the field that dimType_ selects is filled: a scalar 3-2i asked for IMAG_PART gives a
    // real constant with scalarValue -2.
    if (dimType_ == SCALAR)
      result->scalarValue = part == REAL_PART ? scalarValue.real() : scalarValue.imag();
    else if (dimType_ == VECTOR)
      result->vectorValue = vectorValue.GetPart(part);
    else
      result->tensorValue = tensorValue.GetPart(part);
    return result;
  }
}

template <class T>
void CoefFunctionConst<T>::GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) {
  // The stored tensor exists only in type T, so a real constant asked for a complex tensor ends in
  // the base class.
  if constexpr (COMPLEX)
    TransformTensor(out, tensorValue, lp);
  else
    CoefFunction::GetTensor(out, lp);
}

template <class T>
void CoefFunctionConst<T>::GetTensor(Matrix<double>& out, const LocPointMapped& lp) {
  if constexpr (!COMPLEX)
    TransformTensor(out, tensorValue, lp);
  else
    CoefFunction::GetTensor(out, lp);
}

template <class T>
void CoefFunctionConst<T>::VectorAt(Vector<T>& out, const LocPointMapped& lp) const {
  VectorAt(out, PointForVectorTurn(lp));
}

// A scalar constant answers with a vector of size 1 and ignores the coordinate system. Otherwise
// vectorValue holds components in the frame of coordSys_, so the global result can change with
// globalPoint although the stored value is constant: a purely radial vector in a cylindrical
// system points another way at another angle.
template <class T>
void CoefFunctionConst<T>::VectorAt(Vector<T>& out, const Vector<double>& globalPoint) const {
  if (dimType_ == SCALAR) {
    out.Resize(1);
    out[0] = scalarValue;
  } else if (coordSys_) {
    coordSys_->Local2GlobalVector(out, vectorValue, globalPoint);
  } else {
    out = vectorValue;
  }
}

template <class T>
void CoefFunctionConst<T>::GetVector(Vector<Complex>& out, const LocPointMapped& lp) {
  if constexpr (COMPLEX)
    VectorAt(out, lp);
  else
    CoefFunction::GetVector(out, lp);
}

template <class T>
void CoefFunctionConst<T>::GetVector(Vector<double>& out, const LocPointMapped& lp) {
  if constexpr (!COMPLEX)
    VectorAt(out, lp);
  else
    CoefFunction::GetVector(out, lp);
}

// dimType_ is not consulted: a vector or tensor constant returns scalarValue too, which is T()
// unless someone wrote it.
template <class T> void CoefFunctionConst<T>::GetScalar(Complex& out, const LocPointMapped& lp) {
  if constexpr (COMPLEX)
    out = scalarValue;
  else
    CoefFunction::GetScalar(out, lp);
}

template <class T> void CoefFunctionConst<T>::GetScalar(double& out, const LocPointMapped& lp) {
  if constexpr (!COMPLEX)
    out = scalarValue;
  else
    CoefFunction::GetScalar(out, lp);
}

template <class T> void CoefFunctionConst<T>::GetTensorSize(UInt& numRows, UInt& numCols) const {
  numRows = tensorValue.GetNumRows();
  numCols = tensorValue.GetNumCols();
}

// Null passes the test and removes a system set earlier. The raw pointer is kept without
// ownership, so the system has to outlive its use here.
template <class T> void CoefFunctionConst<T>::SetCoordinateSystem(CoordSystem* cs) {
  if (cs && cs->GetName() == "default")
    return;
  coordSys_ = cs;
}

template <class T> bool CoefFunctionConst<T>::IsZero() const {
  switch (dimType_) {
  case NO_DIM:
    return true;
  case SCALAR:
    return BelowNormal(scalarValue);
  case VECTOR:
    return AllBelowNormal(vectorValue.GetPointer(), vectorValue.GetSize());
  case TENSOR:
    return AllBelowNormal(tensorValue.GetPointer(),
                          tensorValue.GetNumRows() * tensorValue.GetNumCols());
  }
  return false;
}

template <class T> std::string CoefFunctionConst<T>::ToString() const {
  switch (dimType_) {
  case NO_DIM:
    return std::string();
  case SCALAR:
    // The stream writes a complex number as (re,im), so 3-2i becomes (3,-2), with the stream's
    // default of six significant digits.
    if constexpr (COMPLEX) {
      std::ostringstream out;
      out << scalarValue;
      return out.str();
    } else {
      return NumberText(scalarValue);
    }
  case VECTOR:
    return vectorValue.ToString(2, "", -1);
  case TENSOR:
    return tensorValue.ToString(2, "", -1);
  }
  RaiseError("Missing case");
}

// The stored value is overwritten whatever op is, so it cannot be recovered afterwards; dimType_
// stays as it was.
template <class T> void CoefFunctionConst<T>::SetDerivativeOperation(int op) {
  derivOp_ = op;
  if (dimType_ == SCALAR)
    scalarValue = T();
  else if (dimType_ == VECTOR)
    vectorValue.Init(T());
  else if (dimType_ == TENSOR)
    tensorValue.Init(T());
}

// As a member template, the body is compiled only for the V it is called with, which in the
// callers below equals T.
template <class T>
template <class V>
void CoefFunctionConst<T>::ScalarValues(const Points& points, StdVector<V>& values) {
  values.Resize(points.GetSize());
  for (UInt i = 0; i < points.GetSize(); ++i)
    values[i] = scalarValue;
}

template <class T>
template <class V>
void CoefFunctionConst<T>::VectorValues(const Points& points, StdVector<Vector<V>>& values) {
  values.Resize(points.GetSize());
  // Each point is turned on its own, since with a coordinate system the results may differ from
  // point to point.
  for (UInt i = 0; i < points.GetSize(); ++i)
    VectorAt(values[i], points[i]);
}

template <class T>
template <class V>
void CoefFunctionConst<T>::TensorValues(const Points& points, StdVector<Matrix<V>>& values) {
  values.Resize(points.GetSize());
  for (UInt i = 0; i < points.GetSize(); ++i)
    values[i] = tensorValue;
}

template <class T>
void CoefFunctionConst<T>::GetVectorValuesAtCoords(const Points& points,
                                                   StdVector<Vector<Complex>>& values, Grid* grid,
                                                   const EntityLists& lists, bool updatedGeo) {
  // The grid, the lists and updatedGeo matter only on the base-class path.
  if constexpr (COMPLEX)
    VectorValues(points, values);
  else
    CoefFunction::GetVectorValuesAtCoords(points, values, grid, lists, updatedGeo);
}

template <class T>
void CoefFunctionConst<T>::GetVectorValuesAtCoords(const Points& points,
                                                   StdVector<Vector<double>>& values, Grid* grid,
                                                   const EntityLists& lists, bool updatedGeo) {
  if constexpr (!COMPLEX)
    VectorValues(points, values);
  else
    CoefFunction::GetVectorValuesAtCoords(points, values, grid, lists, updatedGeo);
}

template <class T>
void CoefFunctionConst<T>::GetScalarValuesAtCoords(const Points& points, StdVector<Complex>& values,
                                                   Grid* grid, const EntityLists& lists) {
  if constexpr (COMPLEX)
    ScalarValues(points, values);
  else
    CoefFunction::GetScalarValuesAtCoords(points, values, grid, lists);
}

template <class T>
void CoefFunctionConst<T>::GetScalarValuesAtCoords(const Points& points, StdVector<double>& values,
                                                   Grid* grid, const EntityLists& lists) {
  if constexpr (!COMPLEX)
    ScalarValues(points, values);
  else
    CoefFunction::GetScalarValuesAtCoords(points, values, grid, lists);
}

template <class T>
void CoefFunctionConst<T>::GetTensorValuesAtCoords(const Points& points,
                                                   StdVector<Matrix<Complex>>& values, Grid* grid) {
  if constexpr (COMPLEX)
    TensorValues(points, values);
  else
    CoefFunction::GetTensorValuesAtCoords(points, values, grid);
}

template <class T>
void CoefFunctionConst<T>::GetTensorValuesAtCoords(const Points& points,
                                                   StdVector<Matrix<double>>& values, Grid* grid) {
  if constexpr (!COMPLEX)
    TensorValues(points, values);
  else
    CoefFunction::GetTensorValuesAtCoords(points, values, grid);
}

template <class T> void CoefFunctionConst<T>::GetStrScalar(std::string& real, std::string& imag) {
  StdVector<std::string> re, im;
  Texts(&scalarValue, 1, re, im);
  // Reading im[0] relies on Texts filling the imaginary list for a real T as well.
  real = re[0];
  imag = im[0];
}

template <class T>
void CoefFunctionConst<T>::GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) {
  Texts(vectorValue.GetPointer(), vectorValue.GetSize(), real, imag);
}

template <class T>
void CoefFunctionConst<T>::GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                                        StdVector<std::string>& imag) {
  // The sizes have to be read first, because their product is the number of entries converted: 2 x
  // 3 gives 6.
  GetTensorSize(numRows, numCols);
  Texts(tensorValue.GetPointer(), numRows * numCols, real, imag);
}

// The member bodies live in this source file, so only these two instantiations can be linked
// against.
template class CoefFunctionConst<double>;
template class CoefFunctionConst<std::complex<double>>;

} // namespace Tessaron
