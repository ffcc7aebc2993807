#ifndef TESSARON_DOMAIN_ELEMMAPPING_SHAPETABLEDATA_HH
#define TESSARON_DOMAIN_ELEMMAPPING_SHAPETABLEDATA_HH

#include <utility>
#include <vector>

#include "General/ElementTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Constant source data of one reference-shape record (local numbers 1-based).
struct ShapeTableRow {
  FEType type;
  UInt dim, order, numVertices, numNodes, numEdges, numFaces, numSurfElems;
  double volume;
  std::vector<double> midPoint;
  std::vector<double> nodeCoords; //!< numNodes x dim, node by node
  std::vector<std::vector<UInt>> edgeVertices;
  std::vector<std::vector<UInt>> edgeNodes;
  std::vector<int> edgeDirections;
  std::vector<std::vector<UInt>> faceVertices;
  std::vector<std::vector<UInt>> faceNodes;
  std::vector<std::pair<int, int>> faceDirections;
  std::vector<FEType> surfElemTypes;
};

//! The rows of the 19 element types in table order.
const std::vector<ShapeTableRow>& GetShapeTableRows();

} // namespace Tessaron

#endif
