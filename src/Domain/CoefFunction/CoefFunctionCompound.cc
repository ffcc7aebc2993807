/*
 * Computes values from expressions whose variables are other coefficient functions. Set-up gives
 * each evaluation slot its own parser handles and its own storage for the variables, and binds the
 * handles to the addresses of that storage. Evaluation takes the slot of the calling thread,
 * writes the point's coordinates and the functions' values into it and lets the parser compute the
 * result. A real compound uses one expression, a complex one a second for the imaginary part.
 * Registration has to be finished before evaluation starts, since it changes all slots at once.
 */
#include "Domain/CoefFunction/CoefFunctionCompound.hh"

#include <omp.h>

#include <cctype>
#include <sstream>

#include "Domain/CoefFunction/ScalarDivergenceOperator.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Letters, digits and "_", not starting with a digit: a name that can only
//! stand for one variable in an expression.
bool IsParserIdentifier(const std::string& name) {
  // The cast is needed because isdigit and isalnum are undefined for negative char values. "u_1"
  // passes, while "1u" and "a-b" fail; the latter would read as a subtraction.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
    return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

} // namespace

// Handles are created for every slot up front, so threads evaluating at the same time never share
// a handle or the values bound to it.
template <class T>
CoefFunctionCompound<T>::CoefFunctionCompound(MathParser* mp)
    : slots_(NumEvaluationSlots()), mp_(mp), parserLife_(mp), varSys_(CoordVariableSystem()) {
  dependType_ = GENERAL;
  isComplex_ = COMPLEX;
  for (Slot& slot : slots_.GetSlots())
    for (auto& h : slot.handles)
      h = mp_->GetNewHandle(true);
}

// The parser may be gone before this object. Then mp_ must not be touched, and there are no
// handles left to give back.
template <class T> CoefFunctionCompound<T>::~CoefFunctionCompound() {
  if (!parserLife_.ParserAlive())
    return;
  for (Slot& slot : slots_.GetSlots())
    for (auto h : slot.handles)
      mp_->ReleaseHandle(h);
}

// ---- set-up -------------------------------------------------------------------

template <class T> void CoefFunctionCompound<T>::RegisterAll(const Vars& vars) {
  for (const auto& [name, coef] : vars)
    RegisterCoefFunction(name, coef);
}

// Gives every slot the same text under its own handles. The setters call it last, when the
// variables the text refers to are already bound.
template <class T> void CoefFunctionCompound<T>::SetExprs() {
  for (Slot& slot : slots_.GetSlots())
    for (UInt p = 0; p < NUM_PARTS; ++p)
      mp_->SetExpr(slot.handles[p], exprs_[p]);
}

template <class T> void CoefFunctionCompound<T>::SetScalar(const Texts& exprs, const Vars& vars) {
  dimType_ = SCALAR;
  RegisterAll(vars);
  for (UInt p = 0; p < NUM_PARTS; ++p)
    exprs_[p] = exprs[p];
  SetExprs();
}

template <class T> void CoefFunctionCompound<T>::SetVector(const Lists& exprs, const Vars& vars) {
  dimType_ = VECTOR;
  RegisterAll(vars);
  // The entries become one comma-separated text, so a single handle per part carries the whole
  // vector and EvalVector returns all entries from one call.
  for (UInt p = 0; p < NUM_PARTS; ++p)
    exprs_[p] = exprs[p].Serialize(',');
  SetExprs();
}

template <class T>
void CoefFunctionCompound<T>::SetTensor(const Lists& exprs, UInt numRows, UInt numCols,
                                        const Vars& vars) {
  dimType_ = TENSOR;
  // A 2 x 3 tensor needs 6 entry texts.
  if (exprs[0].GetSize() != numRows * numCols)
    RaiseError("Tensor is supposed to have size " << numRows << " x " << numCols << ", but only "
               << exprs[0].GetSize() << " entries have been provided!");
  // The joined text no longer tells the shape, so it is kept here for EvalMatrix and
  // GetTensorSize.
  numRows_ = numRows;
  numCols_ = numCols;
  RegisterAll(vars);
  for (UInt p = 0; p < NUM_PARTS; ++p)
    exprs_[p] = exprs[p].Serialize(',');
  SetExprs();
}

template <class T>
void CoefFunctionCompound<T>::RegisterCoefFunction(const std::string& name,
                                                   std::shared_ptr<CoefFunction> coef) {
  // Registration writes to the shared maps and to the slots of all threads, which would race with
  // evaluations running in other threads.
  if (omp_get_num_threads() > 1)
    RaiseError("Calling from parallel region. Not allowed.");
  // The name is the key of the registry and of the slot storage, so a second function under it
  // would take over the first one's values.
  if (registry_.count(name))
    RaiseError("A coefficient function with name '" << name << "' was already registered!");
  if (!IsParserIdentifier(name))
    RaiseError("The name '" << name << "' of a coefficient function is no valid variable name: "
               << "only letters, digits and '_' are allowed, not starting with a digit");
  const CoefDimType d = coef->GetDimType();
  if (d != SCALAR && d != VECTOR && d != TENSOR)
    RaiseError("Unknown dimension type of coefficient function '" << name << "'");
  // A real compound takes over the dependency of its variables step by step; a complex one keeps
  // the GENERAL set in the constructor.
  if constexpr (!COMPLEX)
    dependType_ = MaxDependType(dependType_, coef->GetDependType());
  registry_[name] = coef;
  // The type at registration decides the storage layout. UpdateVariables goes by this copy, so it
  // still matches the storage if the function later changes its own type.
  dimRegistry_[name] = d;
  if (d == SCALAR)
    BindScalar(name, coef);
  else if (d == VECTOR)
    BindVector(name, coef);
  else
    BindTensor(name, coef);
}

// Every slot gets its entry, bound to the handles of that slot.
template <class T>
void CoefFunctionCompound<T>::BindScalar(const std::string& name, std::shared_ptr<CoefFunction> coef) {
  std::string names[2];
  GetScalarVarNames(names[0], names[1], name, coef);
  for (Slot& slot : slots_.GetSlots())
    for (UInt p = 0; p < NUM_PARTS; ++p) {
      // The parser is given the address of this entry, so the entry has to stay in place from here
      // on; evaluation only overwrites its value.
      double& bound = slot.scalars[p][name] = 0.0;
      // Each handle gets the names of both parts, because one part of a result can need both: the
      // real part of (a + ib)(c + id) is ac - bd.
      for (auto h : slot.handles)
        mp_->RegisterExternalVariable(h, names[p], &bound);
    }
}

template <class T>
void CoefFunctionCompound<T>::BindVector(const std::string& name, std::shared_ptr<CoefFunction> coef) {
  StdVector<std::string> names[2];
  GetVectorVarNames(names[0], names[1], name, coef);
  for (Slot& slot : slots_.GetSlots())
    for (UInt p = 0; p < NUM_PARTS; ++p) {
      // The vector gets its final size before addresses of its entries are handed out, as a later
      // resize could move them. Without imaginary names the imaginary vector stays empty, which
      // UpdateVariables checks for.
      Vector<double>& bound = slot.vectors[p][name] = Vector<double>(names[p].GetSize(), 0.0);
      for (auto h : slot.handles)
        for (UInt i = 0; i < names[p].GetSize(); ++i)
          mp_->RegisterExternalVariable(h, names[p][i], &bound[i]);
    }
}

template <class T>
void CoefFunctionCompound<T>::BindTensor(const std::string& name, std::shared_ptr<CoefFunction> coef) {
  StdVector<std::string> names[2];
  GetTensorVarNames(names[0], names[1], name, coef);
  UInt rows = 0, cols = 0;
  coef->GetTensorSize(rows, cols);
  for (Slot& slot : slots_.GetSlots())
    for (UInt p = 0; p < NUM_PARTS; ++p) {
      Matrix<double>& bound = slot.tensors[p][name];
      bound.Resize(rows, cols);
      bound.Init();
      // The names run row by row: with 3 columns, name 5 is bound to row 5 / 3 = 1 and column 5 %
      // 3 = 2.
      for (auto h : slot.handles)
        for (UInt i = 0; i < names[p].GetSize(); ++i)
          mp_->RegisterExternalVariable(h, names[p][i], &bound[i / cols][i % cols]);
    }
}

// ---- evaluation ---------------------------------------------------------------

template <class T>
void CoefFunctionCompound<T>::CopyInto(Vector<double>& slot, const Vector<double>& values,
                                       const std::string& name) const {
  // The parser holds the addresses of the slot's entries, so values are copied one by one into the
  // existing storage. Assigning the whole vector could reallocate it and leave the parser reading
  // old memory, hence a different size is an error and not a resize.
  if (values.GetSize() != slot.GetSize())
    RaiseError("The coefficient function '" << name << "' of the compound returned a vector of "
               << values.GetSize() << " entries, but was registered with " << slot.GetSize());
  for (UInt i = 0; i < slot.GetSize(); ++i)
    slot[i] = values[i];
}

template <class T>
void CoefFunctionCompound<T>::CopyInto(Matrix<double>& slot, const Matrix<double>& values,
                                       const std::string& name) const {
  // The same rule as for vectors: the shape is fixed at registration, and only the entries change.
  if (values.GetNumRows() != slot.GetNumRows() || values.GetNumCols() != slot.GetNumCols())
    RaiseError("The coefficient function '" << name << "' of the compound returned a "
               << values.GetNumRows() << " x " << values.GetNumCols()
               << " tensor, but was registered with " << slot.GetNumRows() << " x "
               << slot.GetNumCols());
  for (UInt i = 0; i < slot.GetNumRows(); ++i)
    for (UInt j = 0; j < slot.GetNumCols(); ++j)
      slot[i][j] = values[i][j];
}

// Refreshes the calling thread's slot with the value of each registered function at lp, whether or
// not the expression uses it. No rebinding is needed, since the parser reads the same addresses
// each time.
template <class T> void CoefFunctionCompound<T>::UpdateVariables(const LocPointMapped& lp) {
  Slot& slot = slots_.Mine();
  for (const auto& [name, coef] : registry_) {
    switch (dimRegistry_.at(name)) {
    case SCALAR:
      if constexpr (COMPLEX) {
        Complex v;
        coef->GetScalar(v, lp);
        slot.scalars[0][name] = v.real();
        slot.scalars[1][name] = v.imag();
      } else {
        coef->GetScalar(slot.scalars[0][name], lp);
      }
      break;
    case VECTOR: {
      Vector<double>& re = slot.vectors[0][name];
      // A real compound can also hold a complex vector function: it is then read in complex form
      // and only its real part is kept.
      if (COMPLEX || coef->IsComplex()) {
        Vector<Complex> v;
        coef->GetVector(v, lp);
        CopyInto(re, v.GetPart(REAL_PART), name);
        if constexpr (COMPLEX) {
          Vector<double>& im = slot.vectors[1][name];
          // A real function has no imaginary names, hence no imaginary storage.
          if (im.GetSize() > 0)
            CopyInto(im, v.GetPart(IMAG_PART), name);
        }
      } else {
        Vector<double> v;
        coef->GetVector(v, lp);
        CopyInto(re, v, name);
      }
      break;
    }
    case TENSOR:
      // Unlike for vectors, the imaginary storage of a tensor has the full shape even for a real
      // function, so both parts are copied without a test.
      if constexpr (COMPLEX) {
        Matrix<Complex> m;
        coef->GetTensor(m, lp);
        CopyInto(slot.tensors[0][name], m.GetPart(REAL_PART), name);
        CopyInto(slot.tensors[1][name], m.GetPart(IMAG_PART), name);
      } else {
        Matrix<double> m;
        coef->GetTensor(m, lp);
        CopyInto(slot.tensors[0][name], m, name);
      }
      break;
    default:
      RaiseError("Unknown dimension type of coefficient function '" << name << "'");
    }
  }
}

// Brings the slot to the state of point lp; it has to run before each Eval call, or the parser
// would work with the previous point. The slot passed in must be the calling thread's own, because
// UpdateVariables fetches that one itself. The coordinates are returned for VectorValue, which
// needs them again.
template <class T>
Vector<double> CoefFunctionCompound<T>::Prepare(Slot& slot, const LocPointMapped& lp) {
  Vector<double> coords;
  lp.GetGlobalCoord(coords);
  for (auto h : slot.handles)
    mp_->SetCoordinates(h, *varSys_, coords);
  UpdateVariables(lp);
  return coords;
}

template <class T> T CoefFunctionCompound<T>::ScalarValue(const LocPointMapped& lp) {
  // After the switch to divergence the type reads SCALAR, but the expression still lists the
  // vector's entries, so no single value can be taken from it.
  if (derivOp_ == VECTOR_DIVERGENCE)
    RaiseError("CoefFunctionCompound: the divergence of a vector compound is not available "
               "as a scalar value");
  Slot& slot = slots_.Mine();
  Prepare(slot, lp);
  if constexpr (COMPLEX)
    return Complex(mp_->Eval(slot.handles[0]), mp_->Eval(slot.handles[1]));
  else
    return mp_->Eval(slot.handles[0]);
}

template <class T>
void CoefFunctionCompound<T>::VectorValue(Vector<T>& out, const LocPointMapped& lp) {
  Slot& slot = slots_.Mine();
  const Vector<double> coords = Prepare(slot, lp);
  Vector<T> v;
  if constexpr (COMPLEX) {
    Vector<double> re, im;
    mp_->EvalVector(slot.handles[0], re);
    mp_->EvalVector(slot.handles[1], im);
    v.Resize(re.GetSize());
    v.SetPart(REAL_PART, re, true);
    v.SetPart(IMAG_PART, im, false);
  } else {
    mp_->EvalVector(slot.handles[0], v);
  }
  // With a coordinate system set, the entries are components along its local directions. These can
  // change from point to point, as the radial direction of a cylindrical system does, so the
  // conversion needs the point's coordinates.
  if (coordSys_)
    coordSys_->Local2GlobalVector(out, v, coords);
  else
    out = v;
}

template <class T>
void CoefFunctionCompound<T>::TensorValue(Matrix<T>& out, const LocPointMapped& lp) {
  Slot& slot = slots_.Mine();
  Prepare(slot, lp);
  Matrix<T> m;
  if constexpr (COMPLEX) {
    Matrix<double> re, im;
    // The parser is told the shape given to SetTensor, so that 6 results can be read as 2 x 3 and
    // not as 3 x 2.
    mp_->EvalMatrix(slot.handles[0], re, numRows_, numCols_);
    mp_->EvalMatrix(slot.handles[1], im, numRows_, numCols_);
    m.Resize(numRows_, numCols_);
    m.SetPart(REAL_PART, re, true);
    m.SetPart(IMAG_PART, im, false);
  } else {
    mp_->EvalMatrix(slot.handles[0], m, numRows_, numCols_);
  }
  TransformTensor(out, m, lp);
}

template <class T> void CoefFunctionCompound<T>::GetScalar(Complex& out, const LocPointMapped& lp) {
  // Only the form whose value type matches T computes here; the other goes to the base class. This
  // getter and those below follow the same pattern with their own value function.
  VRT_FORM_OF_T(Complex, out = ScalarValue(lp), CoefFunction::GetScalar(out, lp))
}

template <class T> void CoefFunctionCompound<T>::GetScalar(double& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, out = ScalarValue(lp), CoefFunction::GetScalar(out, lp))
}

template <class T>
void CoefFunctionCompound<T>::GetVector(Vector<Complex>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(Complex, VectorValue(out, lp), CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionCompound<T>::GetVector(Vector<double>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, VectorValue(out, lp), CoefFunction::GetVector(out, lp))
}

template <class T>
void CoefFunctionCompound<T>::GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(Complex, TensorValue(out, lp), CoefFunction::GetTensor(out, lp))
}

template <class T>
void CoefFunctionCompound<T>::GetTensor(Matrix<double>& out, const LocPointMapped& lp) {
  VRT_FORM_OF_T(double, TensorValue(out, lp), CoefFunction::GetTensor(out, lp))
}

template <class T> UInt CoefFunctionCompound<T>::GetVecSize() const {
  // The size is the number of results of the parsed expression, so it is meaningful only after
  // set-up. Any slot would do, as all carry the same text.
  return static_cast<UInt>(mp_->GetNumResults(slots_[0].handles[0]));
}

template <class T> void CoefFunctionCompound<T>::GetTensorSize(UInt& numRows, UInt& numCols) const {
  numRows = numRows_;
  numCols = numCols_;
}

template <class T> std::string CoefFunctionCompound<T>::ToString() const {
  std::ostringstream out;
  out << "CoefFunctionCompound\n";
  // Both branches are compiled for either T, since this is a plain if. The index NUM_PARTS - 1
  // stays within exprs_ even when there is only one part, where a literal 1 would not.
  if (COMPLEX)
    out << "expression (real): '" << exprs_[0] << "\n"
        << "expression (imag): '" << exprs_[NUM_PARTS - 1] << "\n";
  else
    out << "expression: '" << exprs_[0] << "\n";
  out << "registered variables:\n";
  for (const auto& [name, coef] : registry_)
    out << "\tvariable: " << name << "\n"
        << "\ttype: " << CoefDimTypeEnum.ToString(coef->GetDimType()) << "\n"
        << "\tvalue: " << coef->ToString() << "\n";
  return out.str();
}

template <class T> void CoefFunctionCompound<T>::SetDerivativeOperation(int op, UInt a, UInt b) {
  // The operation is stored for any op, and ScalarValue tests it later; the steps below concern
  // the divergence of a vector only.
  derivOp_ = op;
  if (op != VECTOR_DIVERGENCE)
    return;
  if (dimType_ == SCALAR)
    RaiseError("CoefFunctionExpression: VECTOR_DIVERGENCE is not a valid operator for scalar "
               "coefFunction");
  if (dimType_ == TENSOR)
    RaiseError("CoefFunctionExpression: VECTOR_DIVERGENCE is not a valid operator for tensor "
               "coefFunction");
  if (dimType_ != VECTOR)
    return;
  dimType_ = SCALAR;
  if (a != b)
    RaiseError((COMPLEX ? "CoefFunctionCompound<Complex>: Divergence need vectorial data!"
                        : "CoefFunctionCompound<Double>: Divergence need vectorial data!"));
  // The operator's dimension is a template argument, so the run-time size has to be matched case
  // by case: sizes 2 and 2 give the two-dimensional operator, 3 and 3 the three-dimensional one.
  if (a == 2)
    divOp_ = std::make_shared<ScalarDivergenceOperator<FeH1, 2, T>>();
  else if (a == 3)
    divOp_ = std::make_shared<ScalarDivergenceOperator<FeH1, 3, T>>();
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here.
template class CoefFunctionCompound<double>;
template class CoefFunctionCompound<std::complex<double>>;

} // namespace Tessaron
