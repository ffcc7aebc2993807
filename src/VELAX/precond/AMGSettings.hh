#ifndef TESSARON_VELAX_PRECOND_AMGSETTINGS_HH
#define TESSARON_VELAX_PRECOND_AMGSETTINGS_HH

#include <memory>

#include "DataInOut/ParamHandling/ParamNode.hh"

namespace Tessaron {

//! Every tuning value of the algebraic multigrid: coarsening thresholds,
//! cycle and smoothing counts, smoother damping.
struct AMGSettings {
  int maxCoarseDepend = 6;      //!< a splitting candidate this strong is taken at once
  int minSystemSize = 200;      //!< a coarser system below this size is not built
  int numPreSmooth = 3;         //!< sweeps before the coarse correction
  int numPostSmooth = 3;        //!< sweeps after the coarse correction
  int cycleParam = 1;           //!< coarse corrections per coarse level: 1 V-, 2 W-cycle
  int numBadCoarsenings = 5;    //!< consecutive bad coarsening steps still accepted
  int gamma = -1;               //!< second splitting pass threshold; off when negative
  double alpha = 0.01;          //!< strength relative to the row's largest off-diagonal
  double strongDiagRatio = 0.0; //!< strength relative to the diagonal
  double forceFineRatio = 1e-10; //!< rows this weakly coupled are made fine
  double badCoarseningRatio = 0.6; //!< a step is bad when nc >= this * nf
  bool logging = true;          //!< stored with every level; nothing depends on it
  double gs_jacobi_omega = 2.0 / 3.0; //!< Jacobi and Gauss-Seidel damping

  // Fixed values without a key.
  bool keepTopology = false;
  int directSolverType = 11;    //!< pardiso
  int interpolationType = 0;    //!< equal weights
  int smootherType = 1;         //!< 0 Gauss-Seidel, 1 Jacobi
};

//! Defaults, then every key present below xml (nothing is inserted).
void ReadSettings(AMGSettings& settings, const std::shared_ptr<ParamNode>& xml);

} // namespace Tessaron

#endif
