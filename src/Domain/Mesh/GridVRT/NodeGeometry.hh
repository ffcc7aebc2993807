#ifndef TESSARON_DOMAIN_MESH_GRIDVRT_NODEGEOMETRY_HH
#define TESSARON_DOMAIN_MESH_GRIDVRT_NODEGEOMETRY_HH

#include <istream>
#include <string>

#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Nodal surface geometry of one surface region: per node (entry i belongs
//! to nodes[i]) a normal, the tangents of minimal and maximal curvature and
//! both curvatures. Vectors stay empty and curvatures 0 until filled.
class NodeGeometry {
public:
  explicit NodeGeometry(UInt n = 0)
      : numNodes(n), nodes(n, 0u), nVec(n), tMinVec(n), tMaxVec(n), minCurv(n, 0.0), maxCurv(n, 0.0) {}

  UInt numNodes;
  StdVector<UInt> nodes;
  StdVector<Vector<double>> nVec;
  StdVector<Vector<double>> tMinVec;
  StdVector<Vector<double>> tMaxVec;
  StdVector<double> minCurv;
  StdVector<double> maxCurv;
};

//! Layout of a geometry file: one-based columns of the node number, the
//! three vectors (x, y, z each) and the two curvatures; single-character
//! delimiter and comment character.
struct GeometryFileLayout {
  char delimiter = ',';
  char comment = '#';
  UInt nodeCol = 1;
  UInt nVecCols[3] = {2, 3, 4};
  UInt tMinVecCols[3] = {5, 6, 7};
  UInt tMaxVecCols[3] = {8, 9, 10};
  UInt minCurvCol = 11;
  UInt maxCurvCol = 12;
};

//! Reads the data lines of a geometry file into geometry (whose node list
//! is set). Every malformed line (too few fields, a field that is no number,
//! a node outside the list) raises an Exception naming the file and line.
void ReadGeometryLines(std::istream& in, const std::string& fileName, const GeometryFileLayout& layout,
                       NodeGeometry& geometry);

} // namespace Tessaron

#endif
