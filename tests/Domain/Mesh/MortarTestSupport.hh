#ifndef TESSARON_TESTS_DOMAIN_MESH_MORTARTESTSUPPORT_HH
#define TESSARON_TESTS_DOMAIN_MESH_MORTARTESTSUPPORT_HH

// Interface definitions and grids of two blocks meeting at z = 0, shared by
// the mortar interface tests.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "Utils/mathParser/MathParser.hh"
#include "MeshTestSupport.hh"
#include "support/CapturedOutput.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! The ncInterface definition with the given extra keys.
inline std::string Interface(const std::string& name, const std::string& extra = "",
                      const std::string& primary = "primary", const std::string& secondary = "secondary") {
  return "<ncInterface><name>" + name + "</name><primarySide>" + primary +
         "</primarySide><secondarySide>" + secondary +
         "</secondarySide><forceXValue></forceXValue><forceYValue></forceYValue>"
         "<forceZValue></forceZValue><tolAbs>1e-10</tolAbs><tolRel>1e-8</tolRel>"
         "<minRelSideLength>1e-8</minRelSideLength><coincidenceRadius>0</coincidenceRadius>"
         "<tolBbox>0</tolBbox><passiveGeomUpdate>no</passiveGeomUpdate>" + extra + "</ncInterface>";
}

inline std::shared_ptr<ParamNode> Params(const std::string& interfaces) {
  return Xerces::ParseString("<sim><domain><ncInterfaceList>" + interfaces +
                             "</ncInterfaceList></domain></sim>");
}

//! A mesh of the unit square: xy coordinates and counter-clockwise cells
//! (node numbers from 1).
struct Mesh2D {
  std::vector<std::vector<double>> nodes;
  std::vector<std::vector<UInt>> cells;
};

//! n x n squares, or each split along alternating diagonals into triangles.
inline Mesh2D Structured(UInt n, bool triangles) {
  Mesh2D mesh;
  for (UInt j = 0; j <= n; ++j)
    for (UInt i = 0; i <= n; ++i)
      mesh.nodes.push_back({double(i) / n, double(j) / n});
  for (UInt j = 0; j < n; ++j)
    for (UInt i = 0; i < n; ++i) {
      const UInt q[4] = {j * (n + 1) + i + 1, j * (n + 1) + i + 2, (j + 1) * (n + 1) + i + 2,
                         (j + 1) * (n + 1) + i + 1};
      if (!triangles) {
        mesh.cells.push_back({q[0], q[1], q[2], q[3]});
      } else if ((i + j) % 2 == 0) {
        mesh.cells.push_back({q[0], q[1], q[2]});
        mesh.cells.push_back({q[0], q[2], q[3]});
      } else {
        mesh.cells.push_back({q[0], q[1], q[3]});
        mesh.cells.push_back({q[1], q[2], q[3]});
      }
    }
  return mesh;
}

//! The unit square meshed by gmsh with n x n transfinite cells, or, for a
//! size, with gmsh's default algorithms and that largest element size.
inline Mesh2D Gmsh(UInt n, bool triangles, const TempDir& dir, double size = 0.0) {
  const std::string out = dir.File("square" + std::to_string(n) + (triangles ? "tri" : "quad") +
                                   std::to_string(size) + ".json");
  const std::string how = size > 0.0 ? "unstructured " + std::to_string(size) : "mesh " + std::to_string(n);
  const std::string command = Python() + " " VRT_MESH_TEST_DIR "/mortar_reference.py " + how +
                              (triangles ? " tri " : " quad ") + out;
  EXPECT_EQ(RunCommand("cd " + dir.Path().string() + " && PYTHONPATH=" VRT_MESH_TEST_DIR " " + command), 0);
  const nlohmann::json data = nlohmann::json::parse(ReadFile(out));
  Mesh2D mesh;
  for (const auto& node : data["nodes"])
    mesh.nodes.push_back({node[0].get<double>(), node[1].get<double>()});
  for (const auto& cell : data["cells"])
    mesh.cells.push_back(cell.get<std::vector<UInt>>());
  return mesh;
}

//! Two blocks over the unit square, below and above z = 0, extruded from
//! the two meshes (hexahedra from quadrilaterals, wedges from triangles) with
//! their own nodes at z = 0. Regions: 0 lower, 1 upper, 2 primary (lower's
//! top), 3 secondary (upper's bottom).
inline std::unique_ptr<GridVRT> Blocks(const Mesh2D& below, const Mesh2D& above, std::shared_ptr<ParamNode> param) {
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems, surfs;
  auto block = [&](const Mesh2D& mesh, double z0, RegionIdType vol, RegionIdType surf) {
    const UInt base = UInt(coords.size()), n = UInt(mesh.nodes.size());
    for (double z : {z0, z0 + 1.0})
      for (const auto& xy : mesh.nodes)
        coords.push_back({xy[0], xy[1], z});
    const UInt surfLayer = z0 < 0 ? 1 : 0;
    for (const auto& cell : mesh.cells) {
      std::vector<UInt> connect, face;
      for (UInt layer = 0; layer < 2; ++layer)
        for (UInt c : cell)
          connect.push_back(base + layer * n + c);
      for (UInt c : cell)
        face.push_back(base + surfLayer * n + c);
      const bool tri = cell.size() == 3;
      elems.push_back({tri ? ET_WEDGE6 : ET_HEXA8, vol, connect});
      surfs.push_back({tri ? ET_TRIA3 : ET_QUAD4, surf, face});
    }
  };
  block(below, -1.0, 0, 2);
  block(above, 0.0, 1, 3);
  elems.insert(elems.end(), surfs.begin(), surfs.end());
  auto grid = MakeGrid(3, {"lower", "upper", "primary", "secondary"}, coords, elems, nullptr, param);
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  return grid;
}

inline std::unique_ptr<GridVRT> Blocks(UInt n1, UInt n2, bool triangles, std::shared_ptr<ParamNode> param) {
  return Blocks(Structured(n1, triangles), Structured(n2, triangles), param);
}

//! Reads the interfaces of the grid's parameters, its output swallowed.
inline MortarInterface& ReadInterfaces(GridVRT& grid) {
  CapturedStdout([&] { grid.ReadNcInterfaces(); });
  return dynamic_cast<MortarInterface&>(*grid.GetNcInterfaces()[0]);
}

//! The domain a moving interface takes its coordinate systems and parser
//! from, with the time variable t.
struct MotionDomain {
  explicit MotionDomain(Grid* grid) : dom(nullptr) {
    dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid));
    SetTime(0.0);
  }
  void SetTime(double t) { dom.GetMathParser()->RegisterVariable(0, "t", t); }
  Domain dom;
};

} // namespace Tessaron::Test

#endif
