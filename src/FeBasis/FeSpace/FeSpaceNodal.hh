#ifndef TESSARON_FEBASIS_FESPACE_FESPACENODAL_HH
#define TESSARON_FEBASIS_FESPACE_FESPACENODAL_HH

#include <map>
#include <set>

#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

//! Base of the nodal (Lagrange) spaces: every unknown sits on a node with a
//! position (a grid node, or a virtual node at a local dof position of an
//! element), so a coefficient function is mapped onto the unknowns by
//! evaluating it at those positions.
class FeSpaceNodal : public FeSpace {
public:
  ~FeSpaceNodal() override = default;

  //! Position-independent functions are evaluated once and written under
  //! the equations of each dof as stored (0 for no equation, negative for a
  //! copy); others once per list at its nodes, written under the absolute
  //! equation numbers. reuse and feFct are not used here.
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                         std::shared_ptr<BaseFeFunction> feFct, std::map<int, std::complex<double>>& vals, bool reuse,
                         const std::set<UInt>& dofs, bool updatedGeo) override;
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                         std::shared_ptr<BaseFeFunction> feFct, std::map<int, double>& vals, bool reuse,
                         const std::set<UInt>& dofs, bool updatedGeo) override;

  //! Gauss, relative order 0: the order follows each element.
  void SetDefaultIntegration(std::shared_ptr<ParamNode> defaultNode) override;

protected:
  using RegionElemMaps = std::map<RegionIdType, std::map<FEType, BaseFE*>>;

  FeSpaceNodal(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  //! The refusals of every Lagrange mapping (after Finalize, anisotropic
  //! orders, no info node); false for a mapping kind that maps nothing.
  bool AcceptsLagrangeMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                              const std::shared_ptr<ParamNode>& regionNode, const char* space) const;
  //! Adds region to spectral when "spectral" (required) of its node is set.
  static void ReadSpectralFlag(std::shared_ptr<ParamNode> regionNode, RegionIdType region,
                               std::set<RegionIdType>& spectral, const char* space);
  //! Gauss-Lobatto integration of the element order in each spectral
  //! region, whose own LINE2 element gives the order.
  void SetLobattoIntegration(const std::set<RegionIdType>& spectral, const RegionElemMaps& elems, const char* space);
  //! Shape functions of the master elements at the integration points of
  //! the regions their elements are integrated with.
  void PrecomputeElems(const RegionElemMaps& elems, const char* space);

  //! The positions of the list's space nodes and, per node, the absolute
  //! equation number of each dof (0 for none).
  void GetListCoordEqns(std::shared_ptr<EntityList> list, StdVector<StdVector<int>>& eqns,
                        StdVector<Vector<double>>& coords, bool updatedGeo);
  //! The space nodes of a list, each once, with their global coordinates.
  void GetListCoordinates(StdVector<Vector<double>>& coords, StdVector<UInt>& nodes, std::shared_ptr<EntityList> list,
                          bool updatedGeo);

private:
  template <class T>
  void MapCoefFct(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef, std::map<int, T>& vals,
                  const std::set<UInt>& dofs, bool updatedGeo);
  template <class T>
  void MapConstant(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef, std::map<int, T>& vals,
                   std::set<UInt> dofs);
  template <class T>
  void MapAtNodes(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef, std::map<int, T>& vals,
                  const std::set<UInt>& dofs, bool updatedGeo);
  //! The positions of the grid nodes of a list that carry unknowns.
  void GridNodeCoordinates(StdVector<Vector<double>>& coords, StdVector<UInt>& nodes, const EntityList& list,
                           bool updatedGeo);
  //! The positions of the virtual nodes of a list's elements.
  void VirtualNodeCoordinates(StdVector<Vector<double>>& coords, StdVector<UInt>& nodes, const EntityList& list,
                              bool updatedGeo);

  // Work arrays of the position-dependent mapping, reused from list to list.
  StdVector<StdVector<int>> workEqns;
  StdVector<Vector<double>> workCoords;
};

} // namespace Tessaron

#endif
