#ifndef TESSARON_FORMS_CURLOPERATOR_HH
#define TESSARON_FORMS_CURLOPERATOR_HH

#include "FeBasis/Elements/FeH1.hh"
#include "Forms/BaseBOperator.hh"
#include "Forms/GradientOperator.hh"

namespace Tessaron {

//! The curl of an H1 field. In 2-D the field is scalar and B is 2 x n:
//! B[0][i] = dN_i/dy, B[1][i] = -dN_i/dx. In 3-D the field has three
//! components (column 3i + c) and B is 3 x 3n, zero but for
//!   B[0][3i+1] = -dN_i/dz, B[0][3i+2] =  dN_i/dy,
//!   B[1][3i]   =  dN_i/dz, B[1][3i+2] = -dN_i/dx,
//!   B[2][3i]   = -dN_i/dy, B[2][3i+1] =  dN_i/dx.
//! The use-volume-element flag is ignored.
template <class FE, UInt D, class T>
class CurlOperator : public BaseBOperator {
  static_assert(D == 2 || D == 3, "the curl in 2-D and 3-D");

public:
  CurlOperator() : BaseBOperator(D == 2 ? "CurlOperator2D" : "CurlOperator3D") {}
  CurlOperator* Clone() const override { return new CurlOperator(*this); }

  using BaseBOperator::CalcOpMat;
  using BaseBOperator::CalcOpMatTransposed;
  void CalcOpMat(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override { Fill(out, lp, fe, false); }
  void CalcOpMatTransposed(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    Fill(out, lp, fe, true);
  }

  UInt GetDiffOrder() const override { return 1; }
  UInt GetDimDof() const override { return D == 2 ? 1 : 3; }
  UInt GetDimSpace() const override { return D; }
  UInt GetDimElem() const override { return D; }
  UInt GetDimDMat() const override { return D; }

private:
  void Fill(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe, bool transposed) const {
    Matrix<double> dN;
    GlobalDerivatives(dN, lp, *AsFamily<FE>(fe, "H1"), D, false, name_);
    const UInt n = dN.GetNumRows();
    ZeroOpMat(out, D, D == 2 ? n : 3 * n, transposed);
    auto set = [&out, transposed](UInt r, UInt c, double v) { SetOpEntry(out, r, c, v, transposed); };
    for (UInt i = 0; i < n; ++i) {
      const double* g = dN[i];
      if constexpr (D == 2) {
        set(0, i, g[1]);
        set(1, i, -g[0]);
      } else {
        set(0, 3 * i + 1, -g[2]);
        set(0, 3 * i + 2, g[1]);
        set(1, 3 * i, g[2]);
        set(1, 3 * i + 2, -g[0]);
        set(2, 3 * i, -g[1]);
        set(2, 3 * i + 1, g[0]);
      }
    }
  }
};

} // namespace Tessaron

#endif
