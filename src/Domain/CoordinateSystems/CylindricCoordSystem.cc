/*
 * Converts points and vectors between global Cartesian and polar or cylindrical components. Points
 * are shifted by the origin and multiplied by the rotation matrix to reach the frame, where radius
 * and angle are taken; the way back multiplies by the transpose, so the two undo each other only
 * for an orthogonal matrix. Angles are degrees in point coordinates but radians inside the vector
 * transform. The real and complex vector overloads share one template, and the forms without a
 * point end in an error.
 */
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"

#include <cmath>
#include <numbers>

namespace Tessaron {

CylindricCoordSystem::CylindricCoordSystem(const std::string& name, Grid* grid,
                                           const Vector<double>& origin, const Matrix<double>& rotation)
    : CoordSystem(name, grid, nullptr) {
  // dim_ was set by the base constructor. The loops of the transforms index both arguments up to
  // it without further checks.
  if (origin.GetSize() != dim_ || rotation.GetNumRows() != dim_ || rotation.GetNumCols() != dim_)
    RaiseError("Coordinate system '" << name << "' needs an origin and a rotation matrix of dimension "
               << dim_);
  origin_ = origin;
  rotationMatrix_ = rotation;
}

void CylindricCoordSystem::Global2LocalCoord(Vector<double>& local, const Vector<double>& global) const {
  // In 2-D the third entry stays zero. With origin (0, 0) and identity rotation the point (0, 2)
  // gives q = (0, 2, 0), hence r = 2 and phi = 90.
  double q[3] = {0.0, 0.0, 0.0};
  for (UInt i = 0; i < dim_; ++i)
    for (UInt j = 0; j < dim_; ++j)
      q[i] += rotationMatrix_[i][j] * (global[j] - origin_[j]);
  local.Resize(dim_);
  local[0] = std::hypot(q[0], q[1]);
  // atan2 keeps the quadrant, so phi lies between -180 and 180 degrees.
  local[1] = std::atan2(q[1], q[0]) * 180.0 / std::numbers::pi;
  if (dim_ == 3)
    local[2] = q[2];
}

void CylindricCoordSystem::Local2GlobalCoord(Vector<double>& global, const Vector<double>& local) const {
  const double phi = local[1] * std::numbers::pi / 180.0;
  const double q[3] = {local[0] * std::cos(phi), local[0] * std::sin(phi), dim_ == 3 ? local[2] : 0.0};
  global.Resize(dim_);
  for (UInt j = 0; j < dim_; ++j) {
    global[j] = origin_[j];
    // Summing over the row index i applies the transpose, which takes frame components back to
    // global directions.
    for (UInt i = 0; i < dim_; ++i)
      global[j] += rotationMatrix_[i][j] * q[i];
  }
}

// The frame components of the local vector, turned by the angle of the point
// about the axis, then rotated back from the frame into global directions.
template <class T>
void CylindricCoordSystem::VectorAtPoint(Vector<T>& global, const Vector<T>& local,
                                         const Vector<double>& globalPoint) const {
  // The vector must match the dimension exactly, while a longer point is accepted and its surplus
  // entries are ignored.
  if (local.GetSize() != dim_ || globalPoint.GetSize() < dim_)
    RaiseError("Coordinate system '" << name_ << "': Local2GlobalVector needs a vector and a point of "
               "dimension " << dim_ << ", got " << local.GetSize() << " and " << globalPoint.GetSize());
  double q[2] = {0.0, 0.0};
  for (UInt i = 0; i < 2; ++i)
    for (UInt j = 0; j < dim_; ++j)
      q[i] += rotationMatrix_[i][j] * (globalPoint[j] - origin_[j]);
  // For a point on the axis atan2(0, 0) gives 0, so r then points along the first frame axis.
  const double phi = std::atan2(q[1], q[0]);
  const double c = std::cos(phi), s = std::sin(phi);
  // At phi = 90 degrees the local vector (1, 0) becomes (0, 1) in the frame: r points along the
  // second axis.
  const T frame[3] = {c * local[0] - s * local[1], s * local[0] + c * local[1],
                      dim_ == 3 ? local[2] : T()};
  Vector<T> result(dim_, T());
  for (UInt j = 0; j < dim_; ++j)
    for (UInt i = 0; i < dim_; ++i)
      result[j] += rotationMatrix_[i][j] * frame[i];
  // Assigned only at the end, so global and local may be the same vector.
  global = result;
}

void CylindricCoordSystem::Local2GlobalVector(Vector<double>& global, const Vector<double>& local,
                                              const Vector<double>& globalPoint) const {
  VectorAtPoint(global, local, globalPoint);
}

void CylindricCoordSystem::Local2GlobalVector(Vector<std::complex<double>>& global,
                                              const Vector<std::complex<double>>& local,
                                              const Vector<double>& globalPoint) const {
  VectorAtPoint(global, local, globalPoint);
}

void CylindricCoordSystem::RefusePointless() const {
  RaiseError("Coordinate system '" << name_ << "': the directions of its vector components depend on "
             "the point; Local2GlobalVector needs the global point");
}

void CylindricCoordSystem::Local2GlobalVector(Vector<double>&, const Vector<double>&) const {
  RefusePointless();
}

void CylindricCoordSystem::Local2GlobalVector(Vector<std::complex<double>>&,
                                              const Vector<std::complex<double>>&) const {
  RefusePointless();
}

std::string CylindricCoordSystem::GetDofName(UInt c) const {
  if (c == 1)
    return "r";
  if (c == 2)
    return "phi";
  if (c == 3 && dim_ == 3)
    return "z";
  RaiseError("Coordinate system '" << name_ << "' has no component " << c);
}

UInt CylindricCoordSystem::GetVecComponent(const std::string& name, bool noThrow) const {
  for (UInt c = 1; c <= dim_; ++c)
    if (GetDofName(c) == name)
      return c;
  // The number is no valid component, so callers that pass noThrow have to test for it before
  // indexing.
  if (noThrow)
    return 123456;
  RaiseError("Coordinate system '" << name_ << "' has no component '" << name << "'");
}

} // namespace Tessaron
