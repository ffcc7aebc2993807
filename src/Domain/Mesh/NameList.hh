#ifndef TESSARON_DOMAIN_MESH_NAMELIST_HH
#define TESSARON_DOMAIN_MESH_NAMELIST_HH

#include <string>

#include "Domain/Mesh/EntityList.hh"

namespace Tessaron {

//! A list of entity names.
class NameList : public EntityList {
public:
  explicit NameList(Grid* grid) : EntityList(grid, NAME_LIST) {}

  //! Its first name; empty for an empty list.
  std::string GetName() const override;
  EntityIterator GetIterator() const override;

  //! The single name; the define type stays as it is.
  void SetName(const std::string& name);

  const StdVector<std::string>& GetNames() const { return names_; }

private:
  StdVector<std::string> names_;
};

} // namespace Tessaron

#endif
