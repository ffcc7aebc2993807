#include "Domain/CoefFunction/CoefFunctionExpression.hh"

#include <sstream>

#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/CoefFunction/AnalyticParts.hh"
#include "General/Exception.hh"

namespace Tessaron {

template <class T>
CoefFunctionExpression<T>::CoefFunctionExpression(MathParser* mp)
    : mp_(mp), varSys_(CoordVariableSystem()) {
  dependType_ = GENERAL;
  isComplex_ = COMPLEX;
  for (Part& part : parts_)
    part.handle = mp_->GetNewHandle(true);
  varSysIsDefault_ = varSys_->GetName() == "default";
  numCoords_ = std::min<UInt>(3, varSys_->GetDim());
  for (UInt i = 0; i < numCoords_; ++i)
    coordNames_[i] = varSys_->GetDofName(i + 1);
  BindCoordinates();
}

template <class T> CoefFunctionExpression<T>::~CoefFunctionExpression() {
  for (Part& part : parts_)
    mp_->ReleaseHandle(part.handle);
}

template <class T> void CoefFunctionExpression<T>::SetDependency(bool timeFreq) {
  dependType_ = timeFreq ? GENERAL : SPACE;
}

template <class T> void CoefFunctionExpression<T>::SetScalar(const Texts& exprs) {
  // The dependence test parses every text before a handle changes.
  bool timeFreq = false;
  for (UInt p = 0; p < NUM_PARTS; ++p)
    timeFreq = IsTimeFreqDependent(mp_, exprs[p]) || timeFreq;
  SetExprsOrRestore(mp_, parts_, [&](UInt p) { return exprs[p]; });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].scalar = exprs[p];
  dimType_ = SCALAR;
  SetDependency(timeFreq);
}

template <class T> void CoefFunctionExpression<T>::SetVector(const Lists& exprs) {
  bool timeFreq = false;
  for (UInt p = 0; p < NUM_PARTS; ++p)
    timeFreq = IsTimeFreqDependent(mp_, exprs[p]) || timeFreq;
  SetExprsOrRestore(mp_, parts_, [&](UInt p) { return exprs[p].Serialize(','); });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].vector = exprs[p];
  dimType_ = VECTOR;
  SetDependency(timeFreq);
}

template <class T>
void CoefFunctionExpression<T>::SetTensor(const Lists& exprs, UInt numRows, UInt numCols) {
  for (UInt p = 0; p < NUM_PARTS; ++p)
    if (exprs[p].GetSize() != numRows * numCols)
      RaiseError("Tensor is supposed to have size " << numRows << " x " << numCols
                 << ", but only " << exprs[p].GetSize() << " entries have been provided!");
  bool timeFreq = false;
  for (UInt p = 0; p < NUM_PARTS; ++p)
    timeFreq = IsTimeFreqDependent(mp_, exprs[p]) || timeFreq;
  SetExprsOrRestore(mp_, parts_, [&](UInt p) { return exprs[p].Serialize(','); });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].tensor = exprs[p];
  dimType_ = TENSOR;
  numRows_ = numRows;
  numCols_ = numCols;
  SetDependency(timeFreq);
}

template <class T>
std::shared_ptr<CoefFunction> CoefFunctionExpression<T>::GetComplexPart(ComplexPart part) {
  return TextComplexPart<CoefFunctionExpression<double>>(*this, part, mp_, parts_, numRows_, numCols_);
}

// ---- evaluation -------------------------------------------------------------

// Evaluations write the coordinates straight into the storage the parsers
// read; only another system than the variable system goes through the
// parser's registration of each coordinate.
template <class T>
void CoefFunctionExpression<T>::SetPoint(const CoordSystem& cs, const Vector<double>& point) {
  if (&cs != varSys_) {
    for (Part& part : parts_)
      mp_->SetCoordinates(part.handle, cs, point);
    return;
  }
  BindCoordinates();
  WritePoint(point);
}

template <class T> void CoefFunctionExpression<T>::BindCoordinates() {
  for (Part& part : parts_) {
    const auto& bound = mp_->GetParser(part.handle).GetVar();
    for (UInt i = 0; i < numCoords_; ++i) {
      auto it = bound.find(coordNames_[i]);
      if (it == bound.end() || it->second != &part.coords[i])
        mp_->RegisterExternalVariable(part.handle, coordNames_[i], &part.coords[i]);
    }
  }
}

template <class T> void CoefFunctionExpression<T>::WritePoint(const Vector<double>& point) {
  Vector<double> local;
  const Vector<double>* p = &point;
  if (!varSysIsDefault_) {
    varSys_->Global2LocalCoord(local, point);
    p = &local;
  }
  const UInt n = std::min(numCoords_, p->GetSize());
  for (Part& part : parts_)
    for (UInt i = 0; i < n; ++i)
      part.coords[i] = (*p)[i];
}

template <class T> T CoefFunctionExpression<T>::EvalScalar(bool withDerivative) {
  double values[NUM_PARTS];
  for (UInt p = 0; p < NUM_PARTS; ++p) {
    if (withDerivative && derivOp_ == VECTOR_DIVERGENCE)
      mp_->EvalDivergence(parts_[p].handle, values[p]);
    else
      values[p] = mp_->Eval(parts_[p].handle);
  }
  if constexpr (COMPLEX)
    return T(values[0], values[1]);
  else
    return values[0];
}

template <class T> void CoefFunctionExpression<T>::EvalVector(Vector<T>& out) {
  if constexpr (COMPLEX) {
    Vector<double> re, im;
    mp_->EvalVector(parts_[0].handle, re);
    mp_->EvalVector(parts_[1].handle, im);
    out.Resize(re.GetSize());
    out.SetPart(REAL_PART, re, true);
    out.SetPart(IMAG_PART, im, false);
  } else {
    mp_->EvalVector(parts_[0].handle, out);
  }
}

template <class T> void CoefFunctionExpression<T>::EvalTensor(Matrix<T>& out) {
  if constexpr (COMPLEX) {
    Matrix<double> re, im;
    mp_->EvalMatrix(parts_[0].handle, re, numRows_, numCols_);
    mp_->EvalMatrix(parts_[1].handle, im, numRows_, numCols_);
    out.Resize(numRows_, numCols_);
    out.SetPart(REAL_PART, re, true);
    out.SetPart(IMAG_PART, im, false);
  } else {
    mp_->EvalMatrix(parts_[0].handle, out, numRows_, numCols_);
  }
}

template <class T>
void CoefFunctionExpression<T>::GetScalar(Complex& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(Complex, Vector<double> p; SetPoint(*varSys_, lp.GetGlobalCoord(p));
                out = EvalScalar(true), CoefFunction::GetScalar(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::GetScalar(double& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, Vector<double> p; SetPoint(*varSys_, lp.GetGlobalCoord(p));
                out = EvalScalar(true), CoefFunction::GetScalar(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::VectorAtPoint(Vector<T>& out, bool withDerivative) {
  if (dimType_ == SCALAR) {
    out.Resize(1);
    out[0] = EvalScalar(withDerivative);
    return;
  }
  EvalVector(out);
  if (coordSys_) {
    const Vector<T> local = out;
    coordSys_->Local2GlobalVector(out, local);
  }
}

template <class T>
void CoefFunctionExpression<T>::GetVector(Vector<Complex>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(Complex, Vector<double> p; SetPoint(*varSys_, lp.GetGlobalCoord(p));
                VectorAtPoint(out, true),
                CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::GetVector(Vector<double>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, Vector<double> p; SetPoint(*varSys_, lp.GetGlobalCoord(p));
                VectorAtPoint(out, true),
                CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(Complex, Vector<double> p; SetPoint(*varSys_, lp.GetGlobalCoord(p));
                Matrix<T> m; EvalTensor(m); TransformTensor(out, m, lp),
                CoefFunction::GetTensor(out, lp))
}

// Only the real tensor names and measures its variables in the function's
// own coordinate system.
template <class T>
void CoefFunctionExpression<T>::GetTensor(Matrix<double>& out, const LocPointMapped& lp) {
  if constexpr (std::is_same_v<double, T>) {
    if (derivOp_ == VECTOR_DIVERGENCE)
      RaiseError("CoefFunctionExpression<Double>::GetTensor VECTOR_DIVERGENCE is not valid for "
                 "GetTensor");
    Vector<double> p;
    SetPoint(coordSys_ ? *coordSys_ : *varSys_, lp.GetGlobalCoord(p));
    Matrix<T> m;
    EvalTensor(m);
    TransformTensor(out, m, lp);
  } else {
    CoefFunction::GetTensor(out, lp);
  }
}

template <class T>
void CoefFunctionExpression<T>::GetTensorSize(UInt& numRows, UInt& numCols) const {
  numRows = numRows_;
  numCols = numCols_;
}

// ---- values at global points ------------------------------------------------

template <class T>
void CoefFunctionExpression<T>::ScalarAt(const Points& points, StdVector<T>& values) {
  values.Resize(points.GetSize());
  BindCoordinates();
  for (UInt i = 0; i < points.GetSize(); ++i) {
    WritePoint(points[i]);
    values[i] = EvalScalar(false);
  }
}

template <class T>
void CoefFunctionExpression<T>::VectorAt(const Points& points, StdVector<Vector<T>>& values) {
  values.Resize(points.GetSize());
  BindCoordinates();
  for (UInt i = 0; i < points.GetSize(); ++i) {
    WritePoint(points[i]);
    VectorAtPoint(values[i], false);
  }
}

template <class T>
void CoefFunctionExpression<T>::TensorAt(const Points& points, StdVector<Matrix<T>>& values) {
  values.Resize(points.GetSize());
  Matrix<T> m;
  BindCoordinates();
  for (UInt i = 0; i < points.GetSize(); ++i) {
    WritePoint(points[i]);
    EvalTensor(m);
    TransformTensor(values[i], m, points[i]);
  }
}

template <class T>
void CoefFunctionExpression<T>::GetVectorValuesAtCoords(const Points& points,
                                                        StdVector<Vector<Complex>>& values,
                                                        Grid* grid, const EntityLists& lists,
                                                        bool updatedGeo) {
  VRT_FORM_OF_T(Complex, VectorAt(points, values),
                CoefFunction::GetVectorValuesAtCoords(points, values, grid, lists, updatedGeo))
}

template <class T>
void CoefFunctionExpression<T>::GetVectorValuesAtCoords(const Points& points,
                                                        StdVector<Vector<double>>& values,
                                                        Grid* grid, const EntityLists& lists,
                                                        bool updatedGeo) {
  VRT_FORM_OF_T(double, VectorAt(points, values),
                CoefFunction::GetVectorValuesAtCoords(points, values, grid, lists, updatedGeo))
}

template <class T>
void CoefFunctionExpression<T>::GetScalarValuesAtCoords(const Points& points,
                                                        StdVector<Complex>& values, Grid* grid,
                                                        const EntityLists& lists) {
  VRT_FORM_OF_T(Complex, ScalarAt(points, values),
                CoefFunction::GetScalarValuesAtCoords(points, values, grid, lists))
}

template <class T>
void CoefFunctionExpression<T>::GetScalarValuesAtCoords(const Points& points,
                                                        StdVector<double>& values, Grid* grid,
                                                        const EntityLists& lists) {
  VRT_FORM_OF_T(double, ScalarAt(points, values),
                CoefFunction::GetScalarValuesAtCoords(points, values, grid, lists))
}

template <class T>
void CoefFunctionExpression<T>::GetScalarValuesAtCoords(const Points& points,
                                                        StdVector<Complex>& values, Grid* grid,
                                                        const EntityLists& lists, bool) {
  GetScalarValuesAtCoords(points, values, grid, lists);
}

template <class T>
void CoefFunctionExpression<T>::GetTensorValuesAtCoords(const Points& points,
                                                        StdVector<Matrix<Complex>>& values,
                                                        Grid* grid) {
  VRT_FORM_OF_T(Complex, TensorAt(points, values),
                CoefFunction::GetTensorValuesAtCoords(points, values, grid))
}

template <class T>
void CoefFunctionExpression<T>::GetTensorValuesAtCoords(const Points& points,
                                                        StdVector<Matrix<double>>& values,
                                                        Grid* grid) {
  VRT_FORM_OF_T(double, TensorAt(points, values),
                CoefFunction::GetTensorValuesAtCoords(points, values, grid))
}

// ---- text -------------------------------------------------------------------

template <class T> std::string CoefFunctionExpression<T>::ToString() const {
  std::ostringstream out;
  switch (dimType_) {
  case NO_DIM:
    return std::string();
  case SCALAR:
    if (COMPLEX)
      out << "(" << parts_[0].scalar << ", " << parts_[NUM_PARTS - 1].scalar << " )";
    else
      out << parts_[0].scalar;
    break;
  case VECTOR:
    if (COMPLEX)
      out << "Real-Part: " << parts_[0].vector.ToString(0, " ") << "\n"
          << "Imag-Part: " << parts_[NUM_PARTS - 1].vector.ToString(0, " ");
    else
      out << parts_[0].vector.ToString(2);
    break;
  case TENSOR:
    out << numRows_ << "x" << numCols_ << " tensor:\n";
    for (UInt r = 0; r < numRows_; ++r) {
      for (UInt c = 0; c < numCols_; ++c) {
        out << parts_[0].tensor[r * numCols_ + c];
        if (COMPLEX)
          out << "+1j*" << parts_[NUM_PARTS - 1].tensor[r * numCols_ + c];
        out << " ";
      }
      out << "\n";
    }
    break;
  default:
    RaiseError("Missing case");
  }
  return out.str();
}

template <class T>
void CoefFunctionExpression<T>::GetStrScalar(std::string& real, std::string& imag) {
  StrScalarOf(parts_, real, imag);
}

template <class T>
void CoefFunctionExpression<T>::GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) {
  StrListOf(parts_, &Part::vector, real, imag);
}

template <class T>
void CoefFunctionExpression<T>::GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                         StdVector<std::string>& imag) {
  numRows = numRows_;
  numCols = numCols_;
  StrListOf(parts_, &Part::tensor, real, imag);
}

template class CoefFunctionExpression<double>;
template class CoefFunctionExpression<std::complex<double>>;

} // namespace Tessaron
