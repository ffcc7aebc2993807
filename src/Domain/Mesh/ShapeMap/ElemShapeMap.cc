/*
 * Holds the binding state that concrete shape maps share, and the text form of a bound element.
 * SetElem takes the axisymmetry flag and the depth afresh from the grid, so a depth set by hand is
 * replaced at the next binding.
 */
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"

#include <sstream>

#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"

namespace Tessaron {

void ElemShapeMap::SetElem(const Elem* elem, bool updatedGeo) {
  if (elem == nullptr)
    RaiseError("Cannot bind a shape map to no element");
  elem_ = elem;
  updatedGeo_ = updatedGeo;
  isAxi_ = grid_->IsAxi();
  SetDepth(grid_->GetDepth());
  surfElem_ = nullptr;
  auto shape = Elem::shapes.find(elem->type);
  const UInt refDim = shape != Elem::shapes.end() ? shape->second.dim : 0;
  // A quad in a 3-D grid passes, as 2 + 1 == 3; a line there does not. The cast still gives null
  // when the object is no SurfElem.
  if (refDim + 1 == grid_->GetDim())
    surfElem_ = dynamic_cast<const SurfElem*>(elem);
}

void ElemShapeMap::CheckBound(const char* operation) const {
  if (elem_ == nullptr)
    RaiseError("ElemShapeMap::" << operation << ": the shape map is not bound to an element");
}

std::string ElemShapeMap::ToString() const {
  CheckBound("ToString");
  std::ostringstream out;
  out << "e=" << elem_->elemNum << " c=" << elem_->connect.ToString(0) << " bc=";
  const ElemExtendedInfo* ext = elem_->Extended();
  out << (ext != nullptr ? PointToString(ext->midPoint) : std::string("()"));
  return out.str();
}

std::string PointToString(const Vector<double>& point) {
  std::ostringstream out;
  out << "(";
  for (UInt i = 0; i < point.GetSize() && i < 3; ++i)
    out << (i > 0 ? "," : "") << point[i];
  out << ")";
  return out.str();
}

} // namespace Tessaron
