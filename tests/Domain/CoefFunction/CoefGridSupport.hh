#ifndef TESSARON_TESTS_DOMAIN_COEFFUNCTION_COEFGRIDSUPPORT_HH
#define TESSARON_TESTS_DOMAIN_COEFFUNCTION_COEFGRIDSUPPORT_HH

#include <cmath>

#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"

namespace Tessaron::Test {

//! Two unit hexahedra side by side: [0,2] x [0,1] x [0,1], regions "left"
//! (element 1) and "right" (element 2).
inline std::unique_ptr<GridVRT> TwoHexGrid() {
  std::vector<std::vector<double>> coords;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i)
        coords.push_back({double(i), double(j), double(k)});
  auto grid = MakeGrid(3, {"left", "right"}, coords,
                       {{ET_HEXA8, 0, {1, 2, 5, 4, 7, 8, 11, 10}},
                        {ET_HEXA8, 1, {2, 3, 6, 5, 8, 9, 12, 11}}});
  grid->FinishInit();
  return grid;
}

//! The mapped point of local coordinates in element elemNum.
inline LocPointMapped MappedPoint(const Grid& grid, UInt elemNum, const Vector<double>& local) {
  LocPointMapped lpm;
  lpm.Set(LocPoint(local), grid.GetElemShapeMap(grid.GetElem(elemNum), false), 0.0);
  return lpm;
}

//! A Cartesian system rotated by angle about z (constant rotation).
class RotatedZ : public DefaultCoordSystem {
public:
  explicit RotatedZ(double angle) : DefaultCoordSystem(nullptr) {
    name_ = "rotz";
    rot_.Resize(3, 3);
    rot_.Init();
    rot_[0][0] = std::cos(angle), rot_[0][1] = -std::sin(angle);
    rot_[1][0] = std::sin(angle), rot_[1][1] = std::cos(angle);
    rot_[2][2] = 1.0;
  }
  using CoordSystem::GetGlobRotationMatrix;
  void GetGlobRotationMatrix(Matrix<double>& rot, const Vector<double>&) const override { rot = rot_; }
  void GetFullGlobRotationMatrix(Matrix<double>& rot) const override { rot = rot_; }

private:
  Matrix<double> rot_;
};

} // namespace Tessaron::Test

#endif
