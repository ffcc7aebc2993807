#ifndef TESSARON_FEBASIS_FESPACE_FESPACEL2_HH
#define TESSARON_FEBASIS_FESPACE_FESPACEL2_HH

#include <map>
#include <memory>
#include <unordered_map>

#include "FeBasis/FeSpace/FeSpaceNodal.hh"

namespace Tessaron {

//! Base of the element-wise (discontinuous) nodal spaces: every element owns the
//! unknowns on its vertices, edges, faces and interior, so functions may
//! jump across element boundaries. A surface element reuses the unknowns of
//! its volume neighbour, so a trace is the volume element's trace. On
//! request it makes per region the surface lists discontinuous-Galerkin
//! forms integrate over: interior faces (with the opposite side as a second
//! list, entry by entry) and exterior faces.
//!
//! Virtual nodes are numbered 1, 2, ... in creation order. The derived
//! space supplies the reference elements; its Finalize calls
//! FillDGSurfaceLists (when interior lists were asked for), AssignNodes,
//! MarkDirichletDofs and the two numbering phases.
class FeSpaceL2 : public FeSpaceNodal {
public:
  //! The virtual nodes an element owns (or reuses) of one entity type:
  //! the nodes in the element's order of shape functions, and per entity of
  //! that type the number of nodes it holds.
  struct ElemEntityNodes {
    StdVector<UInt> nodes;
    StdVector<UInt> counts;
  };

  //! Drops the neighbour links of the DG surface elements of its lists:
  //! the two sides of a face hold each other and would never be freed.
  ~FeSpaceL2() override;

  //! A new, empty interior list of the region (replacing an earlier one).
  void GenerateInteriorSurfList(RegionIdType region, std::shared_ptr<EntityList>& list) override;
  //! The region's interior list and its opposite list, made once; the
  //! opposite is null when the interior list was made alone.
  void GenerateInteriorSurfLists(RegionIdType region, std::shared_ptr<EntityList>& list,
                                 std::shared_ptr<EntityList>& opposite) override;
  void GenerateExteriorSurfList(RegionIdType region, std::shared_ptr<EntityList>& list) override;

  //! Equations of one dof of the element's nodes of one type (or of a grid
  //! node's first carrier).
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof, EntityType type) override;
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof) override;
  //! All dofs, node-major.
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it) override;
  using FeSpace::GetEqns;

  //! Per element its virtual nodes and the equations of every dof, then
  //! the table of all virtual nodes; the function must be registered with
  //! an algebraic system.
  void PrintInfo(std::ostream* out = nullptr) override;
  void AssignVirtualNodes() override;
  //! Type ALL: vertices, edges, faces, interior; another type: its nodes
  //! (empty when the element has none of it).
  void GetNodesOfElement(StdVector<UInt>& nodes, const Elem* elem, EntityType type) override;

  //! Refused: the unknowns of a grid node belong to several elements.
  void GetNodeEqns();
  //! Creates the DG surface elements of the regions with interior lists
  //! and fills the lists; registers the exterior and interior lists with
  //! the function.
  void FillDGSurfaceLists();

  const std::unordered_map<UInt, std::map<EntityType, ElemEntityNodes>>& GetElemEntityNodes() const {
    return elemEntityNodes_;
  }

protected:
  FeSpaceL2(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  //! The owner of a list element's unknowns: itself, or for a surface
  //! element its first volume neighbour (refused when it has none).
  static const Elem* OwnerOf(const Elem* elem, int listType, Grid& grid);
  //! Element number beyond the grid's: looked up in the DG lists.
  const Elem* FindElem(UInt elemNum) const;
  bool HasDGLists() const { return !interiorSurfLists_.empty(); }

  std::unordered_map<UInt, std::map<EntityType, ElemEntityNodes>> elemEntityNodes_;
  std::map<RegionIdType, std::shared_ptr<EntityList>> interiorSurfLists_;
  std::map<RegionIdType, std::shared_ptr<EntityList>> interiorOppositeSurfLists_;
  std::map<RegionIdType, std::shared_ptr<EntityList>> exteriorSurfLists_;

private:
  //! Refuses iterators of lists without elements or nodes.
  static void CheckIterator(const EntityIterator& it, const char* text);
};

} // namespace Tessaron

#endif
