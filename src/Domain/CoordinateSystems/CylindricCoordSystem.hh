#ifndef TESSARON_DOMAIN_COORDINATESYSTEMS_CYLINDRICCOORDSYSTEM_HH
#define TESSARON_DOMAIN_COORDINATESYSTEMS_CYLINDRICCOORDSYSTEM_HH

#include "Domain/CoordinateSystems/CoordSystem.hh"

namespace Tessaron {

//! Polar (2-D grid) or cylindrical (3-D grid) coordinates (r, phi, z) about
//! an origin, in a frame turned by a rotation matrix: local components are
//! r, phi in degrees from the frame's first axis, and z along its third.
//! The point transforms, the vector transform at a point and the component
//! names, which rotating interfaces and their ALE velocity use.
class CylindricCoordSystem : public CoordSystem {
public:
  //! rotation maps global directions into the frame (rows: frame axes); it
  //! has the grid's dimension.
  CylindricCoordSystem(const std::string& name, Grid* grid, const Vector<double>& origin,
                       const Matrix<double>& rotation);

  void Local2GlobalCoord(Vector<double>& global, const Vector<double>& local) const override;
  void Global2LocalCoord(Vector<double>& local, const Vector<double>& global) const override;
  //! (r, phi, z) components at globalPoint: r along the direction away from
  //! the axis, phi along the direction of growing angle, z along the axis.
  void Local2GlobalVector(Vector<double>& global, const Vector<double>& local,
                          const Vector<double>& globalPoint) const override;
  void Local2GlobalVector(Vector<std::complex<double>>& global,
                          const Vector<std::complex<double>>& local,
                          const Vector<double>& globalPoint) const override;
  //! Refused: the directions of r and phi depend on the point.
  void Local2GlobalVector(Vector<double>& global, const Vector<double>& local) const override;
  void Local2GlobalVector(Vector<std::complex<double>>& global,
                          const Vector<std::complex<double>>& local) const override;
  //! "r", "phi" and, in 3-D, "z".
  std::string GetDofName(UInt c) const override;
  UInt GetVecComponent(const std::string& name, bool noThrow) const override;

  const Vector<double>& GetOrigin() const { return origin_; }
  const Matrix<double>& GetRotationMatrix() const { return rotationMatrix_; }

private:
  template <class T>
  void VectorAtPoint(Vector<T>& global, const Vector<T>& local, const Vector<double>& globalPoint) const;
  [[noreturn]] void RefusePointless() const;
};

} // namespace Tessaron

#endif
