/*
 * Prepares the identity matrices once in the constructor and hands them out by assignment;
 * component names and numbers are translated by plain comparison.
 */
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"

namespace Tessaron {

DefaultCoordSystem::DefaultCoordSystem(Grid* grid) : CoordSystem("default", grid, nullptr) {
  rotationMatrix_.Resize(dim_, dim_);
  rotationMatrix_.Init();
  for (UInt i = 0; i < dim_; ++i)
    rotationMatrix_[i][i] = 1.0;
  globRotationMatrix_ = rotationMatrix_;
  // In 2-D the last diagonal entry stays 0, so this matrix drops a third component instead of
  // passing it through.
  fullGlobRotationMatrix_.Resize(3, 3);
  fullGlobRotationMatrix_.Init();
  for (UInt i = 0; i < dim_ && i < 3; ++i)
    for (UInt j = 0; j < dim_ && j < 3; ++j)
      fullGlobRotationMatrix_[i][j] = globRotationMatrix_[i][j];
}

void DefaultCoordSystem::GetGlobRotationMatrix(Matrix<double>& rot, const Vector<double>&) const {
  rot = globRotationMatrix_;
}

void DefaultCoordSystem::GetFullGlobRotationMatrix(Matrix<double>& rot) const {
  rot = fullGlobRotationMatrix_;
}

UInt DefaultCoordSystem::GetVecComponent(const std::string& name, bool noThrow) const {
  const bool axi = grid_ != nullptr && grid_->IsAxi();
  if (name == "x")
    return 1;
  if (name == "r" && axi)
    return 1;
  if (name == "y")
    return 2;
  // The dimension is tested before the axisymmetric case, so "z" is always 3 in 3-D.
  if (name == "z" && dim_ == 3)
    return 3;
  if (name == "z" && axi)
    return 2;
  if (noThrow)
    return 123456;
  RaiseError("DefaultCoordSystem:GetVecComponent: invalid dof '" + name + "' for dimension "
             << dim_);
}

// Not the inverse of GetVecComponent on an axisymmetric grid: "r" gives 1 there, but 1 gives "x"
// here.
std::string DefaultCoordSystem::GetDofName(UInt c) const {
  if (c == 1)
    return "x";
  if (c == 2)
    return "y";
  if (c == 3 && dim_ == 3)
    return "z";
  RaiseError("DefaultCoordSystem::GetDofName:\n"
             << "The component number " << c
             << " does not exist in a global Cartesian coordinate system of dimension " << dim_
             << "!");
}

} // namespace Tessaron
