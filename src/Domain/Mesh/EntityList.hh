#ifndef TESSARON_DOMAIN_MESH_ENTITYLIST_HH
#define TESSARON_DOMAIN_MESH_ENTITYLIST_HH

#include <memory>
#include <string>

#include "Domain/Mesh/EntityIterator.hh"
#include "General/EntityListTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;

//! A set of grid entities (elements, surface elements, interface elements,
//! nodes, regions or names) of one grid, held by shared pointer. A list keeps
//! numbers, ids or pointers, never copies of the entities, and never owns
//! grid entities. EntityIterator walks every kind.
class EntityList : public EntityListEnums {
public:
  virtual ~EntityList();

  virtual std::string GetName() const = 0;
  //! The region the list was defined by; −1 in general.
  virtual int GetRegion() const { return -1; }
  //! An iterator at the first entity.
  virtual EntityIterator GetIterator() const = 0;

  ListType GetType() const { return type_; }
  DefineType GetDefineType() const { return defineType_; }
  Grid* GetGrid() const { return grid_; }
  //! Number of entities.
  UInt GetSize() const { return size_; }

protected:
  EntityList(Grid* grid, ListType type) : type_(type), grid_(grid) {}

  ListType type_;
  DefineType defineType_ = NO_TYPE;
  Grid* grid_;
  UInt size_ = 0;
};

using EntityListPtr = std::shared_ptr<EntityList>;

//! Appends to result every list of first whose name equals the name of some
//! list of second (once, at the first match); result is not emptied first.
void IntersectEntityLists(const StdVector<EntityListPtr>& first,
                          const StdVector<EntityListPtr>& second,
                          StdVector<EntityListPtr>& result);

} // namespace Tessaron

#endif
