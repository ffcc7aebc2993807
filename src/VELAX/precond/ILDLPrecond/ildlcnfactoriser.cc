/*
 * Computes the factor by handing EliminateIncompleteLDL a dropping rule whose bound changes from
 * row to row. The rule keeps one running sum per column, shared by the rows of a single Factorise
 * call, and relies on rows arriving in ascending order. No fill levels are tracked.
 */
#include "VELAX/precond/ILDLPrecond/ildlcnfactoriser.hh"

#include <cmath>
#include <iostream>

#include "General/Exception.hh"
#include "VELAX/precond/ILDLPrecond/ildlelimination.hh"

namespace Tessaron {

template <class T>
ILDLCNFactoriser<T>::ILDLCNFactoriser(ParamPtr xml, ParamPtr infoNode)
    : BaseILDLFactoriser<T>(std::move(xml), std::move(infoNode)) {
  RaiseWarning("The ILDLCNFactoriser is still in an experimental state. "
               << "Do not use is for production runs!");
}

template <class T>
void ILDLCNFactoriser<T>::Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                                    std::vector<UInt>& colInd, std::vector<T>& values, bool) {
  const UInt n = A.GetNumCols();
  this->sysMatDim_ = n;
  Double tau = 0.01;
  this->xml_->Get("ILDLCN", ParamNode::INSERT)->GetValue("threshold", tau, ParamNode::INSERT);
  if (!(tau > 0.0 && tau <= 1.0))
    RaiseError("ILDLCNFactoriser::Factorise: Dropping threshold tau = " << tau
               << ", but should be in (0,1]. Check setting of " << "ILDLPRECOND_tau parameter");

  // The running sums v_j of the incremental condition estimate.
  std::vector<T> sums(n, T(0.0));
  auto drop = [&](UInt i, ILDLRowList<T>& row) {
    // Rows before i have made all their additions to sums[i], since a row holds columns above its
    // own index. The larger modulus is at least 1, so the bound never exceeds tau: sums[i] = 0.5
    // offers 0.5 and -1.5, hence e = -1.5 and, for tau = 0.01, a bound of about 0.0067.
    const T w = sums[i];
    const T e = std::abs(T(1.0) - w) > std::abs(T(-1.0) - w) ? T(1.0) - w : T(-1.0) - w;
    // The sums are updated before the row is thinned, so dropped entries count as well.
    for (UInt j = row.Next(row.Head()); j != ILDLRowList<T>::END; j = row.Next(j))
      sums[j] += row.Value(j) * e;
    const Double estimate = std::abs(e);
    std::cerr << " Row norm estimate = " << estimate << "\n";
    const Double bound = tau / estimate;
    row.RemoveIf([&](UInt j) { return std::abs(row.Value(j)) <= bound; });
  };
  EliminateIncompleteLDL(A, diag, rowPtr, colInd, values, nullptr, "ILDLCNFactoriser::Factorise", drop);
}

template class ILDLCNFactoriser<Double>;
template class ILDLCNFactoriser<Complex>;

} // namespace Tessaron
