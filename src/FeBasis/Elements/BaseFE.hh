#ifndef TESSARON_FEBASIS_ELEMENTS_BASEFE_HH
#define TESSARON_FEBASIS_ELEMENTS_BASEFE_HH

#include <string>

#include "Domain/ElemMapping/Elem.hh"
#include "General/ElementTypes.hh"
#include "MatVec/Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class FeH1;
class FeHCurl;

//! Abstract reference finite element: one element type on its reference
//! shape, how many shape functions it has and how they are distributed over
//! vertices, edges, faces and interior. Elements are small and copied freely;
//! each thread works on its own clone.
class BaseFE : public BaseFEEnums {
public:
  //! Empty shape, no functions, type UNDEF, caching on.
  BaseFE() = default;
  BaseFE(const BaseFE& other) = default;
  BaseFE& operator=(const BaseFE&) = delete;
  virtual ~BaseFE() = default;

  //! A new copy of the whole element, owned by the caller.
  virtual BaseFE* Clone() const = 0;
  virtual FEType GetFeType() const { return feType; }
  virtual bool IsIsotropic() const { return true; }
  //! Number of shape functions on each entity of the given kind, in local
  //! entity order; empty when the element has no entity of that kind.
  virtual void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt dof = 1) = 0;
  //! Sum of GetNumFncsPerEntity.
  virtual UInt GetNumFncsOfType(EntityType type, UInt dof = 1);
  virtual UInt GetNumFncs() const { return numFncs; }
  //! Whether the spaces must reorder the functions of an edge or face by
  //! GetNodalPermutation while they collect an element's unknowns.
  virtual bool NeedsNodalPermutation() const { return false; }
  bool HasNodalPermutation() const { return NeedsNodalPermutation(); }
  //! Order in which the element uses the functions stored on an entity;
  //! leaves perm unchanged here.
  virtual void GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type,
                                   UInt entity);
  virtual UInt GetIsoOrder() const;
  virtual UInt GetMaxOrder() const;
  //! One entry per local direction, each the isotropic order.
  virtual void GetAnisoOrder(StdVector<UInt>& order) const;
  //! Subdivision into triangles or tetrahedra (0-based local node indices).
  virtual void Triangulate(StdVector<StdVector<UInt>>& subElems) const;
  //! Exponents (one row per monomial: powers of xi, eta, zeta) and the
  //! coefficients of every function (one row per function) of the basis.
  virtual void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs);
  virtual std::string GetSpaceName() const;
  //! The element as an H1 or HCurl element, or null: what a dynamic_cast to
  //! the family would give, for the operators, which ask at every point.
  virtual FeH1* AsH1() { return nullptr; }
  virtual FeHCurl* AsHCurl() { return nullptr; }

  const ElemShape& GetShape() const { return shape; }
  bool UsesCache() const { return useCache; }

protected:
  //! Copy of the reference-shape record of the element's type.
  ElemShape shape;
  UInt numFncs = 0;
  FEType feType = ET_UNDEF;
  //! Whether computed values are kept per integration point.
  bool useCache = true;
};

} // namespace Tessaron

#endif
