/*
 * Evaluates parser expressions in the coordinates of a point, with one text or list of texts for
 * the real part and, for a complex T, one for the imaginary part. Each slot holds a parser handle
 * per part and the coordinate storage its variables point to; an evaluation takes the calling
 * thread's slot, binds and writes the point, then runs the parser. A setter has to come first: it
 * hands the texts to the handles of every slot and keeps them in parts_ for text output and part
 * extraction. Because it touches other threads' slots, no evaluation may run during it.
 */
#include "Domain/CoefFunction/CoefFunctionExpression.hh"

#include <sstream>

#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/CoefFunction/AnalyticParts.hh"
#include "General/Exception.hh"

namespace Tessaron {

// The handles must exist, and the coordinate names and their count must be known, before
// BindCoordinates can tie the names to a slot's storage. The parser then holds raw addresses into
// the slots, so the slots must not move afterwards.
template <class T>
CoefFunctionExpression<T>::CoefFunctionExpression(MathParser* mp)
    : slots_(NumEvaluationSlots()), mp_(mp), parserLife_(mp), varSys_(CoordVariableSystem()) {
  dependType_ = GENERAL;
  isComplex_ = COMPLEX;
  for (Slot& slot : slots_.GetSlots())
    for (MathParser::Handle& h : slot.handles)
      h = mp_->GetNewHandle(true);
  varSysIsDefault_ = varSys_->GetName() == "default";
  // At most three coordinates are bound; a two-dimensional system binds two. GetDofName counts
  // from 1, hence the i + 1 below.
  numCoords_ = std::min<UInt>(3, varSys_->GetDim());
  for (UInt i = 0; i < numCoords_; ++i)
    coordNames_[i] = varSys_->GetDofName(i + 1);
  for (Slot& slot : slots_.GetSlots())
    BindCoordinates(slot);
}

template <class T> CoefFunctionExpression<T>::~CoefFunctionExpression() {
  // If the parser has gone first, mp_ dangles and the handles must not be given back through it.
  if (!parserLife_.ParserAlive())
    return;
  for (Slot& slot : slots_.GetSlots())
    for (MathParser::Handle h : slot.handles)
      mp_->ReleaseHandle(h);
}

// Grouped by part, not by slot: with four slots a complex function yields two lists of four
// handles, and every handle in list p is to receive the text of part p.
template <class T>
auto CoefFunctionExpression<T>::AllHandles() const -> std::array<StdVector<MathParser::Handle>, NUM_PARTS> {
  std::array<StdVector<MathParser::Handle>, NUM_PARTS> handles;
  for (const Slot& slot : slots_.GetSlots())
    for (UInt p = 0; p < NUM_PARTS; ++p)
      handles[p].Push_back(slot.handles[p]);
  return handles;
}

// An expression that depends on neither time nor frequency is still marked SPACE, even if it names
// no coordinate.
template <class T> void CoefFunctionExpression<T>::SetDependency(bool timeFreq) {
  dependType_ = timeFreq ? GENERAL : SPACE;
}

template <class T> void CoefFunctionExpression<T>::SetScalar(const Texts& exprs) {
  // The dependence test parses every text before a handle changes.
  bool timeFreq = false;
  // The call stands left of the ||, so the second text is still parsed when the first has already
  // proved time or frequency dependent.
  for (UInt p = 0; p < NUM_PARTS; ++p)
    timeFreq = IsTimeFreqDependent(mp_, exprs[p]) || timeFreq;
  SetExprsOrRestore(mp_, AllHandles(), [&](UInt p) { return exprs[p]; });
  // The texts, dimType_ and the dependency are stored only after the parser calls, so an exception
  // thrown by those leaves the previous description in place.
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].scalar = exprs[p];
  dimType_ = SCALAR;
  SetDependency(timeFreq);
}

template <class T> void CoefFunctionExpression<T>::SetVector(const Lists& exprs) {
  bool timeFreq = false;
  for (UInt p = 0; p < NUM_PARTS; ++p)
    timeFreq = IsTimeFreqDependent(mp_, exprs[p]) || timeFreq;
  // The entries are joined by commas into one expression per part, so a single handle delivers the
  // whole vector: x and 2*y become one list of two results.
  SetExprsOrRestore(mp_, AllHandles(), [&](UInt p) { return exprs[p].Serialize(','); });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].vector = exprs[p];
  dimType_ = VECTOR;
  SetDependency(timeFreq);
}

template <class T>
void CoefFunctionExpression<T>::SetTensor(const Lists& exprs, UInt numRows, UInt numCols) {
  // Both parts are checked before anything changes. A 2 x 3 tensor needs exactly six entries in
  // each list; too many are refused just like too few.
  for (UInt p = 0; p < NUM_PARTS; ++p)
    if (exprs[p].GetSize() != numRows * numCols)
      RaiseError("Tensor is supposed to have size " << numRows << " x " << numCols
                 << ", but only " << exprs[p].GetSize() << " entries have been provided!");
  bool timeFreq = false;
  for (UInt p = 0; p < NUM_PARTS; ++p)
    timeFreq = IsTimeFreqDependent(mp_, exprs[p]) || timeFreq;
  SetExprsOrRestore(mp_, AllHandles(), [&](UInt p) { return exprs[p].Serialize(','); });
  for (UInt p = 0; p < NUM_PARTS; ++p)
    parts_[p].tensor = exprs[p];
  dimType_ = TENSOR;
  // EvalTensor needs this shape to turn the flat list of results back into a matrix, so it has to
  // change together with the expressions.
  numRows_ = numRows;
  numCols_ = numCols;
  SetDependency(timeFreq);
}

template <class T>
std::shared_ptr<CoefFunction> CoefFunctionExpression<T>::GetComplexPart(ComplexPart part) {
  // A part of either class is a real function, hence the double in the template argument. The
  // texts and the tensor shape are handed over with the parser.
  return TextComplexPart<CoefFunctionExpression<double>>(*this, part, mp_, parts_, numRows_, numCols_);
}

// ---- evaluation -------------------------------------------------------------

// Evaluations write the coordinates straight into the storage the calling
// thread's parsers read; only another system than the variable system goes
// through the parser's registration of each coordinate.
template <class T>
void CoefFunctionExpression<T>::SetPoint(Slot& slot, const CoordSystem& cs,
                                         const Vector<double>& point) {
  // Systems are compared by address, not by name. The other path can leave the variables bound to
  // storage outside the slot; the next BindCoordinates finds that through the binding generation
  // and restores them.
  if (&cs != varSys_) {
    for (MathParser::Handle h : slot.handles)
      mp_->SetCoordinates(h, cs, point);
    return;
  }
  BindCoordinates(slot);
  WritePoint(slot, point);
}

// Makes every coordinate variable of the slot point at the slot's own storage again. It must run
// before WritePoint is relied on, since values written to coords reach the parser only through
// these bindings.
template <class T> void CoefFunctionExpression<T>::BindCoordinates(Slot& slot) {
  // Nothing was bound anew on any handle since the last check.
  if (slot.checkedGeneration == mp_->GetBindingGeneration())
    return;
  for (UInt p = 0; p < NUM_PARTS; ++p) {
    const auto& bound = mp_->GetParser(slot.handles[p]).GetVar();
    for (UInt i = 0; i < numCoords_; ++i) {
      auto it = bound.find(coordNames_[i]);
      // The address is compared and not just the name, because a name may be bound to other
      // storage. Skipping bindings that are already right avoids needless registrations.
      if (it == bound.end() || it->second != &slot.coords[p][i])
        mp_->RegisterExternalVariable(slot.handles[p], coordNames_[i], &slot.coords[p][i]);
    }
  }
  // Read after the registrations above, so that these do not themselves force another check at the
  // next call.
  slot.checkedGeneration = mp_->GetBindingGeneration();
}

template <class T>
void CoefFunctionExpression<T>::WritePoint(Slot& slot, const Vector<double>& point) {
  Vector<double> local;
  // p refers to the caller's point unless a conversion is needed, which saves a copy for the
  // default system.
  const Vector<double>* p = &point;
  if (!varSysIsDefault_) {
    varSys_->Global2LocalCoord(local, point);
    p = &local;
  }
  // Bounded by both sizes: a point with three entries in a two-dimensional system writes only the
  // first two.
  const UInt n = std::min(numCoords_, p->GetSize());
  // Each part's handle reads its own row of coords, so the point has to be written once per part.
  for (UInt part = 0; part < NUM_PARTS; ++part)
    for (UInt i = 0; i < n; ++i)
      slot.coords[part][i] = (*p)[i];
}

// Expects the point to be in the slot already. The divergence is taken only when the caller asks
// for it and the operation was chosen; otherwise the plain value is returned.
template <class T> T CoefFunctionExpression<T>::EvalScalar(Slot& slot, bool withDerivative) {
  double values[NUM_PARTS];
  for (UInt p = 0; p < NUM_PARTS; ++p) {
    if (withDerivative && derivOp_ == VECTOR_DIVERGENCE)
      mp_->EvalDivergence(slot.handles[p], values[p]);
    else
      values[p] = mp_->Eval(slot.handles[p]);
  }
  if constexpr (COMPLEX)
    return T(values[0], values[1]);
  else
    return values[0];
}

template <class T> void CoefFunctionExpression<T>::EvalVector(Slot& slot, Vector<T>& out) {
  if constexpr (COMPLEX) {
    Vector<double> re, im;
    mp_->EvalVector(slot.handles[0], re);
    mp_->EvalVector(slot.handles[1], im);
    // The real list sets the size of the result, which must be in place before the parts are
    // filled in.
    out.Resize(re.GetSize());
    out.SetPart(REAL_PART, re, true);
    out.SetPart(IMAG_PART, im, false);
  } else {
    mp_->EvalVector(slot.handles[0], out);
  }
}

template <class T> void CoefFunctionExpression<T>::EvalTensor(Slot& slot, Matrix<T>& out) {
  if constexpr (COMPLEX) {
    Matrix<double> re, im;
    // The parser yields a flat list, and the shape stored by SetTensor decides how it is laid out.
    mp_->EvalMatrix(slot.handles[0], re, numRows_, numCols_);
    mp_->EvalMatrix(slot.handles[1], im, numRows_, numCols_);
    out.Resize(numRows_, numCols_);
    out.SetPart(REAL_PART, re, true);
    out.SetPart(IMAG_PART, im, false);
  } else {
    mp_->EvalMatrix(slot.handles[0], out, numRows_, numCols_);
  }
}

template <class T>
void CoefFunctionExpression<T>::GetScalar(Complex& out, const LocPointMapped& lp) {
  // The statements form one macro argument, so a comma outside parentheses would split it; angle
  // brackets do not protect one. The slot's point vector is reused as the buffer for the global
  // position.
  VRT_FORM_OF_T(Complex, Slot& slot = MySlot(); Vector<double>& p = slot.point;
                SetPoint(slot, *varSys_, lp.GetGlobalCoord(p));
                out = EvalScalar(slot, true), CoefFunction::GetScalar(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::GetScalar(double& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, Slot& slot = MySlot(); Vector<double>& p = slot.point;
                SetPoint(slot, *varSys_, lp.GetGlobalCoord(p));
                out = EvalScalar(slot, true), CoefFunction::GetScalar(out, lp))
}

// The slot must already hold this same point: the parser reads it from the slot, while the
// argument serves only the turn into the global frame. A scalar function answers with a vector of
// size 1, which is never turned.
template <class T>
void CoefFunctionExpression<T>::VectorAtPoint(Slot& slot, Vector<T>& out, bool withDerivative,
                                              const Vector<double>& point) {
  if (dimType_ == SCALAR) {
    out.Resize(1);
    out[0] = EvalScalar(slot, withDerivative);
    return;
  }
  EvalVector(slot, out);
  if (coordSys_) {
    // The source is copied because out is also the destination, and writing it while reading it
    // could mix old and new components.
    const Vector<T> local = out;
    coordSys_->Local2GlobalVector(out, local, point);
  }
}

template <class T>
void CoefFunctionExpression<T>::GetVector(Vector<Complex>& out, const LocPointMapped& lp) {
  // p is handed on as the global point, which is valid only because GetGlobalCoord has filled it
  // in the statement before.
  VRT_FORM_OF_T(Complex, Slot& slot = MySlot(); Vector<double>& p = slot.point;
                SetPoint(slot, *varSys_, lp.GetGlobalCoord(p));
                VectorAtPoint(slot, out, true, p),
                CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::GetVector(Vector<double>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, Slot& slot = MySlot(); Vector<double>& p = slot.point;
                SetPoint(slot, *varSys_, lp.GetGlobalCoord(p));
                VectorAtPoint(slot, out, true, p),
                CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionExpression<T>::GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) {
  // The variables are measured in varSys_ here even when the function has a system of its own;
  // that system is left to TransformTensor.
  VRT_FORM_OF_T(Complex, Slot& slot = MySlot(); Vector<double>& p = slot.point;
                SetPoint(slot, *varSys_, lp.GetGlobalCoord(p));
                Matrix<T> m; EvalTensor(slot, m); TransformTensor(out, m, lp),
                CoefFunction::GetTensor(out, lp))
}

// Only the real tensor names and measures its variables in the function's
// own coordinate system.
template <class T>
void CoefFunctionExpression<T>::GetTensor(Matrix<double>& out, const LocPointMapped& lp) {
  if constexpr (std::is_same_v<double, T>) {
    // The error comes before the slot is touched, so a refused call leaves the thread's bound
    // coordinates as they were.
    if (derivOp_ == VECTOR_DIVERGENCE)
      RaiseError("CoefFunctionExpression<Double>::GetTensor VECTOR_DIVERGENCE is not valid for "
                 "GetTensor");
    Slot& slot = MySlot();
    Vector<double>& p = slot.point;
    // With coordSys_ set to a system other than varSys_, SetPoint takes the slower path through
    // the parser's registration.
    SetPoint(slot, coordSys_ ? *coordSys_ : *varSys_, lp.GetGlobalCoord(p));
    Matrix<T> m;
    EvalTensor(slot, m);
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
  Slot& slot = MySlot();
  BindCoordinates(slot);
  for (UInt i = 0; i < points.GetSize(); ++i) {
    WritePoint(slot, points[i]);
    values[i] = EvalScalar(slot, false);
  }
}

template <class T>
void CoefFunctionExpression<T>::VectorAt(const Points& points, StdVector<Vector<T>>& values) {
  values.Resize(points.GetSize());
  Slot& slot = MySlot();
  BindCoordinates(slot);
  for (UInt i = 0; i < points.GetSize(); ++i) {
    WritePoint(slot, points[i]);
    // The same global point is passed on, since the turn into the global frame may differ from
    // point to point.
    VectorAtPoint(slot, values[i], false, points[i]);
  }
}

template <class T>
void CoefFunctionExpression<T>::TensorAt(const Points& points, StdVector<Matrix<T>>& values) {
  values.Resize(points.GetSize());
  // Kept outside the loop so that one matrix serves as the buffer for the untransformed values.
  Matrix<T> m;
  Slot& slot = MySlot();
  BindCoordinates(slot);
  for (UInt i = 0; i < points.GetSize(); ++i) {
    WritePoint(slot, points[i]);
    EvalTensor(slot, m);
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
  // The last flag has no effect; the call is the same as the form without it.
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
    // This is a plain if, so the complex branch is compiled for the real class too. NUM_PARTS - 1
    // is 1 for complex and 0 for real, which keeps the index inside the array in both.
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
        // Entries are stored row by row: in a 2 x 3 tensor, r = 1 and c = 2 give index 1 * 3 + 2 =
        // 5, the last of six.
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
  // Returns the texts as they were set, without evaluating them.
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
  // The flat list keeps its row-by-row order, so the caller needs both sizes to find an entry.
  StrListOf(parts_, &Part::tensor, real, imag);
}

// The real class is also what GetComplexPart names as its part type, so it is needed even where
// only complex functions are created.
template class CoefFunctionExpression<double>;
template class CoefFunctionExpression<std::complex<double>>;

} // namespace Tessaron
