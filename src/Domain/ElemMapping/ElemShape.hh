#ifndef TESSARON_DOMAIN_ELEMMAPPING_ELEMSHAPE_HH
#define TESSARON_DOMAIN_ELEMMAPPING_ELEMSHAPE_HH

#include <utility>

#include "General/ElementTypes.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Reference data of one element type: counts, local node coordinates,
//! edges, faces and the types of the boundary pieces. All local numbers
//! (vertices, nodes, edges, faces) are 1-based. A plain, deep-copyable record.
struct ElemShape {
  UInt dim = 0;          //!< 0 point, 1 line, 2 surface, 3 volume
  UInt order = 0;        //!< geometric order (0 for the point)
  UInt numVertices = 0;
  UInt numNodes = 0;     //!< vertices first, then higher-order nodes
  UInt numEdges = 0;
  UInt numFaces = 0;     //!< a surface element is its own single face
  UInt numSurfElems = 0; //!< boundary pieces of dimension dim - 1
  double volume = 0.0;   //!< length, area or volume of the reference element
  Vector<double> midPointCoord;
  StdVector<Vector<double>> nodeCoords;
  StdVector<StdVector<UInt>> edgeVertices;
  StdVector<StdVector<UInt>> edgeNodes;
  StdVector<int> edgeDirections; //!< local axis 0, 1, 2 or -1 for none
  StdVector<StdVector<UInt>> faceVertices;
  StdVector<StdVector<UInt>> faceNodes;
  StdVector<FEType> surfElemTypes;
  StdVector<std::pair<int, int>> faceDirections;
};

} // namespace Tessaron

#endif
