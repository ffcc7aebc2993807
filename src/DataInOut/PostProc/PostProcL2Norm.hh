#ifndef TESSARON_DATAINOUT_POSTPROC_POSTPROCL2NORM_HH
#define TESSARON_DATAINOUT_POSTPROC_POSTPROCL2NORM_HH

#include "DataInOut/PostProc/PostProc.hh"

namespace Tessaron {

class CoefFunction;
class MathParser;

//! The L2 norm, per region, of a finite-element solution minus an analytic
//! field ("L2Norm"), absolute or relative to the field's norm, as a history
//! result. The solution is the coefficient function the input's PDE holds
//! for the input's type; the field is given by one expression per dof.
class PostProcL2Norm : public PostProc {
public:
  //! Takes the domain's expression parser.
  explicit PostProcL2Norm(Grid* grid);
  ~PostProcL2Norm() override;

  //! Reads the keys of the `L2Norm` element.
  void ReadKeys(const std::shared_ptr<ParamNode>& method);

  //! Builds the region output, then takes the solution from the input's PDE
  //! (refused when the input has none).
  void SetInputResult(std::shared_ptr<BaseResult> input) override;
  //! Integrates every region of the output (or sets NaN in steps that
  //! computeSolutionSteps leaves out).
  void Apply() override;

  //! The solution side: the PDE computing the input, the dimension of the
  //! solution's grid and its number of dofs (below 2: a scalar problem).
  //! Sets the unit and builds the difference and reference functions.
  void SetSolution(BasePDE& pde, UInt gridDim, UInt numSolutionDofs);

private:
  //! Sums of |difference|² and |reference|² over the region's elements.
  void IntegrateRegion(const std::string& region, double& diffSum, double& refSum) const;
  bool ComputesThisStep() const;

  std::string resultName;
  int integrationOrder = 0;
  std::string mode;
  std::string computeSolutionSteps;
  StdVector<std::string> refDofNames;
  StdVector<std::string> realFuncs;
  StdVector<std::string> imagFuncs;
  StdVector<std::string> coordExprs;
  StdVector<std::string> coordImagExprs;
  MathParser* parser;
  std::shared_ptr<CoefFunction> differenceFct;
  std::shared_ptr<CoefFunction> referenceFct;
  BasePDE* pde_ = nullptr;
};

} // namespace Tessaron

#endif
