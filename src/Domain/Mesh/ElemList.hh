#ifndef TESSARON_DOMAIN_MESH_ELEMLIST_HH
#define TESSARON_DOMAIN_MESH_ELEMLIST_HH

#include <string>

#include "Domain/Mesh/EntityList.hh"

namespace Tessaron {

struct Elem;

//! A list of grid elements, kept as element numbers.
class ElemList : public EntityList {
public:
  explicit ElemList(Grid* grid) : ElemList(grid, ELEM_LIST) {}

  //! The name of its region or named list; "*anonymous list*" otherwise.
  std::string GetName() const override;
  int GetRegion() const override { return region_; }
  EntityIterator GetIterator() const override;

  //! Each setter replaces the content.
  virtual void SetNamedElems(const std::string& name);
  virtual void SetRegion(int region);
  virtual void SetElement(const Elem* elem);
  //! Appends one element; safe from the threads of a parallel loop.
  virtual void AddElement(const Elem* elem);
  //! The element at a position (not checked).
  virtual Elem* GetElem(UInt pos) const;

  const StdVector<UInt>& GetElemNums() const { return elemNums_; }

protected:
  ElemList(Grid* grid, ListType type) : EntityList(grid, type) {}

  StdVector<UInt> elemNums_;
  int region_ = -1;
  std::string name_;
};

} // namespace Tessaron

#endif
