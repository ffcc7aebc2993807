/*
 * Builds the 1 × (D·n) matrix that turns the coefficients of a vector field into its divergence,
 * or the transpose of that matrix. Both public calls lead to one shared fill routine, which asks
 * the element for the global shape function derivatives and lays them out in a single row or
 * column.
 */
#ifndef TESSARON_DOMAIN_COEFFUNCTION_SCALARDIVERGENCEOPERATOR_HH
#define TESSARON_DOMAIN_COEFFUNCTION_SCALARDIVERGENCEOPERATOR_HH

#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "Forms/BaseBOperator.hh"

namespace Tessaron {

//! The divergence of a D-component field on an H1 element: one row whose
//! column D·j + k holds dN_j/dx_k (the components of one shape function
//! next to each other).
template <class FE, UInt D, class T>
class ScalarDivergenceOperator : public BaseBOperator {
public:
  ScalarDivergenceOperator() : BaseBOperator("ScalarDivergenceOperator") {}
  ScalarDivergenceOperator* Clone() const override { return new ScalarDivergenceOperator(*this); }

  using BaseBOperator::CalcOpMat;
  using BaseBOperator::CalcOpMatTransposed;
  void CalcOpMat(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    Fill(out, lp, fe, false);
  }
  void CalcOpMatTransposed(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    Fill(out, lp, fe, true);
  }

  UInt GetDiffOrder() const override { return 1; }
  UInt GetDimDof() const override { return D; }
  UInt GetDimSpace() const override { return D; }
  UInt GetDimElem() const override { return D; }
  UInt GetDimDMat() const override { return 1; }

private:
  static void Fill(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe, bool transposed) {
    const UInt nf = fe->GetNumFncs();
    Matrix<double> grad;
    // The cast is unchecked, so fe must really point to an FE. The result is read as
    // grad[function][direction].
    static_cast<FE*>(fe)->GetGlobDerivShFnc(grad, lp, lp.shapeMap->GetElem(), 1);
    if (transposed)
      out.Resize(D * nf, 1);
    else
      out.Resize(1, D * nf);
    out.Init();
    for (UInt j = 0; j < nf; ++j)
      for (UInt k = 0; k < D; ++k) {
        // With D = 2, dN_1/dx_0 lands in entry 2·1 + 0 = 2, right after the two derivatives of
        // function 0.
        if (transposed)
          out[D * j + k][0] = grad[j][k];
        else
          out[0][D * j + k] = grad[j][k];
      }
  }
};

} // namespace Tessaron

#endif
