#ifndef TESSARON_DOMAIN_MESH_NCINTERFACES_BASENCINTERFACE_HH
#define TESSARON_DOMAIN_MESH_NCINTERFACES_BASENCINTERFACE_HH

#include <memory>
#include <string>

#include "Domain/Mesh/NcSurfElemList.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;
class BiLinFormContext;

//! A non-conforming interface between two surface regions of one grid: it
//! owns the list of intersection elements that coupling forms integrate over.
class BaseNcInterface {
public:
  explicit BaseNcInterface(Grid* grid);
  virtual ~BaseNcInterface();
  BaseNcInterface(const BaseNcInterface&) = delete;
  BaseNcInterface& operator=(const BaseNcInterface&) = delete;

  //! Whether the intersection must be rebuilt at every time step.
  virtual bool IsMoving() const = 0;
  //! Discards the previous intersection (moving interfaces only).
  virtual void ResetIntersection() = 0;
  //! (Re)builds the intersection elements.
  virtual void ComputeIntersection() = 0;

  const std::string& GetName() const { return name; }
  std::shared_ptr<NcSurfElemList> GetElemList() const { return elemList; }

protected:
  Grid* grid;
  std::string name;
  std::shared_ptr<NcSurfElemList> elemList;
  //! Bilinear-form contexts integrating over the interface; told when the
  //! element list changes. Filled by the code that creates the contexts.
  StdVector<BiLinFormContext*> formContexts;
};

} // namespace Tessaron

#endif
