#ifndef TESSARON_FEBASIS_FESPACE_FESPACEHI_HH
#define TESSARON_FEBASIS_FESPACE_FESPACEHI_HH

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "FeBasis/Elements/FeHi.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

class AlgebraicSys;
class Assemble;
class SBM_Vector;

//! Base of the hierarchical spaces: unknowns on the virtual nodes of the
//! vertices, edges, faces and interiors, and per region an approximation
//! (isotropic or per local direction and dof). Where neighbouring elements
//! ask for different orders, the shared edge or face takes the highest of
//! them, so the approximation stays conforming. Coefficient functions are
//! mapped onto the unknowns by a local L2 projection.
//!
//! The concrete spaces call SetRegionApprox for every region, then their
//! Finalize runs ResolveEdgeFaceOrders, AssignNodes, MarkDirichletDofs,
//! MarkExceedingFncs and the two numbering phases, so an eliminated
//! function wins over a Dirichlet mark.
class FeSpaceHi : public FeSpace {
public:
  //! One cached projection system: its parameter tree, the algebraic system
  //! and assembly driver that own the factorised mass matrix, the space's
  //! equations of the local unknowns (local number = position + 1) and the
  //! local solution.
  class MapContext {
  public:
    MapContext() = default;
    virtual ~MapContext();
    MapContext(const MapContext&) = delete;
    MapContext& operator=(const MapContext&) = delete;

    std::shared_ptr<ParamNode> params_;
    std::shared_ptr<ParamNode> info_;
    AlgebraicSys* algSys_ = nullptr;
    Assemble* assemble_ = nullptr;
    StdVector<int> eqns_;
    //! The positions of eqns_ by ascending equation: the solution goes into
    //! the value map in key order.
    StdVector<UInt> byEqn_;
    SBM_Vector* sol_ = nullptr;
  };

  ~FeSpaceHi() override;

  //! The hierarchical part of the element a region (or the default region)
  //! uses for an element type; its orders are not touched. A type the
  //! region has no element of is refused.
  virtual FeHi* GetFeHi(RegionIdType region, FEType type);
  //! The same, null for a type the region has no element of.
  virtual FeHi* FindFeHi(RegionIdType region, FEType type) = 0;

  //! Gauss, the order following the element's order.
  void SetDefaultIntegration(std::shared_ptr<ParamNode> defaultNode) override;
  //! Spectral regions are not supported.
  void SetSpectralRegions() override {}

  //! Stores the region's approximation and records the edge and face orders
  //! of the elements; a shared entity asked for different orders keeps the
  //! highest and is remembered as a conflict.
  void SetRegionApprox(RegionIdType region, const ApproxOrder& approx);
  //! Sets fe's orders for elem from approx; withEdgeFaceOrders also applies
  //! the reconciled orders of its edges and faces.
  void SetElemApprox(const Elem* elem, FeHi* fe, const ApproxOrder& approx, bool withEdgeFaceOrders);
  //! Keeps the recorded orders only on the conflicting edges and faces.
  void ResolveEdgeFaceOrders();
  //! With several dofs per carrier: marks HDBC the dofs of the functions
  //! whose degree exceeds the order the region gives that dof.
  void MarkExceedingFncs();

  //! Dirichlet marks as every space sets them; of a constraint list the
  //! first node is the master, the further vertex nodes become copies of it
  //! and the other nodes lose the slave dof (HDBC). A node met again, or the
  //! master itself, is skipped.
  void MarkDirichletDofs() override;
  //! Deletes the cached projection systems.
  void ReleaseElems() override;

  //! A function that depends neither on space nor solution goes straight
  //! onto the vertex unknowns (the others get 0) of an H1 space; otherwise
  //! it is projected onto the lists' unknowns.
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                         std::shared_ptr<BaseFeFunction> feFct, std::map<int, std::complex<double>>& vals,
                         bool reuse, const std::set<UInt>& dofs, bool updatedGeo) override;
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                         std::shared_ptr<BaseFeFunction> feFct, std::map<int, double>& vals, bool reuse,
                         const std::set<UInt>& dofs, bool updatedGeo) override;

  const std::map<RegionIdType, ApproxOrder>& GetRegionApprox() const { return regionApprox_; }
  const std::unordered_map<UInt, UInt>& GetEdgeOrders() const { return edgeOrders_; }
  const std::unordered_map<UInt, FeHi::OrderPair>& GetFaceOrders() const { return faceOrders_; }
  const std::map<std::string, MapContext*>& GetMapContexts() const { return mapContexts_; }

protected:
  FeSpaceHi(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  //! Records the edge and face orders of every element under the
  //! approximation of its region (or of the default region).
  void RecordEdgeFaceOrders();
  //! The approximation of a region; raises naming the element when the
  //! region has none.
  const ApproxOrder& ApproxOf(RegionIdType region, const Elem* elem) const;

  //! A new projection system for the lists: forms, local numbering,
  //! assembled and factorised mass matrix.
  template <class T>
  MapContext* BuildContext(const std::string& names, const StdVector<std::shared_ptr<EntityList>>& lists,
                           std::shared_ptr<CoefFunction> coef, std::shared_ptr<BaseFeFunction> feFct,
                           const std::set<UInt>& dofs);
  template <class T>
  void ProjectCoefFct(const StdVector<std::shared_ptr<EntityList>>& lists, std::shared_ptr<CoefFunction> coef,
                      std::shared_ptr<BaseFeFunction> feFct, std::map<int, T>& vals, bool reuse,
                      const std::set<UInt>& dofs);
  //! Same kind and hierarchy, and elements of equal orders (FE's
  //! operator==) on every element of list; true for other lists.
  template <class FE>
  bool SameApproxAs(const std::shared_ptr<EntityList>& list, const std::shared_ptr<FeSpace>& other);
  //! The direct path: vertex unknowns get the value, all others 0.
  template <class T>
  void MapConstant(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef, std::map<int, T>& vals,
                   const std::set<UInt>& dofs);

  std::map<RegionIdType, ApproxOrder> regionApprox_;
  std::unordered_set<UInt> conflictEdges_;
  std::unordered_set<UInt> conflictFaces_;
  std::unordered_map<UInt, UInt> edgeOrders_;
  std::unordered_map<UInt, FeHi::OrderPair> faceOrders_;
  std::map<std::string, MapContext*> mapContexts_;
};

template <class FE>
bool FeSpaceHi::SameApproxAs(const std::shared_ptr<EntityList>& list, const std::shared_ptr<FeSpace>& other) {
  if (!other || other->GetSpaceType() != spaceType || other->IsHierarchical() != isHierarchical)
    return false;
  const int type = list->GetType();
  if (type != EntityList::ELEM_LIST && type != EntityList::SURF_ELEM_LIST && type != EntityList::NC_ELEM_LIST)
    return true;
  for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
    const FE* mine = dynamic_cast<const FE*>(GetFe(it));
    const FE* theirs = dynamic_cast<const FE*>(other->GetFe(it));
    if (mine == nullptr || theirs == nullptr || !(*mine == *theirs))
      return false;
  }
  return true;
}

} // namespace Tessaron

#endif
