#ifndef TESSARON_TESTS_DOMAIN_MESH_GEOMETRYREFERENCE_HH
#define TESSARON_TESTS_DOMAIN_MESH_GEOMETRYREFERENCE_HH

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! A gmsh surface mesh made by geometry_reference.py (its arguments, without
//! the output file), with every cell of the given type in region 0.
struct ReferenceMesh {
  std::string file; //!< the JSON file the script wrote
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems;
};

inline ReferenceMesh MakeReferenceMesh(const TempDir& dir, const std::string& args, FEType type) {
  ReferenceMesh mesh;
  mesh.file = dir.File("reference_mesh.json");
  EXPECT_EQ(RunCommand("cd " + dir.Path().string() + " && PYTHONPATH=" VRT_MESH_TEST_DIR " " + Python() +
                       " " VRT_MESH_TEST_DIR "/geometry_reference.py " + args + " " + mesh.file),
            0);
  const nlohmann::json data = nlohmann::json::parse(ReadFile(mesh.file));
  for (const auto& node : data["nodes"])
    mesh.coords.push_back(node.get<std::vector<double>>());
  for (const auto& cell : data["cells"])
    mesh.elems.push_back({type, 0, cell.get<std::vector<UInt>>()});
  return mesh;
}

} // namespace Tessaron::Test

#endif
