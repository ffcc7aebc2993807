#ifndef TESSARON_FORMS_GRADIENTOPERATOR_HH
#define TESSARON_FORMS_GRADIENTOPERATOR_HH

#include "FeBasis/Elements/FeH1.hh"
#include "Forms/BaseBOperator.hh"

namespace Tessaron {

//! Global derivatives of the shape functions of a scalar H1 element at a
//! mapped point, as an n x D matrix (row = shape function, column = global
//! direction). With useVolumeElem the derivatives are taken at the point on
//! the volume neighbour that a surface point carries, with that point's
//! element; a point that carries none is refused. Shared by the gradient
//! and curl operators.
inline void GlobalDerivatives(Matrix<double>& dN, const LocPointMapped& lp, FeH1& fe, UInt dim,
                              bool useVolumeElem, const std::string& operatorName) {
  const LocPointMapped* at = &lp;
  if (useVolumeElem) {
    if (!lp.volumePoint)
      RaiseError(operatorName << ": the operator evaluates on the volume neighbour, but the point carries no "
                                 "point of a volume element");
    at = lp.volumePoint.get();
  }
  fe.GetGlobDerivShFnc(dN, *at, ElemOfPoint(*at), 1);
  if (dN.GetNumRows() != fe.GetNumFncs() || dN.GetNumCols() < dim)
    RaiseError(operatorName << ": the element gives derivatives of " << dN.GetNumRows() << " functions in "
               << dN.GetNumCols() << " directions, but the operator needs " << fe.GetNumFncs() << " functions in "
               << dim);
}

//! The gradient of a scalar H1 field: B is D x n with B[d][i] = dN_i/dx_d.
//! Honours the use-volume-element flag.
template <class FE, UInt D, UInt DOFS, class T>
class GradientOperator : public BaseBOperator {
  static_assert(DOFS == 1 && (D == 2 || D == 3), "the gradient of scalar fields in 2-D and 3-D");

public:
  GradientOperator() : BaseBOperator("GradientOperator") {}
  GradientOperator* Clone() const override { return new GradientOperator(*this); }

  using BaseBOperator::CalcOpMat;
  using BaseBOperator::CalcOpMatTransposed;
  void CalcOpMat(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override { Fill(out, lp, fe, false); }
  void CalcOpMatTransposed(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    Fill(out, lp, fe, true);
  }

  UInt GetDiffOrder() const override { return 1; }
  UInt GetDimDof() const override { return 1; }
  UInt GetDimSpace() const override { return D; }
  UInt GetDimElem() const override { return D; }
  UInt GetDimDMat() const override { return D; }

private:
  void Fill(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe, bool transposed) const {
    Matrix<double> dN;
    GlobalDerivatives(dN, lp, *AsFamily<FE>(fe, "H1"), D, useVolumeElem_, name_);
    const UInt n = dN.GetNumRows();
    ZeroOpMat(out, D, n, transposed);
    for (UInt i = 0; i < n; ++i)
      for (UInt d = 0; d < D; ++d)
        SetOpEntry(out, d, i, dN[i][d], transposed);
  }
};

} // namespace Tessaron

#endif
