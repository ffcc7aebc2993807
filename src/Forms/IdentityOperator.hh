#ifndef TESSARON_FORMS_IDENTITYOPERATOR_HH
#define TESSARON_FORMS_IDENTITYOPERATOR_HH

#include <type_traits>

#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/Elements/HCurl/HCurlElems.hh"
#include "Forms/BaseBOperator.hh"

namespace Tessaron {

//! The operator of the shape-function values themselves, one row per
//! component: it maps an element's coefficients to the function's value at a
//! point. FE is the element family (FeH1 or FeHCurl), D the space dimension,
//! DOFS the components per node, T the entry type of the function using it
//! (T and D change only the class, never the matrix).
//!
//! FeH1: B is DOFS x n·DOFS with B[c][i·DOFS + c] = N_i, every other entry 0
//! (the unknowns of a node interleaved). FeHCurl (D 3, DOFS 1): B is the
//! 3 x n matrix of the element's global vector shape functions.
template <class FE, UInt D, UInt DOFS, class T>
class IdentityOperator : public BaseBOperator {
  static_assert(std::is_same_v<FE, FeH1> || std::is_same_v<FE, FeHCurl>, "FeH1 or FeHCurl elements");
  static_assert(!std::is_same_v<FE, FeHCurl> || (D == 3 && DOFS == 1), "HCurl: D 3, DOFS 1");
  static_assert(DOFS >= 1 && DOFS <= 3 && D >= 1 && D <= 3, "D and DOFS from 1 to 3");

public:
  IdentityOperator() = default;
  IdentityOperator* Clone() const override { return new IdentityOperator(*this); }

  using BaseBOperator::CalcOpMat;
  using BaseBOperator::CalcOpMatTransposed;
  void CalcOpMat(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override { Fill(out, lp, fe, false); }
  void CalcOpMatTransposed(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    Fill(out, lp, fe, true);
  }

  UInt GetDiffOrder() const override { return 0; }
  UInt GetDimDof() const override { return DOFS; }
  UInt GetDimSpace() const override { return D; }
  UInt GetDimElem() const override { return D; }
  //! 1 for every DOFS and family.
  UInt GetDimDMat() const override { return 1; }

private:
  void Fill(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe, bool transposed) const {
    if constexpr (std::is_same_v<FE, FeHCurl>)
      FillHCurl(out, lp, fe, transposed);
    else
      FillH1(out, lp, fe, transposed);
  }

  void FillH1(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe, bool transposed) const {
    FeH1* h1 = AsFamily<FeH1>(fe, "H1");
    const UInt n = h1->GetNumFncs();
    ZeroOpMat(out, DOFS, n * DOFS, transposed);
    for (UInt c = 0; c < DOFS; ++c) {
      h1->GetShFnc(values_, lp.lp, ElemOfPoint(lp), c);
      CheckCount(values_.GetSize(), n);
      for (UInt i = 0; i < n; ++i)
        SetOpEntry(out, c, i * DOFS + c, values_[i], transposed);
    }
  }

  void FillHCurl(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe, bool transposed) const {
    FeHCurl* edge = AsFamily<FeHCurl>(fe, "HCurl");
    if (!transposed) {
      edge->GetShFnc(out, lp, ElemOfPoint(lp), 0);
      return;
    }
    Matrix<double> functions;
    edge->GetShFnc(functions, lp, ElemOfPoint(lp), 0);
    out.Resize(functions.GetNumCols(), functions.GetNumRows());
    for (UInt r = 0; r < functions.GetNumRows(); ++r)
      for (UInt i = 0; i < functions.GetNumCols(); ++i)
        out[i][r] = functions[r][i];
  }

  //! Work buffer of the shape-function values (called at every point).
  mutable Vector<double> values_;

  void CheckCount(UInt got, UInt n) const {
    if (got != n)
      RaiseError("IdentityOperator: the element gave " << got << " shape-function values, but has " << n
                 << " functions");
  }
};

} // namespace Tessaron

#endif
