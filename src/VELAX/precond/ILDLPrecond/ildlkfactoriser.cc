/*
 * Provides two factorisers that thin each computed row by fill level and leave the arithmetic to
 * EliminateIncompleteLDL. Both pass a level vector, which turns on level tracking there and comes
 * back parallel to colInd and values. One reads its bound from the parameters and can write the
 * levels to a file; the other fixes the bound at 0.
 */
#include "VELAX/precond/ILDLPrecond/ildlkfactoriser.hh"

#include <cstdio>

#include "General/Exception.hh"
#include "VELAX/precond/ILDLPrecond/ildlelimination.hh"

namespace Tessaron {

template <class T>
ILDLKFactoriser<T>::ILDLKFactoriser(ParamPtr xml, ParamPtr infoNode)
    : BaseILDLFactoriser<T>(std::move(xml), std::move(infoNode)) {
  this->xml_->Get("ILDLK", ParamNode::INSERT)->GetValue("logging", logging_, ParamNode::INSERT);
}

template <class T>
void ILDLKFactoriser<T>::Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                                   std::vector<UInt>& colInd, std::vector<T>& values, bool) {
  this->sysMatDim_ = A.GetNumCols();
  ParamPtr node = this->xml_->Get("ILDLK", ParamNode::INSERT);
  // Reset before reading, so that the level of an earlier call cannot carry over.
  level_ = 1;
  node->GetValue("level", level_, ParamNode::INSERT);
  const UInt bound = level_;
  std::vector<UInt> levels;
  EliminateIncompleteLDL(A, diag, rowPtr, colInd, values, &levels, "ILDLKFactoriser::Factorise",
                         [bound](UInt, ILDLRowList<T>& row) {
                           // The rule runs after all updates of the row, when each level is the
                           // minimum over the updates that reached the entry. With a bound of 1,
                           // fill from two level 0 entries (0 + 0 + 1 = 1) stays, while fill from
                           // levels 1 and 0 (level 2) goes.
                           row.RemoveIf([&](UInt j) { return row.Level(j) > bound; });
                         });
  std::string levelsFile;
  node->GetValue("saveLevelsFile", levelsFile, ParamNode::INSERT);
  if (!levelsFile.empty())
    ExportFillLevels(levelsFile, rowPtr, colInd, levels);
}

template <class T>
void ILDLKFactoriser<T>::ExportFillLevels(const std::string& fileName, const std::vector<UInt>& rowPtr,
                                          const std::vector<UInt>& colInd, const std::vector<UInt>& levels) {
  std::FILE* file = std::fopen(fileName.c_str(), "w");
  if (!file)
    RaiseError("ILDLPrecond::ExportFillLevels: Cannot open file " << fileName << " for writing!");
  // rowPtr must hold n + 1 offsets, so it has one element even for an empty matrix; an empty
  // vector would make this subtraction wrap.
  const UInt n = UInt(rowPtr.size()) - 1;
  std::fprintf(file, "%%%%MatrixMarket matrix coordinate real general\n");
  std::fprintf(file, "%%\n%% Fill-levels of entries in matrix factor U = L^T\n");
  std::fprintf(file, "%d\t%d\t%d\n", int(n), int(n), int(rowPtr[n]));
  // Rows and columns are written counting from 1, as MatrixMarket requires.
  for (UInt i = 0; i < n; ++i)
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      std::fprintf(file, "%6d\t%6d\t%6d\n", int(i + 1), int(colInd[k] + 1), int(levels[k] + 1));
  // Buffered output may reach the disk as late as fclose, so a failed write can first show up
  // here.
  if (std::fclose(file) != 0)
    RaiseWarning("ILDLPrecond::ExportFillLevels: Could not close file " << fileName << " after writing!");
}

template <class T>
void ILDL0Factoriser<T>::Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                                   std::vector<UInt>& colInd, std::vector<T>& values, bool) {
  this->sysMatDim_ = A.GetNumCols();
  // Fill entries have level 1 or more: a bound of 0 keeps A's own pattern.
  std::vector<UInt> levels;
  // An entry of A that also receives updates keeps level 0, because the elimination takes the
  // minimum, so it survives this rule.
  EliminateIncompleteLDL(A, diag, rowPtr, colInd, values, &levels, "ILDL0Factoriser::Factorise",
                         [](UInt, ILDLRowList<T>& row) { row.RemoveIf([&](UInt j) { return row.Level(j) > 0; }); });
}

template class ILDLKFactoriser<Double>;
template class ILDLKFactoriser<Complex>;
template class ILDL0Factoriser<Double>;
template class ILDL0Factoriser<Complex>;

} // namespace Tessaron
