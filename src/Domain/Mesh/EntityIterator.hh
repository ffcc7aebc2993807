#ifndef TESSARON_DOMAIN_MESH_ENTITYITERATOR_HH
#define TESSARON_DOMAIN_MESH_ENTITYITERATOR_HH

#include <string>

#include "General/EntityListTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;
struct Elem;
struct SurfElem;
class ElemList;
class SurfElemList;
class NcSurfElemList;
class NodeList;
class RegionList;
class NameList;

//! Walks any entity list in list order. A value type: copyable, and a
//! default-constructed iterator is all zero. It stays valid while its list
//! lives and is not refilled; its size does not follow later additions.
class EntityIterator {
public:
  EntityIterator() = default;

  void Begin() { pos_ = 0; }
  EntityIterator& operator++() {
    ++pos_;
    return *this;
  }
  EntityIterator& operator+=(UInt n) {
    pos_ += n;
    return *this;
  }
  bool IsEnd() const { return pos_ == size_; }
  bool IsElemIterator() const;

  //! Element, surface-element and interface-element lists.
  Elem* GetElem() const;
  //! The element's number; element lists give it without a record.
  UInt GetElemNum() const;
  //! Surface-element and interface-element lists.
  SurfElem* GetSurfElem() const;
  //! Node lists only.
  UInt GetNode() const;
  //! Region lists only.
  int GetRegion() const;
  //! Name lists only.
  const std::string& GetName() const;
  //! Text id of the entity by list kind (element or node number, region name,
  //! the name list's name).
  std::string GetIdString() const;

  EntityListEnums::ListType GetType() const { return type_; }
  Grid* GetGrid() const { return grid_; }
  UInt GetPos() const { return pos_; }
  UInt GetSize() const { return size_; }

private:
  friend class ElemList;
  friend class SurfElemList;
  friend class NcSurfElemList;
  friend class NodeList;
  friend class RegionList;
  friend class NameList;

  EntityListEnums::ListType type_ = static_cast<EntityListEnums::ListType>(0);
  Grid* grid_ = nullptr;
  const ElemList* elemList_ = nullptr;
  const SurfElemList* surfElemList_ = nullptr;
  const NodeList* nodeList_ = nullptr;
  const RegionList* regionList_ = nullptr;
  const NameList* nameList_ = nullptr;
  const NcSurfElemList* ncSurfElemList_ = nullptr;
  UInt pos_ = 0;
  UInt size_ = 0;
};

} // namespace Tessaron

#endif
