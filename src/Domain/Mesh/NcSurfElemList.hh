#ifndef TESSARON_DOMAIN_MESH_NCSURFELEMLIST_HH
#define TESSARON_DOMAIN_MESH_NCSURFELEMLIST_HH

#include <memory>

#include "Domain/Mesh/SurfElemList.hh"

namespace Tessaron {

struct NcSurfElem;

//! A list of non-conforming interface (or DG surface) elements, kept as
//! shared pointers; the inherited number and pointer lists stay empty.
//! Elements taken from the grid are shared without ownership: the list never
//! deletes a grid element.
class NcSurfElemList : public SurfElemList {
public:
  //! An unnamed list of the surface-element kind.
  explicit NcSurfElemList(Grid* grid) : SurfElemList(grid, SURF_ELEM_LIST) {}
  //! A named list of the interface kind.
  NcSurfElemList(Grid* grid, const std::string& name);

  std::string GetName() const override;
  EntityIterator GetIterator() const override;

  void SetNamedElems(const std::string& name) override;
  void SetRegion(int region) override;
  void SetElement(const Elem* elem) override;
  void AddElement(const Elem* elem) override;
  Elem* GetElem(UInt pos) const override;
  void SetSurfElement(const SurfElem* elem) override;
  void AddSurfElement(const SurfElem* elem) override;
  SurfElem* GetSurfElem(UInt pos) const override;

  virtual void SetName(const std::string& name);
  virtual void SetNcSurfElement(std::shared_ptr<NcSurfElem> elem);
  virtual NcSurfElem* GetNcSurfElem(UInt pos) const;
  //! Appends one element; safe from the threads of a parallel loop.
  virtual void AddNcSurfElement(std::shared_ptr<NcSurfElem> elem);
  //! Empties the list; keep holds on to the storage for reuse.
  virtual void Clear(bool keep);

private:
  //! A shared pointer to a grid-owned element that never deletes it.
  static std::shared_ptr<NcSurfElem> Borrow(const Elem* elem);
  //! The element as interface element; refuses any other kind.
  static std::shared_ptr<NcSurfElem> AsNcSurfElem(const Elem* elem);

  StdVector<std::shared_ptr<NcSurfElem>> ncElems_;
};

} // namespace Tessaron

#endif
