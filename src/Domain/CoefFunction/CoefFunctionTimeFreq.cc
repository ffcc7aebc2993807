/*
 * Evaluates expressions that do not depend on position and hands out the kept result at any point.
 * A setter refuses unsuitable texts, passes the rest to the parser, stores them with the dimension
 * type and calls UpdateValues, which fills the scalar, vector or tensor member that this type
 * selects. The parser's change callbacks call UpdateValues again later. The getters read the kept
 * member without evaluating, turning vectors and tensors for the point where needed. Complex
 * functions use two parser handles, real part first, and real ones use one.
 */
#include "Domain/CoefFunction/CoefFunctionTimeFreq.hh"

#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/CoefFunction/AnalyticParts.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

[[noreturn]] void RefuseSpatialText(const std::string& text) {
  RaiseError("Expression '" << text << "' depends on spatial coordinates. "
             << "Refusing to create CoefFunctionTimeFreq.");
}

// Requires an exact match, so too many entries are refused as well as too few: a 2 x 3 tensor
// needs 6.
void RefuseSize(UInt numRows, UInt numCols, UInt n) {
  if (n != numRows * numCols)
    RaiseError("Tensor is supposed to have size " << numRows << " x " << numCols << ", but only "
               << n << " entries have been provided!");
}

} // namespace

// All handles exist before the first callback is connected, since UpdateValues evaluates both
// parts of a complex function. The callbacks capture the raw this pointer, so the object must
// disconnect them before it goes away.
template <class T> CoefFunctionTimeFreq<T>::CoefFunctionTimeFreq(MathParser* mp)
    : mp_(mp), parserLife_(mp) {
  dependType_ = TIMEFREQ;
  isComplex_ = COMPLEX;
  for (Part& part : parts_)
    part.handle = mp_->GetNewHandle(true);
  for (Part& part : parts_)
    part.change = mp_->AddChangeCallback([this] { UpdateValues(); }, part.handle);
}

// Disconnecting comes first, so that no change signal calls UpdateValues on an object being
// destroyed.
template <class T> CoefFunctionTimeFreq<T>::~CoefFunctionTimeFreq() {
  // A connection outliving its signal disconnects as a no-op.
  for (Part& part : parts_)
    part.change.disconnect();
  // With the parser gone, mp_ dangles and there is no handle left to give back.
  if (!parserLife_.ParserAlive())
    return;
  for (Part& part : parts_)
    mp_->ReleaseHandle(part.handle);
}

template <class T>
void CoefFunctionTimeFreq<T>::RefuseSpatial(const StdVector<std::string>& exprs) const {
  if (IsSpaceDependent(mp_, exprs))
    RefuseSpatialText(exprs.ToString(0));
}

template <class T> void CoefFunctionTimeFreq<T>::SetScalar(const Texts& exprs) {
  bool spatial = false;
  // The call stands left of the ||, so each part is examined even after an earlier one was found
  // to be spatial.
  for (const std::string& expr : exprs)
    spatial = IsSpaceDependent(mp_, expr) || spatial;
  // The index NUM_PARTS - 1 stays inside the one-entry array of the real form, for which this
  // branch is compiled too. The texts x and 0 are reported as (x, 0).
  if (spatial)
    RefuseSpatialText(COMPLEX ? "(" + exprs[0] + ", " + exprs[NUM_PARTS - 1] + ")" : exprs[0]);
  // The stored texts and the dimension type change only after this call returns, so an exception
  // from it leaves them as they were.
  SetExprsOrRestore(mp_, parts_, [&](UInt p) { return exprs[p]; });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].scalar = exprs[p];
  // Must precede UpdateValues, which picks the handle evaluation and the target member by this
  // type.
  dimType_ = SCALAR;
  UpdateValues();
}

template <class T> void CoefFunctionTimeFreq<T>::SetVector(const Lists& exprs) {
  for (const auto& list : exprs)
    RefuseSpatial(list);
  // Each part's list becomes one comma-separated text, such as t,2*t, so one handle evaluates the
  // whole vector in a single call.
  SetExprsOrRestore(mp_, parts_, [&](UInt p) { return exprs[p].Serialize(','); });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].vector = exprs[p];
  dimType_ = VECTOR;
  UpdateValues();
}

template <class T>
void CoefFunctionTimeFreq<T>::SetTensor(const Lists& exprs, UInt numRows, UInt numCols) {
  for (const auto& list : exprs)
    RefuseSpatial(list);
  // The lists of both parts are checked before the parser is given either, so a wrong imaginary
  // list cannot leave a new real part behind.
  for (const auto& list : exprs)
    RefuseSize(numRows, numCols, list.GetSize());
  SetExprsOrRestore(mp_, parts_, [&](UInt p) { return exprs[p].Serialize(','); });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].tensor = exprs[p];
  dimType_ = TENSOR;
  // The shape has to be stored before UpdateValues, which passes it to the parser to arrange the
  // flat list as a matrix.
  numRows_ = numRows;
  numCols_ = numCols;
  UpdateValues();
}

// Runs from the setters and from the change callbacks. It writes the kept members without a lock,
// so getters must not run at the same time.
template <class T> void CoefFunctionTimeFreq<T>::UpdateValues() {
  switch (dimType_) {
  case TENSOR:
    if constexpr (COMPLEX) {
      // The parser delivers real matrices, so each part is evaluated into this buffer and then
      // written into its half of the complex result.
      Matrix<double> work;
      tensorValue_.Resize(numRows_, numCols_);
      mp_->EvalMatrix(parts_[0].handle, work, numRows_, numCols_);
      tensorValue_.SetPart(REAL_PART, work, false);
      mp_->EvalMatrix(parts_[1].handle, work, numRows_, numCols_);
      tensorValue_.SetPart(IMAG_PART, work, false);
    } else {
      mp_->EvalMatrix(parts_[0].handle, tensorValue_, numRows_, numCols_);
    }
    break;
  case VECTOR:
    if constexpr (COMPLEX) {
      Vector<double> work;
      mp_->EvalVector(parts_[0].handle, work);
      // The length is known only after the real part has been evaluated, and the target must have
      // it before either part is written.
      vectorValue_.Resize(work.GetSize());
      vectorValue_.SetPart(REAL_PART, work, false);
      mp_->EvalVector(parts_[1].handle, work);
      vectorValue_.SetPart(IMAG_PART, work, false);
    } else {
      mp_->EvalVector(parts_[0].handle, vectorValue_);
    }
    break;
  case SCALAR:
    // The choice is made at compile time because the real form has no second part, and a double
    // cannot be built from two numbers. With the texts t and 2*t, t = 3 gives (3, 6).
    if constexpr (COMPLEX)
      scalarValue_ = T(mp_->Eval(parts_[0].handle), mp_->Eval(parts_[1].handle));
    else
      scalarValue_ = mp_->Eval(parts_[0].handle);
    break;
  default:
    // Reached for NO_DIM, when an update arrives before a setter has chosen a dimension type.
    RaiseError("Not handled case");
  }
}

template <class T>
std::shared_ptr<CoefFunction> CoefFunctionTimeFreq<T>::GetComplexPart(ComplexPart part) {
  return TextComplexPart<CoefFunctionTimeFreq<double>>(*this, part, mp_, parts_, numRows_, numCols_);
}

template <class T>
void CoefFunctionTimeFreq<T>::VectorValue(Vector<T>& out, const LocPointMapped& lp) const {
  VectorValue(out, PointForVectorTurn(lp));
}

template <class T>
void CoefFunctionTimeFreq<T>::VectorValue(Vector<T>& out, const Vector<double>& globalPoint) const {
  // Tested first, so a scalar comes out as a vector of length 1 and is not turned, even when a
  // coordinate system is set.
  if (dimType_ == SCALAR)
    out = Vector<T>(1, scalarValue_);
  else if (coordSys_)
    coordSys_->Local2GlobalVector(out, vectorValue_, globalPoint);
  else
    out = vectorValue_;
}

template <class T>
void CoefFunctionTimeFreq<T>::GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) {
  // The macro is given the element type of the output, an expression that fills it from the kept
  // value, and the base-class getter. The kept value has element type T, while the interface has
  // separate virtual getters for Complex and double.
  VRT_FORM_OF_T(Complex, TransformTensor(out, tensorValue_, lp), CoefFunction::GetTensor(out, lp))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetTensor(Matrix<double>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, TransformTensor(out, tensorValue_, lp), CoefFunction::GetTensor(out, lp))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetVector(Vector<Complex>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(Complex, VectorValue(out, lp), CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetVector(Vector<double>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, VectorValue(out, lp), CoefFunction::GetVector(out, lp))
}

template <class T> void CoefFunctionTimeFreq<T>::GetScalar(Complex& out, const LocPointMapped& lp) {
  // The point plays no part. UpdateValues writes scalarValue_ only for the SCALAR type, so before
  // that it is T(), which is zero.
  VRT_FORM_OF_T(Complex, out = scalarValue_, CoefFunction::GetScalar(out, lp))
}

template <class T> void CoefFunctionTimeFreq<T>::GetScalar(double& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, out = scalarValue_, CoefFunction::GetScalar(out, lp))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetTensorSize(UInt& numRows, UInt& numCols) const {
  // Read from the evaluated matrix, so the size is meaningful only once UpdateValues has run for a
  // tensor.
  numRows = tensorValue_.GetNumRows();
  numCols = tensorValue_.GetNumCols();
}

// V has to equal T where this is instantiated, because VectorValue fills only a Vector<T>. The
// vector is handled point by point since the axes of a coordinate system may differ from place to
// place.
template <class T>
template <class V>
void CoefFunctionTimeFreq<T>::VectorValues(const Points& points, StdVector<Vector<V>>& values) {
  values.Resize(points.GetSize());
  for (UInt i = 0; i < points.GetSize(); ++i)
    VectorValue(values[i], points[i]);
}

template <class T>
template <class V>
void CoefFunctionTimeFreq<T>::TensorValues(const Points& points, StdVector<Matrix<V>>& values) {
  values.Resize(points.GetSize());
  for (UInt i = 0; i < points.GetSize(); ++i)
    TransformTensor(values[i], tensorValue_, points[i]);
}

template <class T>
void CoefFunctionTimeFreq<T>::GetVectorValuesAtCoords(const Points& points,
                                                      StdVector<Vector<Complex>>& values,
                                                      Grid* grid, const EntityLists& lists,
                                                      bool updatedGeo) {
  // The grid, the entity lists and the geometry flag serve only the base-class version; the kept
  // value needs no mesh search.
  VRT_FORM_OF_T(Complex, VectorValues(points, values),
                CoefFunction::GetVectorValuesAtCoords(points, values, grid, lists, updatedGeo))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetVectorValuesAtCoords(const Points& points,
                                                      StdVector<Vector<double>>& values, Grid* grid,
                                                      const EntityLists& lists, bool updatedGeo) {
  VRT_FORM_OF_T(double, VectorValues(points, values),
                CoefFunction::GetVectorValuesAtCoords(points, values, grid, lists, updatedGeo))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetTensorValuesAtCoords(const Points& points,
                                                      StdVector<Matrix<Complex>>& values,
                                                      Grid* grid) {
  VRT_FORM_OF_T(Complex, TensorValues(points, values),
                CoefFunction::GetTensorValuesAtCoords(points, values, grid))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetTensorValuesAtCoords(const Points& points,
                                                      StdVector<Matrix<double>>& values,
                                                      Grid* grid) {
  VRT_FORM_OF_T(double, TensorValues(points, values),
                CoefFunction::GetTensorValuesAtCoords(points, values, grid))
}

template <class T>
void CoefFunctionTimeFreq<T>::GetScalarValuesAtCoords(const Points& points, StdVector<T>& values) {
  values.Resize(points.GetSize());
  for (UInt i = 0; i < points.GetSize(); ++i)
    values[i] = scalarValue_;
}

template <class T> std::string CoefFunctionTimeFreq<T>::ToString() const {
  const Part& re = parts_[0];
  // For a real function this is the same part as re, so the reference stays valid though its text
  // is not used.
  const Part& im = parts_[NUM_PARTS - 1];
  switch (dimType_) {
  case NO_DIM:
    return std::string();
  case SCALAR:
    return COMPLEX ? "(" + re.scalar + ", " + im.scalar + " )" : re.scalar;
  case VECTOR:
  case TENSOR: {
    const bool vec = dimType_ == VECTOR;
    if (COMPLEX)
      return "Real-Part: " + (vec ? re.vector : re.tensor).ToString(0) + "\n" +
             "Imag-Part: " + (vec ? im.vector : im.tensor).ToString(0);
    if (!vec)
      RaiseWarning("Not clean implemented");
    return (vec ? re.vector : re.tensor).ToString(0);
  }
  }
  // Reached only for a dimension type without a case above, since each listed case returns.
  RaiseError("Missing case");
}

template <class T>
void CoefFunctionTimeFreq<T>::GetStrScalar(std::string& real, std::string& imag) {
  StrScalarOf(parts_, real, imag);
}

template <class T>
void CoefFunctionTimeFreq<T>::GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) {
  // The member pointer selects which stored list is returned, so one helper serves both vectors
  // and tensors.
  StrListOf(parts_, &Part::vector, real, imag);
}

template <class T>
void CoefFunctionTimeFreq<T>::GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                         StdVector<std::string>& imag) {
  // The shape given to SetTensor, which is 0 x 0 until then.
  numRows = numRows_;
  numCols = numCols_;
  StrListOf(parts_, &Part::tensor, real, imag);
}

// The bodies are in this source file, so these two lines provide the only forms that link: one
// parser handle for double, two for complex.
template class CoefFunctionTimeFreq<double>;
template class CoefFunctionTimeFreq<std::complex<double>>;

} // namespace Tessaron
