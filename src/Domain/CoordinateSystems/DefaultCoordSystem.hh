#ifndef TESSARON_DOMAIN_COORDINATESYSTEMS_DEFAULTCOORDSYSTEM_HH
#define TESSARON_DOMAIN_COORDINATESYSTEMS_DEFAULTCOORDSYSTEM_HH

#include "Domain/CoordinateSystems/CoordSystem.hh"

namespace Tessaron {

//! The global Cartesian system "default": every mapping is the identity.
class DefaultCoordSystem : public CoordSystem {
public:
  //! Identity rotation of the grid's dimension (3 without a grid); the full
  //! rotation is that identity in the upper left of a 3 × 3 zero matrix.
  explicit DefaultCoordSystem(Grid* grid);

  void Local2GlobalCoord(Vector<double>& global, const Vector<double>& local) const override {
    global = local;
  }
  void Global2LocalCoord(Vector<double>& local, const Vector<double>& global) const override {
    local = global;
  }
  void GetGlobRotationMatrix(Matrix<double>& rot, const Vector<double>& globalPoint) const override;
  using CoordSystem::GetGlobRotationMatrix;
  void GetFullGlobRotationMatrix(Matrix<double>& rot) const override;
  void Local2GlobalVector(Vector<std::complex<double>>& global,
                          const Vector<std::complex<double>>& local) const override {
    global = local;
  }
  void Local2GlobalVector(Vector<double>& global, const Vector<double>& local) const override {
    global = local;
  }
  //! The point forms copy as well (through the forms above).
  using CoordSystem::Local2GlobalVector;
  //! "x" 1, "r" 1 (axisymmetric), "y" 2, "z" 3 (3-D) or 2 (axisymmetric);
  //! anything else fails, or gives 123456 with noThrow.
  UInt GetVecComponent(const std::string& name, bool noThrow) const override;
  //! "x", "y", and "z" in 3-D.
  std::string GetDofName(UInt c) const override;
};

} // namespace Tessaron

#endif
