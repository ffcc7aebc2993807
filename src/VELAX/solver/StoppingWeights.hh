#ifndef TESSARON_VELAX_SOLVER_STOPPINGWEIGHTS_HH
#define TESSARON_VELAX_SOLVER_STOPPINGWEIGHTS_HH

#include <map>
#include <vector>

#include "MatVec/BaseVector.hh"

namespace Tessaron {

//! Rows of an iterative solver's operands that its stopping norm weighs by
//! a factor. A penalty Dirichlet row reads P u_r + (its couplings) = P u_D,
//! P being 1e12 times the largest diagonal magnitude: in the plain norm its
//! right-hand side swamps every other row of b, and its rounding every other
//! row of b - A x. Weighed by 1e-12 it reads like a row of the matrix's own
//! size that asks u_r = u_D.
class StoppingWeights {
public:
  //! rows: per block of the operands (block 0 of a single vector), the
  //! 0-based rows weighed by weight; the others keep weight 1.
  StoppingWeights(std::map<UInt, std::vector<UInt>> rows, Double weight);

  //! The Euclidean norm of v with the listed rows weighed.
  Double Norm(const BaseVector& v) const;
  //! Multiplies the listed rows of v by the weight, in place.
  void Weigh(BaseVector& v) const;

private:
  std::map<UInt, std::vector<UInt>> rows_;
  Double weight_;
};

} // namespace Tessaron

#endif
