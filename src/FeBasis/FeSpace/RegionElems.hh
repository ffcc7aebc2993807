#ifndef TESSARON_FEBASIS_FESPACE_REGIONELEMS_HH
#define TESSARON_FEBASIS_FESPACE_REGIONELEMS_HH

#include <omp.h>

#include <map>
#include <string>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"
#include "General/Exception.hh"

namespace Tessaron {

//! The reference elements of a space per region and element type (region
//! -2 serves every region without elements of its own), with one copy per
//! thread made once the space is finalized. Owns all of them.
template <class FE>
class RegionElems {
public:
  using TypeMap = std::map<FEType, FE*>;

  RegionElems() = default;
  RegionElems(const RegionElems&) = delete;
  RegionElems& operator=(const RegionElems&) = delete;
  ~RegionElems() {
    for (auto& [region, types] : master_)
      for (auto& [type, fe] : types)
        delete fe;
  }

  bool Has(RegionIdType region) const { return master_.count(region) > 0; }
  //! The region's map, made empty when missing.
  TypeMap& Of(RegionIdType region) { return master_[region]; }
  const std::map<RegionIdType, TypeMap>& All() const { return master_; }

  //! Stores fe (owned) for the region and type, deleting an element there.
  void Set(RegionIdType region, FEType type, FE* fe) {
    FE*& entry = master_[region][type];
    if (entry != fe)
      delete entry;
    entry = fe;
  }

  //! The region whose elements serve region: itself when it has any entry,
  //! else -2; raises naming the region when neither has one.
  RegionIdType Resolve(RegionIdType region, const Grid& grid) const {
    if (master_.count(region) > 0)
      return region;
    if (master_.count(-2) > 0)
      return -2;
    RaiseError("Region '" << (region >= 0 ? grid.GetRegionName(region) : std::to_string(region)) << "' (id " << region
               << ") has no reference elements of its own and the space has no default region");
  }

  //! The element of a resolved region and type: the calling thread's copy
  //! inside a parallel team once copies were made, else the master; null
  //! when the region has none of the type.
  FE* Find(RegionIdType resolved, FEType type, bool useCopies) {
    const auto types = master_.find(resolved);
    if (types == master_.end())
      return nullptr;
    const auto fe = types->second.find(type);
    if (fe == types->second.end() || fe->second == nullptr)
      return nullptr;
    if (!useCopies || omp_get_num_threads() <= 1)
      return fe->second;
    const auto store = copies_.find(resolved);
    if (store == copies_.end())
      RaiseError("No per-thread copies of the elements of region " << resolved);
    FE* copy = dynamic_cast<FE*>(store->second.GetElem(type));
    if (copy == nullptr)
      RaiseError("No per-thread copy of element type " << FETypeEnum.ToString(type) << " in region " << resolved);
    return copy;
  }

  //! Fills the per-thread stores of every region from its masters.
  void MakeCopies() {
    for (const auto& [region, types] : master_) {
      FeTypeElemStore::ElemMap elems;
      for (const auto& [type, fe] : types)
        if (fe != nullptr)
          elems[type] = fe;
      copies_[region].CloneFrom(elems);
    }
  }

private:
  std::map<RegionIdType, TypeMap> master_;
  std::map<RegionIdType, FeTypeElemStore> copies_;
};

} // namespace Tessaron

#endif
