// The report of an L2 space: per element its virtual nodes by entity with
// their equations and algebraic-system places, then the table of all
// virtual nodes.
#include <algorithm>
#include <iomanip>
#include <iostream>

#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceL2.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

// Unlike the base class report, this one stops with an error when there is no algebraic system. It
// reads elemEntityNodes_ and the carrier tables, so it shows elements only after
// AssignVirtualNodes has run, and equations only once they are numbered.
void FeSpaceL2::PrintInfo(std::ostream* out) {
  std::ostream& os = out != nullptr ? *out : std::cout;
  std::shared_ptr<BaseFeFunction> function = LockFunction("PrintInfo");
  std::shared_ptr<ResultInfo> info = function->GetResultInfo();
  if (!info)
    RaiseError("FeSpaceL2::PrintInfo: the finite-element function has no result description");
  AlgebraicSys* algSys = function->GetAlgSys();
  if (algSys == nullptr)
    RaiseError("FeSpaceL2::PrintInfo: the function of result '" << SolutionTypeEnum.ToString(info->resultType)
               << "' is not registered with an algebraic system, which gives the report's block numbers");
  StdVector<UInt> blocks, rows;
  algSys->GetFctSBMIndices(static_cast<UInt>(function->GetFctId()), blocks, rows);
  // Equation numbers start at 1, so equation 5 reads entry 4 of both arrays. Call it only with
  // numbers of at least 1; both callers test this and print dashes otherwise.
  auto place = [&](int eqn, UInt& block, UInt& row) {
    const UInt k = static_cast<UInt>(eqn) - 1;
    if (k >= blocks.GetSize() || k >= rows.GetSize())
      RaiseError("FeSpaceL2::PrintInfo: equation " << eqn << " lies beyond the " << rows.GetSize()
                 << " equations the algebraic system holds for the function");
    block = blocks[k];
    row = rows[k];
  };

  StdVector<UInt> elemNums;
  for (const auto& [num, rec] : elemEntityNodes_)
    elemNums.Push_back(num);
  // The records sit in an unordered map, so the numbers are sorted to make the report run by
  // ascending element number.
  std::sort(elemNums.begin(), elemNums.end());
  for (UInt num : elemNums) {
    // Numbers up to the grid's element count are resolved by the grid. Higher ones belong to
    // surface elements made for the DG lists, which the grid lookup does not cover.
    const Elem* elem = num <= grid->GetNumElems() ? grid->GetElem(num) : FindElem(num);
    if (elem == nullptr)
      RaiseError("CANNOT FIND ELEMNT");
    os << "=============\n" << " Elem #" << num << "\n" << "=============\n";
    WriteElemEntities(os, elem);
    os << "\n\n" << "\t\t#num\tvNodes\tEqnNrs\tSBM\tindex\n" << "\t\t" << std::string(65, '=') << "\n";

    const std::map<EntityType, ElemEntityNodes>& rec = elemEntityNodes_.at(num);
    int ordinal = 0;
    for (EntityType type : {VERTEX, EDGE, FACE, INTERIOR}) {
      // Raised before the skip, so the interior is headed 4) even when the element has no edge or
      // face nodes.
      ++ordinal;
      const auto entry = rec.find(type);
      if (entry == rec.end() || entry->second.nodes.GetSize() == 0)
        continue;
      const ElemEntityNodes& en = entry->second;
      os << ordinal << ") " << EntityTypeEnum.ToString(type) << "\n" << "========\n";
      // These labels match counts position by position, since the numbering also went through the
      // corners, edges and faces in the element's order. The interior is labelled 0.
      const StdVector<UInt> numbers = ReportEntityNumbers(elem, type, true, 0);
      UInt pos = 0;
      for (UInt l = 0; l < en.counts.GetSize(); ++l) {
        os << "\t\t#" << (l < numbers.GetSize() ? numbers[l] : 0) << "\t";
        // The position runs on across the entities. With counts {2, 2} and nodes {7, 8, 9, 10},
        // the first entity prints 7 and 8 and the second 9 and 10. The second condition keeps the
        // walk inside the nodes.
        for (UInt j = 0; j < en.counts[l] && pos < en.nodes.GetSize(); ++j, ++pos) {
          const UInt v = en.nodes[pos];
          os << (j > 0 ? "\t\t\t" : "") << v << "\t";
          const auto eqns = carrierEqns.find(v);
          if (eqns == carrierEqns.end())
            continue;
          for (UInt q = 0; q < eqns->second.GetSize(); ++q) {
            const int eqn = eqns->second[q];
            os << (q > 0 ? "\t\t\t\t" : "") << eqn << "\t";
            UInt block = 0, row = 0;
            // Zero and negative numbers are not looked up; their block and index appear as dashes.
            if (eqn >= 1) {
              place(eqn, block, row);
              os << block << "\t" << row << "\n";
            } else {
              os << "-\t-\n";
            }
          }
        }
      }
      os << "\n";
    }
    os << "\n\n";
  }

  os << "EQUATION MAPPING" << "\n\n";
  os << "nodeNr \t|" << " type  | " << std::setw(7) << " Comp" << "|\teqnNr  \t| SBM\t|\tindex   |\t BC" << "\n";
  os << std::string(76, '-') << "\n";
  StdVector<UInt> virtualNodes;
  for (const auto& entry : carrierEqns)
    virtualNodes.Push_back(entry.first);
  // Sorting a copy of the keys fixes the order of the rows by virtual node number, whatever order
  // the table itself has.
  std::sort(virtualNodes.begin(), virtualNodes.end());
  for (UInt v : virtualNodes) {
    const StdVector<int>& eqns = carrierEqns.at(v);
    const auto type = carrierEntityType.find(v);
    const auto markers = carrierBcTypes.find(v);
    // One row per component: index i picks the equation, the dof name and the boundary marker.
    // Only the first row names the node and its type.
    for (UInt i = 0; i < eqns.GetSize(); ++i) {
      if (i == 0)
        os << v << "\t|  "
           << EntityTypeEnum.ToString(static_cast<EntityType>(type != carrierEntityType.end() ? type->second : ALL))
                  .substr(0, 1);
      else
        os << "        |";
      os << "\t|" << std::setw(8) << (i < info->dofNames.GetSize() ? info->dofNames[i] : std::string()) << "|\t"
         << eqns[i];
      UInt block = 0, row = 0;
      if (eqns[i] >= 1) {
        place(eqns[i], block, row);
        os << "\t|" << block << "\t|" << std::setw(8) << row;
      } else {
        os << "\t|" << "-" << "\t|" << std::setw(8) << "-";
      }
      os << "\t|\t";
      // The column stays blank for a node without markers, for a component beyond the stored
      // markers and for the value NOBC.
      if (markers != carrierBcTypes.end() && i < markers->second.GetSize() && markers->second[i] != NOBC)
        os << BcTypeEnum.ToString(static_cast<BcType>(markers->second[i]));
      os << "\n";
    }
  }
}

} // namespace Tessaron
