#ifndef TESSARON_DOMAIN_COEFFUNCTION_ANALYTICPARTS_HH
#define TESSARON_DOMAIN_COEFFUNCTION_ANALYTICPARTS_HH

#include <array>
#include <memory>
#include <string>

#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"

// What the expression and the time/frequency functions share: both keep,
// per part (real, then imaginary), a scalar text, a vector list and a tensor
// list, so they hand out their texts and their complex parts alike. PARTS is
// a std::array of one (real function) or two part records with the members
// scalar, vector and tensor.

namespace Tessaron {

template <class PARTS> constexpr bool IS_COMPLEX_PARTS = std::tuple_size<PARTS>::value == 2;

template <class PARTS>
void StrScalarOf(const PARTS& parts, std::string& real, std::string& imag) {
  real = parts[0].scalar;
  imag = IS_COMPLEX_PARTS<PARTS> ? parts.back().scalar : "0.0";
}

//! The texts of a vector (member &P::vector) or tensor list.
template <class PARTS, class LIST>
void StrListOf(const PARTS& parts, LIST member, StdVector<std::string>& real,
               StdVector<std::string>& imag) {
  real = parts[0].*member;
  imag = IS_COMPLEX_PARTS<PARTS> ? parts.back().*member : ZeroTexts(real.GetSize());
}

//! Gives every handle of part p (handles[p], one or more) its expression
//! text(p). When one does not parse, the handles set before get their
//! previous expressions back and the parser's error goes on: a refused
//! set-up changes nothing.
template <std::size_t N, class TEXT>
void SetExprsOrRestore(MathParser* mp, const std::array<StdVector<MathParser::Handle>, N>& handles,
                       TEXT text) {
  std::array<std::string, N> previous;
  for (UInt p = 0; p < N; ++p)
    previous[p] = mp->GetExpr(handles[p][0]);
  for (UInt p = 0; p < N; ++p) {
    const std::string expr = text(p);
    for (UInt i = 0; i < handles[p].GetSize(); ++i) {
      try {
        mp->SetExpr(handles[p][i], expr);
      } catch (...) {
        for (UInt q = 0; q <= p; ++q)
          for (UInt j = 0; j < (q < p ? handles[q].GetSize() : i); ++j)
            mp->SetExpr(handles[q][j], previous[q]);
        throw;
      }
    }
  }
}

//! The same for part records with one handle each (member handle).
template <class PARTS, class TEXT>
void SetExprsOrRestore(MathParser* mp, const PARTS& parts, TEXT text) {
  std::array<StdVector<MathParser::Handle>, std::tuple_size<PARTS>::value> handles;
  for (UInt p = 0; p < parts.size(); ++p)
    handles[p].Push_back(parts[p].handle);
  SetExprsOrRestore(mp, handles, text);
}

//! A real function's only part: itself; any other part is refused.
template <class SELF> std::shared_ptr<CoefFunction> RealPartOfReal(SELF& self, ComplexPart part) {
  if (part != REAL_PART)
    RaiseError("Can only return the real-part of a real-valued coefFunction");
  return self.shared_from_this();
}

//! GetComplexPart of a text-based function: a real function gives itself;
//! a complex one itself for Complex, a new REAL function of the part's texts
//! for RealPart and ImaginaryPart, and null otherwise.
template <class REAL, class SELF, class PARTS>
std::shared_ptr<CoefFunction> TextComplexPart(SELF& self, ComplexPart part, MathParser* mp,
                                              const PARTS& parts, UInt numRows, UInt numCols) {
  if constexpr (!IS_COMPLEX_PARTS<PARTS>) {
    return RealPartOfReal(self, part);
  } else {
    if (part == COMPLEX_PART)
      return self.shared_from_this();
    if (part != REAL_PART && part != IMAG_PART)
      return nullptr;
    const auto& src = parts[part == REAL_PART ? 0 : 1];
    auto result = std::make_shared<REAL>(mp);
    switch (self.GetDimType()) {
    case CoefFunction::SCALAR:
      result->SetScalar({src.scalar});
      break;
    case CoefFunction::VECTOR:
      result->SetVector({src.vector});
      break;
    case CoefFunction::TENSOR:
      result->SetTensor({src.tensor}, numRows, numCols);
      break;
    default:
      RaiseError("Unknown dimType");
    }
    return result;
  }
}

} // namespace Tessaron

#endif
