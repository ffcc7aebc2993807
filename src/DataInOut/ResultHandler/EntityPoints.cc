/*
 * Finds one representative point for each entity of a list, choosing the source by the entity's
 * type.
 */
#include "DataInOut/ResultHandler/EntityPoints.hh"

#include <limits>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"

namespace Tessaron {

void GetEntityPoints(const EntityList& list, StdVector<Vector<double>>& points) {
  Grid& grid = *list.GetGrid();
  points.Resize(list.GetSize());
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
    Vector<double>& point = points[it.GetPos()];
    switch (it.GetType()) {
    case EntityList::NODE_LIST:
      grid.GetNodeCoordinate(point, it.GetNode(), false);
      break;
    case EntityList::ELEM_LIST:
    case EntityList::SURF_ELEM_LIST:
      grid.GetElemShapeMap(it.GetElem(), false)->CalcMidPoint(point);
      break;
    default:
      // Three components whatever the grid's dimension. NaN carries through later arithmetic,
      // where zeros would pass for the origin.
      point.Resize(3, std::numeric_limits<double>::quiet_NaN());
      break;
    }
  }
}

} // namespace Tessaron
