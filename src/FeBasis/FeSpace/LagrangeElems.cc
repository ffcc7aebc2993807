/*
 * Creates nodal Lagrange reference elements for a grid element type and checks whether two spaces
 * use the same ones. The factory picks a concrete class by type and family; a combination without
 * an element gives null, so callers have to test the result. The comparison of spaces rules out
 * different kinds first, then walks the entity list and hands pairs of elements to the element
 * comparison. No state is kept between calls.
 */
#include "FeBasis/FeSpace/LagrangeElems.hh"

#include "Domain/Mesh/EntityList.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeLine.hh"
#include "FeBasis/Elements/H1/FeH1LagrangePyra.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeWedge.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

namespace {
//! A variable-order element of order p.
template <class E>
BaseFE* Var(UInt p) {
  E* e = new E();
  e->SetOrder(p);
  return e;
}
} // namespace

// The order p reaches only the variable-order classes, as given: TENSOR2 does not set it to 2
// here. ET_QUAD8 with SERENDIPITY2 gives FeH1LagrangeQuad2 whatever p is, while TENSOR2 with p = 2
// gives FeH1LagrangeQuadVar of order 2.
BaseFE* NewLagrangeElement(FEType type, LagrangeFamily family, UInt p) {
  switch (type) {
  case ET_LINE2:
  case ET_LINE3:
    switch (family) {
    // The cast gives both branches of the conditional a common type; pointers to two sibling
    // classes have none of their own.
    case GRID_ORDER: return type == ET_LINE2 ? static_cast<BaseFE*>(new FeH1LagrangeLine1()) : new FeH1LagrangeLine2();
    case FIRST: return new FeH1LagrangeLine1();
    case SERENDIPITY2: return new FeH1LagrangeLine2();
    default: return Var<FeH1LagrangeLineVar>(p);
    }
  case ET_TRIA3:
  case ET_TRIA6:
    switch (family) {
    case GRID_ORDER: return type == ET_TRIA3 ? static_cast<BaseFE*>(new FeH1LagrangeTria1()) : new FeH1LagrangeTria2();
    case FIRST: return new FeH1LagrangeTria1();
    case SERENDIPITY2:
    case TENSOR2: return new FeH1LagrangeTria2();
    // TENSOR_HIGH ends here: there is no variable-order triangle, so p is never used for this
    // shape.
    default: return nullptr;
    }
  case ET_QUAD4:
  case ET_QUAD8:
  case ET_QUAD9:
    switch (family) {
    case GRID_ORDER:
      if (type == ET_QUAD4)
        return new FeH1LagrangeQuad1();
      return type == ET_QUAD8 ? static_cast<BaseFE*>(new FeH1LagrangeQuad2()) : new FeH1LagrangeQuad9();
    case FIRST: return new FeH1LagrangeQuad1();
    case SERENDIPITY2: return new FeH1LagrangeQuad2();
    default: return Var<FeH1LagrangeQuadVar>(p);
    }
  case ET_TET4:
  case ET_TET10:
    switch (family) {
    case GRID_ORDER: return type == ET_TET4 ? static_cast<BaseFE*>(new FeH1LagrangeTet1()) : new FeH1LagrangeTet2();
    case FIRST: return new FeH1LagrangeTet1();
    case SERENDIPITY2:
    case TENSOR2: return new FeH1LagrangeTet2();
    default: return nullptr;
    }
  case ET_HEXA8:
  case ET_HEXA20:
  case ET_HEXA27:
    switch (family) {
    case GRID_ORDER:
      if (type == ET_HEXA8)
        return new FeH1LagrangeHex1();
      return type == ET_HEXA20 ? static_cast<BaseFE*>(new FeH1LagrangeHex2()) : new FeH1LagrangeHex27();
    case FIRST: return new FeH1LagrangeHex1();
    case SERENDIPITY2: return new FeH1LagrangeHex2();
    default: return Var<FeH1LagrangeHexVar>(p);
    }
  case ET_PYRA5:
  case ET_PYRA13:
  case ET_PYRA14:
    switch (family) {
    case GRID_ORDER:
      if (type == ET_PYRA5)
        return new FeH1LagrangePyra1();
      return type == ET_PYRA13 ? static_cast<BaseFE*>(new FeH1LagrangePyra2()) : new FeH1LagrangePyra14();
    case FIRST: return new FeH1LagrangePyra1();
    case SERENDIPITY2: return new FeH1LagrangePyra2();
    // Unlike triangles and tetrahedra, pyramids have different second-order elements for the two
    // families, so TENSOR2 must not fall in with SERENDIPITY2.
    case TENSOR2: return new FeH1LagrangePyra14();
    default: return nullptr;
    }
  case ET_WEDGE6:
  case ET_WEDGE15:
  case ET_WEDGE18:
    switch (family) {
    case GRID_ORDER:
      if (type == ET_WEDGE6)
        return new FeH1LagrangeWedge1();
      return type == ET_WEDGE15 ? static_cast<BaseFE*>(new FeH1LagrangeWedge2()) : new FeH1LagrangeWedge18();
    case FIRST: return new FeH1LagrangeWedge1();
    case SERENDIPITY2: return new FeH1LagrangeWedge2();
    case TENSOR2: return new FeH1LagrangeWedge18();
    default: return nullptr;
    }
  default:
    return nullptr;
  }
}

// The dynamic type of a selects the comparison operator. A null a, or one of another element kind,
// gives false, so two nulls do not count as the same. Otherwise b is dereferenced and must not be
// null.
bool SameLagrangeElement(const BaseFE* a, const BaseFE* b) {
  if (const auto* expl = dynamic_cast<const FeH1LagrangeExpl*>(a))
    return *expl == *b;
  if (const auto* var = dynamic_cast<const FeH1LagrangeVar*>(a))
    return *var == *b;
  return false;
}

bool SameLagrangeApprox(FeSpace& space, std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) {
  if (!other || other->GetSpaceType() != space.GetSpaceType() || other->IsHierarchical() != space.IsHierarchical())
    return false;
  // Without elements to compare, the matching space kind and hierarchy are enough, so a null list
  // also gives true.
  if (!list || !FeSpace::HoldsElems(list->GetType()))
    return true;
  for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it)
    if (!SameLagrangeElement(space.GetFe(it), other->GetFe(it)))
      return false;
  return true;
}

} // namespace Tessaron
