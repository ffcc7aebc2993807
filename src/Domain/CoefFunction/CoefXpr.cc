/*
 * Sets up two-operand expressions and supplies the string primitives that write a single real or
 * complex operation as parser text. The constructor settles result kind, flags and coordinate
 * system before it stores the operands, then draws two fresh variable names from a process-wide
 * counter. RegisterOperands later hands out the operands under those same names, so strings
 * written with the names and the map filled here agree. Zero tests look at the text alone, so
 * terms are simplified only for the spellings IsZeroStr knows.
 */
#include "Domain/CoefFunction/CoefXpr.hh"

#include <initializer_list>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

std::string W(const std::string& x) { return "(" + x + ")"; }

//! Tokens joined with two blanks between neighbours.
std::string J(std::initializer_list<std::string> tokens) {
  std::string out;
  for (const std::string& t : tokens) {
    // The position of a token, not the text gathered so far, decides on the blanks, so an empty
    // first token still gets its separator.
    if (!out.empty() || &t != tokens.begin())
      out += "  ";
    out += t;
  }
  return out;
}

bool Z(const std::string& x) { return IsZeroStr(x); }

} // namespace

CoefXpr::~CoefXpr() = default;

void CoefXpr::GetStrScalar(std::string&, std::string&) { RaiseError("Not implemented here"); }

void CoefXpr::GetStrVector(StdVector<std::string>&, StdVector<std::string>&) {
  RaiseError("Not implemented here");
}

void CoefXpr::GetStrTensor(UInt&, UInt&, StdVector<std::string>&, StdVector<std::string>&) {
  RaiseError("Not implemented here");
}

CoefXprBinOp::CoefXprBinOp(MathParser* mp, std::shared_ptr<CoefFunction> first,
                           std::shared_ptr<CoefFunction> second, CoefXprOpType op)
    : CoefXpr(mp), op_(op) {
  // Checked before the operands are touched, so a wrong operation is reported ahead of any
  // complaint about their kinds.
  if (NumOperands(op) != 2)
    RaiseError("Operand must have exactly 2 operands");
  dimType_ = DetermineDimType(first, second, op);
  // One operand that is not analytic is enough to make the builders use variable names for both,
  // while one complex operand makes the whole result complex.
  isAnalytic_ = first->IsAnalytic() && second->IsAnalytic();
  isComplex_ = first->IsComplex() || second->IsComplex();
  dependType_ = MaxDependType(first->GetDependType(), second->GetDependType());
  CoordSystem* a = first->GetCoordinateSystem();
  CoordSystem* b = second->GetCoordinateSystem();
  // A missing coordinate system is compatible with any other; only two different non-null pointers
  // are refused.
  if (a && b && a != b)
    RaiseError("Case of two distinct coordinate systemw within one expression is not tested yet");
  coordSys_ = a ? a : b;
  // The moves come after the last use of the parameters, which are empty from here on.
  first_ = std::move(first);
  second_ = std::move(second);
  // Drawn last, so a refused expression uses up no names.
  firstName_ = GenerateVarName();
  secondName_ = GenerateVarName();
}

void CoefXprBinOp::RegisterOperands(std::map<std::string, std::shared_ptr<CoefFunction>>& vars) {
  // An entry already stored under the name is replaced.
  vars[firstName_] = first_;
  vars[secondName_] = second_;
}

// ---- primitives ---------------------------------------------------------------

UInt NumOperands(CoefXprOpType op) {
  if (op == OP_NONE)
    return 0;
  // The range tests rest on the numeric order of the enumerators: 1 to 12 take two operands, 13 to
  // 20 take one. Negative values fall through to the error as well.
  if (op >= OP_ADD && op <= POW)
    return 2;
  if (op > POW && op <= 20)
    return 1;
  RaiseError("Case not implemented");
}

std::string OpString(CoefXprOpType op) {
  switch (op) {
  case OP_NONE:
    return "";
  case OP_ADD:
    return "+";
  case OP_SUB:
    return "-";
  case OP_MULT:
  // Conjugation has no symbol of its own; it shows only in the signs that ApplyBinaryFuncComplex
  // picks.
  case OP_MULT_CONJ:
    return "*";
  case OP_MULT_TENSOR:
    return "\xE2\x8A\x97";
  case OP_DIV:
    return "/";
  default:
    RaiseError("No string representation for operand type");
  }
}

std::string OpName(CoefXprOpType op) {
  // Indexed by the enumerator's value, so the order must follow CoefXprOpType. Values outside the
  // table are named by number, 13 as "operation 13".
  static const char* const names[] = {"OP_NONE",       "OP_ADD",        "OP_SUB",
                                      "OP_MULT",       "OP_MULT_COMP",  "OP_MULT_CONJ",
                                      "OP_MULT_VOIGT", "OP_MULT_CONJ_VOIGT", "OP_MULT_TENSOR",
                                      "OP_DIV",        "OP_CROSS",      "OP_CROSS_REV",
                                      "POW"};
  if (op >= OP_NONE && op <= POW)
    return names[op];
  return "operation " + std::to_string(static_cast<int>(op));
}

bool IsZeroStr(const std::string& s) {
  // Only these exact spellings count. "0.00" or "((0.0))" is treated as an ordinary term, which
  // costs a longer string but keeps its value.
  return s == "0" || s == "0.0" || s == "(0)" || s == "(0.0)";
}

void ApplyBinaryFunc(std::string& result, const std::string& a, const std::string& b,
                     CoefXprOpType op) {
  switch (op) {
  case OP_ADD:
  case OP_SUB:
  case OP_MULT:
  case OP_MULT_CONJ:
  case OP_DIV:
    // Collapses only when both strings are zero; one zero operand is still written out. Each
    // operand gets its own parentheses so that its inner operators can not bind to the new one:
    // "a" and "b" under OP_ADD give "((a)  +  (b))".
    result = Z(a) && Z(b) ? "0.0" : W(J({W(a), OpString(op), W(b)}));
    return;
  case OP_MULT_TENSOR:
    // The parser text needs a plain "*", not the symbol OpString returns for this operation.
    result = Z(a) && Z(b) ? "0.0" : W(J({W(a), "*", W(b)}));
    return;
  case POW:
    result = W(J({W(a), "^", W(b)}));
    return;
  default: {
    const std::string symbol = OpString(op);
    RaiseError(" Unknown operand type '" << symbol << "' to ApplyBinaryFunc");
  }
  }
}

void ApplyBinaryFuncComplex(std::string& real, std::string& imag, const std::string& re1,
                            const std::string& re2, const std::string& im1, const std::string& im2,
                            CoefXprOpType op) {
  // Both parts are built in locals and assigned at the end, because the imaginary part still reads
  // inputs that the real output may alias.
  std::string re, im;
  switch (op) {
  case OP_ADD:
  case OP_SUB: {
    const std::string s = OpString(op);
    re = Z(re1) && Z(re2) ? "0.0" : W(J({W(re1), s, W(re2)}));
    im = Z(im1) && Z(im2) ? "0.0" : W(J({W(im1), s, W(im2)}));
    break;
  }
  case OP_MULT:
  case OP_MULT_TENSOR:
  case OP_MULT_CONJ: {
    // One operand that is zero in both parts makes the product zero. Past this test each operand
    // has at least one part not known to be zero, which the shortcuts below rely on.
    if ((Z(re1) && Z(im1)) || (Z(re2) && Z(im2))) {
      re = im = "0.0";
      break;
    }
    const bool conj = op == OP_MULT_CONJ;
    // The real part is re1 re2 - im1 im2, with a plus for the conjugate. A product with a known
    // zero factor is dropped: for im1 = "0.0" only re1 re2 remains.
    if (Z(re1) || Z(re2))
      re = W(J({conj ? "(" : "- (", W(im1), "*", W(im2), ")"}));
    else if (Z(im1) || Z(im2))
      re = W(J({"(", W(re1), "*", W(re2), ")"}));
    else
      re = W(J({"(", W(re1), "*", W(re2), conj ? ") + (" : ") - (", W(im1), "*", W(im2), ")"}));
    // The imaginary part is re1 im2 + im1 re2, where the conjugate flips the sign of the first
    // product only. A real first operand therefore leaves re1 im2, or its negative under
    // OP_MULT_CONJ.
    if (Z(re1) || Z(im2))
      im = W(J({"(", W(im1), "*", W(re2), ")"}));
    else if (Z(im1) || Z(re2))
      im = W(J({conj ? "-(" : "(", W(re1), "*", W(im2), ")"}));
    else
      im = W(J({conj ? "-(" : "(", W(re1), "*", W(im2), ") + (", W(im1), "*", W(re2), ")"}));
    break;
  }
  case OP_DIV: {
    // Squared magnitude of the divisor, shared by both parts. For (1 + 2i) / (3 + 4i) it is 25,
    // the real part (3 + 8) / 25 = 0.44 and the imaginary part (6 - 4) / 25 = 0.08.
    const std::string d = W(J({"(", W(re2), "*", W(re2), ") + (", W(im2), "*", W(im2), ")"}));
    re = W(J({"((", W(re1), "*", W(re2), ")+(", W(im1), "*", W(im2), "))/(", d, ")"}));
    im = W(J({"((", W(im1), "*", W(re2), ")-(", W(re1), "*", W(im2), ")) / (", d, ")"}));
    break;
  }
  case POW:
    RaiseError("Complex POW operation not implemented");
  default:
    RaiseError("Missing operand type");
  }
  real = re;
  imag = im;
}

CoefDimType DetermineDimType(std::shared_ptr<CoefFunction> first,
                             std::shared_ptr<CoefFunction> second, CoefXprOpType op) {
  using E = CoefFunctionEnums;
  // Only pairs of vectors and pairs of tensors look at op here. For two scalars and for mixed
  // kinds the result follows from the kinds alone, and the operation is checked when the strings
  // are built.
  const CoefDimType a = first->GetDimType(), b = second->GetDimType();
  if (a == E::SCALAR && b == E::SCALAR)
    return E::SCALAR;
  if (a == E::VECTOR && b == E::VECTOR) {
    switch (op) {
    case OP_MULT:
    case OP_MULT_CONJ:
      return E::SCALAR;
    case OP_MULT_TENSOR:
      return E::TENSOR;
    case OP_DIV:
      RaiseError("Division of two vectors not defined");
    case OP_ADD:
    case OP_SUB:
    case OP_MULT_COMP:
    case OP_MULT_VOIGT:
    case OP_MULT_CONJ_VOIGT:
    case OP_CROSS:
    case OP_CROSS_REV:
      return E::VECTOR;
    default:
      RaiseError("Operation for vector type not defined");
    }
  }
  if (a == E::TENSOR && b == E::TENSOR) {
    switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MULT:
    case OP_MULT_CONJ:
    case OP_MULT_TENSOR:
      return E::TENSOR;
    case OP_DIV:
      RaiseError("Division of two tensors not defined");
    default:
      RaiseError("Operation for vector type not defined");
    }
  }
  if (a == E::NO_DIM && b == E::NO_DIM)
    RaiseError("Could not determine dimensionality");
  // The order of the operands matters for tensors: tensor with vector is accepted, vector with
  // tensor ends in the error below.
  if ((a == E::VECTOR && b == E::SCALAR) || (a == E::SCALAR && b == E::VECTOR) ||
      (a == E::TENSOR && b == E::VECTOR))
    return E::VECTOR;
  if (a == E::TENSOR && b == E::SCALAR)
    return E::TENSOR;
  RaiseError("Can not apply a function on arguments of type " << CoefDimTypeEnum.ToString(a)
             << " and " << CoefDimTypeEnum.ToString(b));
}

std::string GenerateVarName() {
  static unsigned long counter = 0;
  unsigned long c = counter++;
  std::string digits;
  // The loop runs at least once, so the count 0 still yields a digit, "_a". Digits are put in
  // front, lowest first: 26 gives 'a', then 'b', hence "_ba".
  do {
    digits.insert(digits.begin(), static_cast<char>('a' + c % 26));
    c /= 26;
  } while (c > 0);
  return "_" + digits;
}

} // namespace Tessaron
