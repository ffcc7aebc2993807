/*
 * Computes the factor with a dropping rule in two stages: a threshold relative to the row's
 * 1-norm, then a cap on the row length. The cap is worked out once per Factorise call from the
 * mean row length of A, and the rule applies it to each row that EliminateIncompleteLDL hands
 * over. Ties at the cap are settled by column, so the result is deterministic.
 */
#include "VELAX/precond/ILDLPrecond/ildltpfactoriser.hh"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

#include "General/Exception.hh"
#include "VELAX/precond/ILDLPrecond/ildlelimination.hh"

namespace Tessaron {

template <class T>
ILDLTPFactoriser<T>::ILDLTPFactoriser(ParamPtr xml, ParamPtr infoNode)
    : BaseILDLFactoriser<T>(std::move(xml), std::move(infoNode)) {
  RaiseWarning("The ILDLTPFactoriser is still in an experimental state. "
               << "Do not use is for production runs!");
}

template <class T>
void ILDLTPFactoriser<T>::Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                                    std::vector<UInt>& colInd, std::vector<T>& values, bool) {
  const UInt n = A.GetNumCols();
  this->sysMatDim_ = n;
  ParamPtr node = this->xml_->Get("ILDLTP", ParamNode::INSERT);
  Double tau = 0.01;
  UInt fillVal = 2;
  node->GetValue("threshold", tau, ParamNode::INSERT);
  node->GetValue("fillVal", fillVal, ParamNode::INSERT);
  // Written as a negated range so that a NaN threshold is refused too.
  if (!(tau > 0.0 && tau <= 1.0))
    RaiseError("ILDLTPFactoriser::Factorise: Dropping threshold tau = " << tau
               << ", but should be in (0,1]. Check setting of " << "ILDLPRECOND_tau parameter");
  if (fillVal == 0)
    RaiseError("ILDLTPFactoriser::Factorise: fill value factor fillVal = " << fillVal
               << ", but should be positive integer. Check setting " << "of ILDLPRECOND_fillVal parameter");
  // fillVal times the mean number of strictly upper entries per row of A,
  // rounded to the nearest integer (halves upwards).
  const Double mean = n == 0 ? 0.0 : (Double(A.GetNnz()) - n) / (2.0 * n);
  // With a mean of 2.5 and fillVal 2 the cap is 2 * 3 = 6. A mean below 0.5 rounds to 0, which
  // gives a cap of 0 whatever fillVal is.
  const UInt maxLen = fillVal * UInt(std::floor(mean + 0.5));

  // Scratch space shared by all rows; a row has fewer than n entries, so the reserve avoids
  // reallocation.
  std::vector<Double> magnitudes;
  magnitudes.reserve(n);
  auto drop = [&](UInt, ILDLRowList<T>& row) {
    Double norm = 0.0;
    for (UInt j = row.Next(row.Head()); j != ILDLRowList<T>::END; j = row.Next(j))
      norm += std::abs(row.Value(j));
    const Double bound = tau * norm;
    // The comparison is strict, so a row of zeros (bound 0) loses nothing here. For values 3, 1
    // and 0.02 with tau 0.01 the bound is 0.0402 and 0.02 goes.
    UInt count = row.RemoveIf([&](UInt j) { return std::abs(row.Value(j)) < bound; });
    if (count <= maxLen)
      return;
    // Handled apart because the index maxLen - 1 used below would wrap for 0.
    if (maxLen == 0) {
      row.RemoveIf([](UInt) { return true; });
      return;
    }
    magnitudes.clear();
    for (UInt j = row.Next(row.Head()); j != ILDLRowList<T>::END; j = row.Next(j))
      magnitudes.push_back(std::abs(row.Value(j)));
    // Descending order puts the maxLen-th largest modulus at index maxLen - 1, without a full
    // sort; count > maxLen guarantees that the index exists.
    std::nth_element(magnitudes.begin(), magnitudes.begin() + (maxLen - 1), magnitudes.end(),
                     std::greater<Double>());
    const Double cut = magnitudes[maxLen - 1];
    UInt ties = 0;
    count = row.RemoveIf([&](UInt j) {
      const Double a = std::abs(row.Value(j));
      ties += a == cut;
      return a < cut;
    });
    if (count > maxLen) {
      const UInt excess = count - maxLen;
      if (ties < excess)
        RaiseError("Internal error. My master cannot program :(");
      // Keep the tied entries of smallest column.
      UInt keepTies = ties - excess;
      // RemoveIf asks once per column in ascending order, which lets the counter favour small
      // columns. For moduli 5, 3, 3, 1 and a cap of 2, cut is 3, three entries remain, excess is
      // 1, and the first 3 stays.
      count = row.RemoveIf([&](UInt j) {
        if (std::abs(row.Value(j)) != cut)
          return false;
        if (keepTies > 0) {
          --keepTies;
          return false;
        }
        return true;
      });
    }
    if (count > maxLen) {
      std::cerr << "\n\n TIE still there!\n" << "listLength = " << count << "\n";
      RaiseError("FUBAR!!!");
    }
  };
  EliminateIncompleteLDL(A, diag, rowPtr, colInd, values, nullptr, "ILDLTPFactoriser::Factorise", drop);
}

template class ILDLTPFactoriser<Double>;
template class ILDLTPFactoriser<Complex>;

} // namespace Tessaron
