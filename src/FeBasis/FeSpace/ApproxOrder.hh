#ifndef TESSARON_FEBASIS_FESPACE_APPROXORDER_HH
#define TESSARON_FEBASIS_FESPACE_APPROXORDER_HH

#include <string>

#include "MatVec/Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The polynomial approximation of one region: an isotropic order, or
//! anisotropic orders per local direction (rows) and dof (columns).
struct ApproxOrder {
  ApproxOrder() = default;
  explicit ApproxOrder(UInt dimension) : dim(dimension) {}

  void SetIsoOrder(UInt p) {
    isoOrder = p;
    isIsotropic = true;
  }
  //! Warns on an anisotropic record, then returns its (unset) iso order.
  UInt GetIsoOrder() const;
  const Matrix<UInt>& GetAnisoOrder() const { return anisoOrders; }
  //! The orders of one dof per local direction (dim copies of the iso order
  //! when isotropic); a dof beyond the columns is refused.
  StdVector<UInt> GetAnisoOrder(UInt dof) const;
  const StdVector<UInt>& GetMaxOrderPerDir() const { return maxOrderPerDir; }
  int GetMapType() const { return mapType; }
  bool IsIsotropic() const { return isIsotropic; }
  //! The iso order in decimal, else the text of the order matrix.
  std::string ToString() const;

  UInt dim = 0;
  UInt isoOrder = 0;
  Matrix<UInt> anisoOrders;
  StdVector<UInt> maxOrderPerDir;
  UInt maxOrder = 0;
  bool isIsotropic = false;
  //! 0 unset, 1 order of the grid's elements, 2 serendipity, 3 full tensor product.
  int mapType = 0;
};

} // namespace Tessaron

#endif
