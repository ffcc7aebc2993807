/*
 * Writes the result strings of a two-operand expression, entry by entry. The three GetStr methods
 * share one path: Fetch turns both operands into entries, the operand kinds and the operation
 * choose a rule, and Builder forms the terms in real or complex mode through the ApplyBinaryFunc
 * primitives. Size checks come before the loops that index entries, since the helpers read element
 * 0 without asking. Vector and tensor results are gathered in a local list and copied out by Store
 * at the end, so an error on the way leaves the caller's string lists unchanged.
 */
#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"
#include "Domain/CoefFunction/CoefXpr.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

using E = CoefFunctionEnums;

//! One entry of an operand or a result: its real and imaginary string.
struct Entry {
  std::string re, im;
};

//! An operand's entries (row by row for a tensor) and its tensor size.
struct Operand {
  StdVector<Entry> entries;
  // Both stay 0 for scalars and vectors, so At is meaningful for tensors only.
  UInt rows = 0, cols = 0;
  UInt Size() const { return entries.GetSize(); }
  // Entry (1, 2) of a tensor with 3 columns is element 1 * 3 + 2 = 5. The indices are not checked
  // here.
  const Entry& At(UInt r, UInt c) const { return entries[r * cols + c]; }
};

std::string W(const std::string& x) { return "(" + x + ")"; }

//! The strings of an operand: its own values when the expression is all
//! analytic, else the parser variables of its generated name. A real
//! operand without imaginary list gets "0.0" imaginary entries.
Operand Fetch(const std::shared_ptr<CoefFunction>& f, const std::string& name, bool analytic) {
  // The analytic flag belongs to the whole expression, not to f: an analytic operand paired with
  // one that is not is also fetched by variable name. With the flag set, the reference casts throw
  // std::bad_cast if f is not a CoefFunctionAnalytic.
  Operand op;
  StdVector<std::string> re, im;
  switch (f->GetDimType()) {
  case E::SCALAR:
    // The scalar calls write into existing strings, so the lists need their one element
    // beforehand.
    re.Resize(1);
    im.Resize(1);
    if (analytic)
      dynamic_cast<CoefFunctionAnalytic&>(*f).GetStrScalar(re[0], im[0]);
    else
      CoefFunction::GetScalarVarNames(re[0], im[0], name, f);
    break;
  case E::VECTOR:
    if (analytic)
      dynamic_cast<CoefFunctionAnalytic&>(*f).GetStrVector(re, im);
    else
      CoefFunction::GetVectorVarNames(re, im, name, f);
    break;
  case E::TENSOR:
    if (analytic) {
      dynamic_cast<CoefFunctionAnalytic&>(*f).GetStrTensor(op.rows, op.cols, re, im);
    } else {
      CoefFunction::GetTensorVarNames(re, im, name, f);
      // The variable names carry no shape, so the size is asked from the function itself; the
      // analytic call above delivers it along with the strings.
      f->GetTensorSize(op.rows, op.cols);
    }
    break;
  // An operand without a dimension yields no entries, and the callers' kind checks then refuse it.
  default:
    break;
  }
  // Any difference in length replaces the whole imaginary list, so the loop below can index both
  // lists alike.
  if (im.GetSize() != re.GetSize())
    im = ZeroTexts(re.GetSize());
  op.entries.Resize(re.GetSize());
  for (UInt i = 0; i < re.GetSize(); ++i)
    op.entries[i] = {re[i], im[i]};
  return op;
}

//! The refusal of operand sizes an operation cannot combine.
[[noreturn]] void RefuseSizes(CoefXprOpType op, UInt sizeA, UInt sizeB) {
  RaiseError(OpName(op) << ": operands with " << sizeA << " and " << sizeB
             << " entries can not be combined");
}

//! Builds result strings from operand entries in real or complex mode.
class Builder {
public:
  explicit Builder(bool complex) : complex_(complex) {}

  //! One term x m y.
  Entry P(const Entry& x, const Entry& y, CoefXprOpType m) const {
    // In real mode the imaginary strings of x and y are ignored, and OP_MULT_CONJ becomes the
    // ordinary product. The complex call takes both real parts first, then both imaginary parts;
    // swapping the middle arguments would compile and mix them up.
    Entry t;
    if (complex_)
      ApplyBinaryFuncComplex(t.re, t.im, x.re, y.re, x.im, y.im, m);
    else
      ApplyBinaryFunc(t.re, x.re, y.re, m), t.im = "0.0";
    return t;
  }
  //! a + sep + b, part by part.
  static Entry Join(const Entry& a, const char* sep, const Entry& b) {
    // Adds no parentheses around the sum. In real mode the imaginary part grows to text such as
    // "0.0 + 0.0", which IsZeroStr does not recognise; Finish puts the plain "0.0" back.
    return {a.re + sep + b.re, a.im + sep + b.im};
  }
  //! "-" + W(x), part by part.
  static Entry Negate(const Entry& x) { return {"-" + W(x.re), "-" + W(x.im)}; }
  //! The real mode leaves "0.0" as every imaginary part.
  Entry Finish(const Entry& e) const { return complex_ ? e : Entry{e.re, "0.0"}; }

  // Public because Kronecker builds its parts without P and has to ask for the mode.
  bool complex_;
};

void Store(const StdVector<Entry>& entries, StdVector<std::string>& real,
           StdVector<std::string>& imag) {
  real.Resize(entries.GetSize());
  imag.Resize(entries.GetSize());
  for (UInt i = 0; i < entries.GetSize(); ++i) {
    real[i] = entries[i].re;
    imag[i] = entries[i].im;
  }
}

//! Symmetric Voigt tensor a times vector b.
StdVector<Entry> Voigt(const Builder& b, const Operand& A, const Operand& v, CoefXprOpType m) {
  // The entry counts tell 3D from 2D: 6 entries go with a vector of 3, and 3 or 4 entries with a
  // vector of 2.
  const UInt nA = A.Size(), nB = v.Size();
  const auto& a = A.entries;
  const auto& w = v.entries;
  // Sums a[i] * w[j] over the index pairs given, one call per result component.
  auto sum = [&](std::initializer_list<std::pair<UInt, UInt>> terms) {
    Entry s;
    bool first = true;
    for (auto [i, j] : terms) {
      // The first term starts the sum, because joining it to the empty entry would leave a leading
      // " + ".
      s = first ? b.P(a[i], w[j], m) : Builder::Join(s, " + ", b.P(a[i], w[j], m));
      first = false;
    }
    return b.Finish(s);
  };
  StdVector<Entry> out;
  // The pairs read the six entries as the symmetric matrix with rows (0 5 4), (5 1 3), (4 3 2):
  // diagonal first, then the off-diagonal entries.
  if (nA == 6 && nB == 3) {
    out.Push_back(sum({{0, 0}, {5, 1}, {4, 2}}));
    out.Push_back(sum({{5, 0}, {1, 1}, {3, 2}}));
    out.Push_back(sum({{4, 0}, {3, 1}, {2, 2}}));
  } else if ((nA == 3 || nA == 4) && nB == 2) {
    // In 2D the matrix rows are (0 2) and (2 1). A fourth tensor entry, at index 3, takes no part
    // in the product.
    out.Push_back(sum({{0, 0}, {2, 1}}));
    out.Push_back(sum({{2, 0}, {1, 1}}));
  } else {
    RaiseError("Dimension of arguments wrong.");
  }
  return out;
}

StdVector<Entry> Cross(const Builder& b, const Operand& A, const Operand& B, CoefXprOpType op) {
  const auto& a = A.entries;
  const auto& w = B.entries;
  StdVector<Entry> out;
  // Three components are accepted for OP_CROSS only; OP_CROSS_REV needs a first operand with one
  // entry.
  if (op == OP_CROSS && A.Size() == 3) {
    if (B.Size() != 3)
      RefuseSizes(op, A.Size(), B.Size());
    out.Push_back(b.Finish(Builder::Join(b.P(a[1], w[2], OP_MULT), " - ", b.P(a[2], w[1], OP_MULT))));
    out.Push_back(b.Finish(Builder::Join(b.P(a[2], w[0], OP_MULT), " - ", b.P(a[0], w[2], OP_MULT))));
    out.Push_back(b.Finish(Builder::Join(b.P(a[0], w[1], OP_MULT), " - ", b.P(a[1], w[0], OP_MULT))));
    return out;
  }
  if (A.Size() != 1)
    RaiseError((op == OP_CROSS ? "Vector / cross product only defined in 1D and 3D" : "Wrong dimension"));
  if (B.Size() != 2)
    RefuseSizes(op, A.Size(), B.Size());
  // The single entry acts as the component normal to the plane of the 2D vector. For a = 2 and w =
  // (3, 4), OP_CROSS gives (-8, 6) and OP_CROSS_REV gives (8, -6).
  const Entry p1 = b.P(a[0], w[1], OP_MULT), p0 = b.P(a[0], w[0], OP_MULT);
  out.Push_back(b.Finish(op == OP_CROSS ? Builder::Negate(p1) : p1));
  out.Push_back(b.Finish(op == OP_CROSS ? p0 : Builder::Negate(p0)));
  return out;
}

//! Row by row: acc = A(i,0) b_0, then acc + A(i,k) b_k.
StdVector<Entry> TensorTimesVector(const Builder& b, const Operand& A, const Operand& v,
                                   UInt vecSize) {
  // Compares the declared vector size and the number of strings fetched, since the loop below
  // indexes the strings by column.
  if (vecSize != A.cols || v.Size() != A.cols)
    RaiseError("Size must be compatible");
  // Each row starts from column 0, so an empty tensor has to be refused first.
  if (A.cols == 0 || A.rows == 0)
    RefuseSizes(OP_MULT, A.Size(), v.Size());
  StdVector<Entry> out;
  for (UInt i = 0; i < A.rows; ++i) {
    // Adding through P instead of Join keeps a sum of zero terms at "0.0" and puts parentheses
    // around each partial sum.
    Entry acc = b.P(A.At(i, 0), v.entries[0], OP_MULT);
    for (UInt k = 1; k < A.cols; ++k)
      acc = b.P(acc, b.P(A.At(i, k), v.entries[k], OP_MULT), OP_ADD);
    out.Push_back(b.Finish(acc));
  }
  return out;
}

//! Matrix product; terms of two zero factors are left out.
StdVector<Entry> MatrixProduct(const Builder& b, const Operand& A, const Operand& B, CoefXprOpType m) {
  // Needs A.cols equal to B.rows and at least 1; GetStrTensor checks both before the call.
  StdVector<Entry> out;
  for (UInt i = 0; i < A.rows; ++i)
    for (UInt j = 0; j < B.cols; ++j) {
      // The first term stays even when it is zero, so that the sum has a start. Terms "0.0" and
      // "((a)  *  (b))" give "(0.0 + ((a)  *  (b)))".
      Entry s = b.P(A.At(i, 0), B.At(0, j), m);
      for (UInt k = 1; k < A.cols; ++k) {
        const Entry t = b.P(A.At(i, k), B.At(k, j), m);
        // Real and imaginary parts are tested apart, as one can vanish while the other does not.
        if (!IsZeroStr(t.re))
          s.re += " + " + t.re;
        if (!IsZeroStr(t.im))
          s.im += " + " + t.im;
      }
      // A zero sum is stored without added parentheses, so later zero tests on the entry still
      // succeed.
      s.re = IsZeroStr(s.re) ? "0.0" : W(s.re);
      s.im = IsZeroStr(s.im) ? "0.0" : W(s.im);
      out.Push_back(b.Finish(s));
    }
  return out;
}

StdVector<Entry> Kronecker(const Builder& b, const Operand& A, const Operand& B) {
  const UInt cols = A.cols * B.cols;
  // Sized in advance because the loops do not visit the result row by row; each entry is placed by
  // its index.
  StdVector<Entry> out(A.rows * B.rows * cols);
  auto wrap = [](const std::string& t) { return IsZeroStr(t) ? std::string("0.0") : W(t); };
  for (UInt ra = 0; ra < A.rows; ++ra)
    for (UInt ca = 0; ca < A.cols; ++ca)
      for (UInt rb = 0; rb < B.rows; ++rb)
        for (UInt cb = 0; cb < B.cols; ++cb) {
          const Entry& x = A.At(ra, ca);
          const Entry& y = B.At(rb, cb);
          // Block (ra, ca) holds B scaled by that entry of A. For two 2 x 2 tensors, ra = 1, ca =
          // 0, rb = 0, cb = 1 lands in row 2, column 1, which is element 2 * 4 + 1 = 9.
          Entry& e = out[(ra * B.rows + rb) * cols + ca * B.cols + cb];
          std::string t1, t2, t3, t4;
          ApplyBinaryFunc(t1, x.re, y.re, OP_MULT_TENSOR);
          if (!b.complex_) {
            e = {wrap(t1), "0.0"};
            continue;
          }
          // The four partial products are made with the real primitive and combined by hand: re =
          // t1 - t2, im = t3 + t4. A part becomes "0.0" only if both of its products are zero.
          ApplyBinaryFunc(t2, x.im, y.im, OP_MULT_TENSOR);
          ApplyBinaryFunc(t3, x.re, y.im, OP_MULT_TENSOR);
          ApplyBinaryFunc(t4, x.im, y.re, OP_MULT_TENSOR);
          e.re = IsZeroStr(t1) && IsZeroStr(t2) ? "0.0" : W(t1 + "-" + t2);
          e.im = IsZeroStr(t3) && IsZeroStr(t4) ? "0.0" : W(t3 + "+" + t4);
        }
  return out;
}

} // namespace

void CoefXprBinOp::GetStrScalar(std::string& real, std::string& imag) {
  const Operand a = Fetch(first_, firstName_, isAnalytic_);
  const Operand b = Fetch(second_, secondName_, isAnalytic_);
  const Builder build(isComplex_);
  const CoefDimType da = first_->GetDimType(), db = second_->GetDimType();
  // Any operation is passed on for two scalars; those without a scalar meaning are refused by the
  // primitives.
  if (da == SCALAR && db == SCALAR) {
    const Entry e = build.Finish(build.P(a.entries[0], b.entries[0], op_));
    real = e.re;
    imag = e.im;
    return;
  }
  if (da != VECTOR || db != VECTOR)
    RaiseError("Arguments must be either both of scalar or vector type.");
  if (op_ != OP_MULT && op_ != OP_MULT_CONJ)
    RaiseError("The only allowed binary vector-vector operation " << "is OP_MULT and OP_MULT_CONJ");
  // Equal sizes alone are not enough, since the sum starts from component 0 and two empty vectors
  // would pass that test.
  if (a.Size() == 0 || a.Size() != b.Size())
    RefuseSizes(op_, a.Size(), b.Size());
  // Sum of the component products; with OP_MULT_CONJ in complex mode each component of the second
  // vector is conjugated. Vectors (a, b) and (c, d) give "(((a)  *  (c))+((b)  *  (d)))".
  Entry s = build.P(a.entries[0], b.entries[0], op_);
  for (UInt i = 1; i < a.Size(); ++i)
    s = Builder::Join(s, "+", build.P(a.entries[i], b.entries[i], op_));
  s = build.Finish(s);
  // Join left the sum open, so it is closed here for use inside larger terms. In real mode the
  // imaginary part becomes "(0.0)", one of the spellings IsZeroStr accepts.
  real = W(s.re);
  imag = W(s.im);
}

void CoefXprBinOp::GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) {
  const Operand a = Fetch(first_, firstName_, isAnalytic_);
  const Operand b = Fetch(second_, secondName_, isAnalytic_);
  const Builder build(isComplex_);
  const CoefDimType da = first_->GetDimType(), db = second_->GetDimType();
  StdVector<Entry> out;
  if (da == VECTOR && db == VECTOR) {
    switch (op_) {
    case OP_ADD:
    case OP_SUB:
    case OP_MULT_COMP:
      if (a.Size() != b.Size())
        RefuseSizes(op_, a.Size(), b.Size());
      // OP_MULT_COMP is handed on as OP_MULT, because the primitives know no component-wise
      // product; taken per component the two are the same.
      for (UInt i = 0; i < a.Size(); ++i)
        out.Push_back(build.Finish(
            build.P(a.entries[i], b.entries[i], op_ == OP_MULT_COMP ? OP_MULT : op_)));
      break;
    case OP_MULT_VOIGT:
      out = Voigt(build, a, b, OP_MULT);
      break;
    case OP_MULT_CONJ_VOIGT:
      out = Voigt(build, a, b, OP_MULT_CONJ);
      break;
    case OP_CROSS:
    case OP_CROSS_REV:
      out = Cross(build, a, b, op_);
      break;
    default:
      RaiseError("The only allowed (vector,vector)->vector operations "
                 << "are OP_ADD, OP_SUB, OP_MULT_COMP and OP_CROSS");
    }
  } else if (da == SCALAR && db == VECTOR) {
    if (op_ != OP_ADD && op_ != OP_SUB && op_ != OP_MULT && op_ != OP_MULT_CONJ)
      RaiseError("The only allowed (scalar,vector)->vector operations "
                 << "are OP_ADD, OP_SUB, OP_MULT, OP_MULT_CONJ and OP_DIV");
    // The scalar is the left operand for each component, so OP_SUB of s and (x, y) gives (s - x, s
    // - y).
    for (UInt i = 0; i < b.Size(); ++i)
      out.Push_back(build.Finish(build.P(a.entries[0], b.entries[i], op_)));
  } else if (da == TENSOR && db == VECTOR) {
    if (op_ != OP_MULT)
      RaiseError("only tesor x vector possible");
    out = TensorTimesVector(build, a, b, second_->GetVecSize());
  } else {
    RaiseError("Arguments must be both of vector type.");
  }
  Store(out, real, imag);
}

void CoefXprBinOp::GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                                StdVector<std::string>& imag) {
  const Operand a = Fetch(first_, firstName_, isAnalytic_);
  const Operand b = Fetch(second_, secondName_, isAnalytic_);
  const Builder build(isComplex_);
  const CoefDimType da = first_->GetDimType(), db = second_->GetDimType();
  StdVector<Entry> out;
  if (da == TENSOR && db == TENSOR) {
    switch (op_) {
    case OP_ADD:
    case OP_SUB:
      if (a.rows != b.rows || a.cols != b.cols)
        RaiseError("Both tensors must have the same dimension");
      numRows = a.rows, numCols = a.cols;
      // With equal shapes the row-by-row lists match element by element, so one flat loop is
      // enough.
      for (UInt k = 0; k < a.Size(); ++k)
        out.Push_back(build.Finish(build.P(a.entries[k], b.entries[k], op_)));
      break;
    case OP_MULT:
    case OP_MULT_CONJ:
      if (a.cols != b.rows)
        RaiseError("Tensors can not be multiplied: First tensor is of size "
                   << a.rows << " x " << a.cols << " and second one is of size " << b.rows << " x "
                   << b.cols);
      // Matching but zero inner sizes would pass the test above and then make MatrixProduct read a
      // missing first term.
      if (a.cols == 0)
        RefuseSizes(op_, a.Size(), b.Size());
      numRows = a.rows, numCols = b.cols;
      out = MatrixProduct(build, a, b, op_);
      break;
    case OP_MULT_TENSOR:
      // Two 3 x 3 tensors give a 9 x 9 result.
      numRows = a.rows * b.rows, numCols = a.cols * b.cols;
      out = Kronecker(build, a, b);
      break;
    default:
      RaiseError("The only allowed (tensor,tensor)->tensor operations "
                 << "are OP_ADD, OP_SUB, OP_MULT, OP_MULT_CONJ and OP_MULT_TENSOR");
    }
  } else if (da == VECTOR && db == VECTOR) {
    numRows = a.Size(), numCols = b.Size();
    if (isComplex_)
      RaiseError("Dyadic multiplication not available for complex valued vectors.");
    // Row m belongs to the first vector and column j to the second. Sizes 3 and 2 give a 3 x 2
    // tensor, with a[2] and b[1] meeting in element 2 * 2 + 1 = 5.
    for (UInt m = 0; m < a.Size(); ++m)
      for (UInt j = 0; j < b.Size(); ++j) {
        std::string t;
        ApplyBinaryFunc(t, a.entries[m].re, b.entries[j].re, op_);
        out.Push_back({IsZeroStr(t) ? "0.0" : W(t), "0.0"});
      }
  } else {
    RaiseError("Arguments must be both of tensor type.");
  }
  Store(out, real, imag);
}

} // namespace Tessaron
