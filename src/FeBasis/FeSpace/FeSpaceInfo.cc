// The plain-text report of a numbered space: its function, the system rows
// of the function's equations, every element with the carriers and
// equations of its entities, and the table of all carriers.
#include <algorithm>
#include <iomanip>
#include <iostream>

#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

namespace {

//! The block and row of every equation of the function; empty without a system.
struct SystemRows {
  // The two arrays run in parallel: entry k describes equation k + 1 of the function.
  StdVector<UInt> blocks, rows;
  // Tells "no system" apart from "a system with too few rows". In the first case the report prints
  // dashes; in the second the lookup raises an error.
  bool present = false;
  //! Block and row of equation |q|, checked against what the system holds.
  UInt Block(int q) const { return blocks[Index(q)]; }
  UInt Row(int q) const { return rows[Index(q)]; }
  UInt Index(int q) const {
    // Equations count from 1 and the sign is dropped, so 5 and -5 both give index 4. Zero wraps
    // round to the largest UInt and is caught by the range test below instead of reading an entry.
    const UInt k = static_cast<UInt>(q < 0 ? -q : q) - 1;
    if (k >= rows.GetSize() || k >= blocks.GetSize())
      RaiseError("FeSpace::PrintInfo: equation " << q << " lies beyond the " << rows.GetSize()
                 << " equations the algebraic system holds for the function");
    return k;
  }
};


} // namespace

// Gives the grid numbers under which the report looks up or labels an element's entities of one
// type, in the element's own local order. Callers rely on that order: the L2 report pairs entry l
// with the l-th entity it recorded. The result is empty for edges and faces when the element has
// no extended info.
StdVector<UInt> FeSpace::ReportEntityNumbers(const Elem* elem, EntityType type, bool verticesOnly,
                                             UInt interiorNumber) {
  StdVector<UInt> numbers;
  const ElemExtendedInfo* ext = elem->Extended();
  switch (type) {
  case VERTEX: {
    UInt n = elem->connect.GetSize();
    // The connectivity may list more nodes than the shape has corners. With the flag set the list
    // is cut after the corners, so that no other nodes are reported as vertices.
    if (verticesOnly)
      n = std::min(n, Elem::shapes.at(elem->type).numVertices);
    for (UInt i = 0; i < n; ++i)
      numbers.Push_back(elem->connect[i]);
    break;
  }
  case EDGE:
    // Edge numbers carry a sign, while the carrier tables are keyed by the plain number, so -12 is
    // reported as 12.
    if (ext != nullptr)
      for (int e : ext->edges)
        numbers.Push_back(static_cast<UInt>(e < 0 ? -e : e));
    break;
  case FACE:
    if (ext != nullptr)
      for (UInt f : ext->faces)
        numbers.Push_back(f);
    break;
  default:
    numbers.Push_back(interiorNumber);
    break;
  }
  return numbers;
}

void FeSpace::WriteElemEntities(std::ostream& os, const Elem* elem) {
  StdVector<UInt> nodes;
  os << "Type: " << FETypeEnum.ToString(elem->type) << "\n";
  os << "Connect: ";
  for (UInt i = 0; i < elem->connect.GetSize(); ++i)
    os << (i > 0 ? ", " : "") << elem->connect[i];
  os << "\n" << "Edges: ";
  if (const ElemExtendedInfo* ext = elem->Extended())
    for (int e : ext->edges) {
      // The node lookup gets the unsigned number, but the line prints the signed one, so the
      // element's sign for the edge stays visible.
      elem->GetEdgeNodes(e < 0 ? -e : e, nodes);
      os << "E #" << e << " (" << nodes[0] << "-> " << nodes[1] << "), ";
    }
  os << "\n" << "Faces: ";
  if (const ElemExtendedInfo* ext = elem->Extended())
    for (UInt f : ext->faces) {
      elem->GetFaceNodes(f, nodes);
      os << "F #" << f << " (";
      for (UInt i = 0; i < nodes.GetSize(); ++i)
        os << (i > 0 ? ", " : "") << nodes[i];
      os << "), ";
    }
}

void FeSpace::PrintInfo(std::ostream* out) {
  std::ostream& os = out != nullptr ? *out : std::cout;
  std::shared_ptr<BaseFeFunction> function = LockFunction("PrintInfo");
  std::shared_ptr<ResultInfo> info = function->GetResultInfo();
  if (!info)
    RaiseError("FeSpace::PrintInfo: the finite-element function has no result description");
  SystemRows sys;
  // A function without an algebraic system can still be reported: the arrays stay empty, the index
  // list is blank and the places are printed as dashes.
  if (AlgebraicSys* algSys = function->GetAlgSys()) {
    algSys->GetFctSBMIndices(static_cast<UInt>(function->GetFctId()), sys.blocks, sys.rows);
    sys.present = true;
  }

  const std::string stars(41, '*');
  os << stars << "\n" << " F E - S P A C E - I N F O R M A T I O N \n" << stars << "\n";
  os << "Physical Quantity: " << SolutionTypeEnum.ToString(info->resultType) << std::endl;
  os << "FeFunction Id: " << function->GetFctId() << std::endl << std::endl;
  os << "size of indices: " << sys.rows.GetSize() << std::endl;
  os << "indices=";
  for (UInt i = 0; i < sys.rows.GetSize(); ++i)
    os << (i > 0 ? " " : "") << sys.rows[i];
  os << std::endl << std::endl;

  ElemSet elems;
  GetElems(elems);
  for (const Elem* elem : elems) {
    os << "Elem #" << elem->elemNum << std::endl;
    WriteElemEntities(os, elem);
    os << "\n\n" << "\t\t#num\tvNodes\tEqnNrs\tSBM\tindex\n" << "\t\t" << std::string(65, '=') << "\n";
    int k = 0;
    for (EntityType type : {VERTEX, EDGE, FACE, INTERIOR}) {
      // Counted before the test that may skip the type, so each type keeps its number: without
      // edge carriers the headings run 1), 3), 4).
      ++k;
      const auto table = entityCarriers.find(type);
      if (table == entityCarriers.end() || table->second.empty())
        continue;
      os << k << ") " << EntityTypeEnum.ToString(type) << std::endl << "========\n";
      for (UInt m : ReportEntityNumbers(elem, type, useVirtualNodes != 0, elem->elemNum)) {
        os << "\t\t#" << m << "\t";
        // An entity without carriers still gets its line, filled with dashes, so the element's
        // entities are listed in full.
        const auto carriers = table->second.find(m);
        if (carriers == table->second.end() || carriers->second.GetSize() == 0) {
          os << "-\t-\t-\t-\n";
          continue;
        }
        for (UInt ci = 0; ci < carriers->second.GetSize(); ++ci) {
          const UInt c = carriers->second[ci];
          os << (ci > 0 ? "\t\t\t" : "") << c << "\t";
          const auto eqns = carrierEqns.find(c);
          if (eqns == carrierEqns.end() || eqns->second.GetSize() == 0) {
            os << "\n";
            continue;
          }
          for (UInt qi = 0; qi < eqns->second.GetSize(); ++qi) {
            const int q = eqns->second[qi];
            if (qi > 0)
              os << "\t\t\t" << "\t";
            os << q << "\t";
            // The row is printed as stored and then, in brackets, reduced by one: row 8 appears as
            // "8 (7)". The cast to a signed type comes before the subtraction, so a row of 0 would
            // give -1 and not a huge number.
            if (q > 0 && sys.present)
              os << sys.Block(q) << "\t" << sys.Row(q) << " (" << static_cast<long>(sys.Row(q)) - 1 << ")" << "\n";
            else
              os << "-\t-\n";
          }
        }
      }
      os << "\n";
    }
    os << "\n\n";
  }

  os << "EQUATION MAPPING" << std::endl << std::endl;
  os << "nodeNr | type | comp | eqnNr | SBM |  index 1 / 0    |  BC " << std::endl;
  os << std::string(60, '-') << std::endl;
  for (const auto& [c, eqns] : carrierEqns) {
    const auto typeEntry = carrierEntityType.find(c);
    // A carrier missing from the type table is shown under the name of ALL, so the row is still
    // printed.
    const EntityType type = static_cast<EntityType>(typeEntry == carrierEntityType.end() ? ALL : typeEntry->second);
    const auto markers = carrierBcTypes.find(c);
    // Position i is the component: it selects the equation, the dof name and the boundary marker
    // together. Only the first row of a carrier shows its number and type. A component without a
    // name gets a blank field.
    for (UInt i = 0; i < eqns.GetSize(); ++i) {
      if (i == 0)
        os << std::setw(6) << static_cast<long>(c) << " |   " << EntityTypeEnum.ToString(type).substr(0, 1);
      else
        os << "       |    ";
      os << "  |" << std::setw(5) << (i < info->dofNames.GetSize() ? info->dofNames[i] : std::string());
      const int q = eqns[i];
      os << " |" << std::setw(6) << q;
      // Only zero has no place here. A negative equation is looked up by its absolute value, so -5
      // shows the block and row of equation 5.
      if (q != 0 && sys.present)
        os << " | " << std::setw(3) << sys.Block(q) << " | " << std::setw(6) << sys.Row(q) << " / " << std::setw(6)
           << static_cast<long>(sys.Row(q)) - 1;
      else
        os << " |   - |        -       ";
      os << " | ";
      if (markers != carrierBcTypes.end() && i < markers->second.GetSize() && markers->second[i] != NOBC)
        os << BcTypeEnum.ToString(static_cast<BcType>(markers->second[i]));
      os << std::endl;
    }
  }
}

} // namespace Tessaron
