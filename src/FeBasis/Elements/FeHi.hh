#ifndef TESSARON_FEBASIS_ELEMENTS_FEHI_HH
#define TESSARON_FEBASIS_ELEMENTS_FEHI_HH

#include <map>
#include <set>
#include <utility>

#include "Domain/ElemMapping/Elem.hh"
#include "General/ElementTypes.hh"
#include "MatVec/Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The order data every hierarchical element shares: one order per local
//! edge, an order pair per local face (first component along the face's
//! first axis after orientation), interior orders per local direction, and
//! the number of shape functions per entity. Counting is lazy: every setter
//! marks the element changed and the element classes recount once, in
//! UpdateNumFncs, before the next count query or evaluation.
class FeHi {
public:
  using OrderPair = std::pair<UInt, UInt>;

  //! Takes the reference shape of type from the global shape table.
  explicit FeHi(FEType type);
  FeHi(const FeHi& other) = default;
  FeHi& operator=(const FeHi&) = delete;
  virtual ~FeHi() = default;

  //! A new copy of the whole element.
  virtual FeHi* Clone() const = 0;
  //! Recounts numFncsPerEntity and the element's total; clears changed.
  virtual void UpdateNumFncs() = 0;
  //! One row per shape function, one column per local direction: the
  //! polynomial degree of each function in each local coordinate.
  virtual void CalcShFncDegrees(Matrix<UInt>& degrees, const Elem* elem);

  //! Order p on every edge, face and in the interior; no-op when the
  //! element already has exactly this isotropic order.
  void SetIsoOrder(UInt p);
  //! One order per local direction; faces take the pair of their two
  //! directions in their oriented frame (elem's face flags). Only shapes
  //! whose faces are all quadrilaterals.
  void SetAnisoOrder(const StdVector<UInt>& order, const Elem* elem);
  void SetEdgeOrder(UInt edge, UInt p);
  void SetFaceOrder(UInt face, const OrderPair& p);
  //! The functions whose degree exceeds order (one entry per local
  //! direction) in at least one direction.
  void GetFncsExceedingOrder(std::set<UInt>& fncs, const StdVector<UInt>& order, const Elem* elem);

  //! Start a and end b (0-based local vertices) of local edge k: from the
  //! vertex with the smaller global node number to the larger one.
  void EdgeEnds(const Elem* elem, UInt k, UInt& a, UInt& b) const {
    a = shape.edgeVertices[k][0] - 1;
    b = shape.edgeVertices[k][1] - 1;
    if (elem->Extended()->edges[k] < 0)
      std::swap(a, b);
  }
  //! 0-based local vertices of face f in its orientation order (by global
  //! node numbers); returns their number, 3 or 4.
  UInt OrientedFace(const Elem* elem, UInt f, UInt* v) const;

  bool IsChanged() const { return changed; }
  //! Grows with every setter call that may have changed an order.
  UInt GetOrderStamp() const { return orderStamp; }
  UInt GetHiIsoOrder() const { return isoOrder; }
  UInt GetHiMaxOrder() const { return maxOrder; }
  const StdVector<UInt>& GetEdgeOrders() const { return edgeOrder; }
  const StdVector<OrderPair>& GetFaceOrders() const { return faceOrder; }
  const UInt* GetInteriorOrders() const { return interiorOrder; }
  bool HiIsIsotropic() const { return isIsotropic; }
  const StdVector<UInt>& HiAnisoOrder() const { return anisoOrder; }

protected:
  void UpdateIfChanged() {
    if (changed)
      UpdateNumFncs();
  }
  //! The queries both element families answer alike, after the update:
  //! counts of an entity type (empty for types without entities), the
  //! identity permutation of an entity's functions, and the order per local
  //! direction (isoOrder everywhere when isotropic, else anisoOrder).
  void CopyNumFncsPerEntity(StdVector<UInt>& out, BaseFEEnums::EntityType type);
  void IdentityPermutation(StdVector<UInt>& perm, BaseFEEnums::EntityType type, UInt entity);
  void CopyAnisoOrder(StdVector<UInt>& order) const;
  //! Raised when edges and faces of elem were not mapped by the grid.
  void CheckOrientationData(const Elem* elem) const;
  //! Compares the order data as the elements' operator== do: same type and
  //! isotropy, then the isotropic order or all entity orders.
  bool SameOrders(const FeHi& other) const;
  //! Name of the element type for messages.
  std::string TypeName() const;
  //! -1 when the element's signed global number of local edge k is
  //! negative (its first vertex has the larger global node number), else +1.
  static double EdgeSign(const Elem* elem, UInt k) { return elem->Extended()->edges[k] < 0 ? -1.0 : 1.0; }

  ElemShape shape;
  FEType feType;
  bool changed = true;
  UInt orderStamp = 0;
  bool isIsotropic = false;
  std::map<BaseFEEnums::EntityType, StdVector<UInt>> numFncsPerEntity;
  UInt isoOrder = 0;
  StdVector<UInt> anisoOrder;
  UInt maxOrder = 0;
  StdVector<UInt> edgeOrder;
  StdVector<OrderPair> faceOrder;
  UInt interiorOrder[3] = {0, 0, 0};
};

} // namespace Tessaron

#endif
