#ifndef TESSARON_DOMAIN_MESH_SURFELEMLIST_HH
#define TESSARON_DOMAIN_MESH_SURFELEMLIST_HH

#include "Domain/Mesh/ElemList.hh"

namespace Tessaron {

struct SurfElem;

//! A list of surface elements, kept as pointers; the inherited element
//! numbers stay empty.
class SurfElemList : public ElemList {
public:
  explicit SurfElemList(Grid* grid) : ElemList(grid, SURF_ELEM_LIST) {}

  EntityIterator GetIterator() const override;

  void SetNamedElems(const std::string& name) override;
  void SetRegion(int region) override;
  //! Refuses an element that is no surface element.
  void SetElement(const Elem* elem) override;
  //! Appends the element as surface element (refused otherwise).
  void AddElement(const Elem* elem) override;
  Elem* GetElem(UInt pos) const override;

  virtual void SetSurfElement(const SurfElem* elem);
  //! Appends one surface element; safe from the threads of a parallel loop.
  virtual void AddSurfElement(const SurfElem* elem);
  virtual SurfElem* GetSurfElem(UInt pos) const;

protected:
  SurfElemList(Grid* grid, ListType type) : ElemList(grid, type) {}

  StdVector<SurfElem*> surfElems_;
};

} // namespace Tessaron

#endif
