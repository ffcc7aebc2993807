/*
 * Builds the mortar interfaces listed in the parameters and registers them with the grid, and
 * supplies two checks on surface elements. Constructing an interface already computes its first
 * intersection, and on the way its constructor calls IsPlanar for the two sides.
 * EnterRegionElemDims serves the optional storing of the intersection elements as a grid region.
 */
#include <algorithm>
#include <cmath>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/ElemShape.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "General/Exception.hh"

namespace Tessaron {

void Grid::ReadNcInterfaces() {
  if (!param_)
    return;
  std::shared_ptr<ParamNode> list = param_->Get("domain", ParamNode::MUST_EXIST)->Get("ncInterfaceList", ParamNode::PASS);
  if (!list)
    return;
  const ParamNode::List defs = list->GetList("ncInterface");
  ncInterfaces_.Reserve(ncInterfaces_.GetSize() + defs.GetSize());
  auto group = [](const std::shared_ptr<ParamNode>& def) {
    std::string passive;
    def->GetValue("passiveGeomUpdate", passive);
    if (passive == "yes")
      return 3;
    return def->Has("rotation") || def->Has("generalMotion") ? 2 : 1;
  };
  // Three passes over the same list register group 1 first, then 2, then 3, keeping the listed
  // order within a group. A passive geometry update outranks motion: a rotating interface that
  // also says "yes" there is built in the last pass.
  for (int pass = 1; pass <= 3; ++pass)
    for (const std::shared_ptr<ParamNode>& def : defs)
      if (group(def) == pass)
        AddNcInterface(std::make_shared<MortarInterface>(this, def));
}

UInt Grid::AddNcInterface(std::shared_ptr<BaseNcInterface> ncInterface) {
  const UInt index = ncInterfaces_.GetSize();
  const std::string name = ncInterface->GetName();
  ncInterfaces_.Push_back(std::move(ncInterface));
  // An unnamed interface can be found by its index only. When a name comes twice, the index entry
  // points to the later interface while both stay in the list.
  if (!name.empty())
    ncInterfaceIndex_[name] = index;
  return index;
}

namespace {

double Normalize3(double v[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0)
    for (UInt d = 0; d < 3; ++d)
      v[d] /= len;
  return len;
}

void Cross3(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

// Measures directions from the lowest-numbered node. The first node apart from it fixes d; in 2-D
// the others must lie along d, in 3-D the first node off that line fixes the normal n and later
// ones must give the same normal up to sign. The limit 1 - |cos| < 1e-6 allows about 0.0014 rad.
bool Grid::IsPlanar(const StdVector<SurfElem*>& elems) const {
  constexpr double eps = 1e-6;
  std::vector<UInt> nodes;
  for (const SurfElem* elem : elems)
    nodes.insert(nodes.end(), elem->connect.begin(), elem->connect.end());
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  if (nodes.empty())
    return true;
  Vector<double> coord;
  auto read = [&](UInt node, double p[3]) {
    GetNodeCoordinate(coord, node, false);
    for (UInt d = 0; d < 3; ++d)
      p[d] = d < coord.GetSize() ? coord[d] : 0.0;
  };
  double p0[3], d[3] = {0, 0, 0}, n[3] = {0, 0, 0};
  read(nodes[0], p0);
  double ld = 0.0;
  if (nodes.size() > 1) {
    read(nodes[1], d);
    for (UInt k = 0; k < 3; ++k)
      d[k] -= p0[k];
    ld = Normalize3(d);
    if (ld < eps)
      ld = 0.0;
  }
  for (std::size_t i = 2; i < nodes.size(); ++i) {
    double e[3];
    read(nodes[i], e);
    for (UInt k = 0; k < 3; ++k)
      e[k] -= p0[k];
    const double le = Normalize3(e);
    if (le < eps || le == 0.0)
      continue;
    if (ld == 0.0) {
      std::copy(e, e + 3, d);
      ld = le;
      continue;
    }
    if (dim_ == 2) {
      if (1.0 - std::abs(d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) >= eps)
        return false;
      continue;
    }
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) {
      Cross3(d, e, n);
      // A node nearly on the line d gives no usable normal, so n stays zero and the next node is
      // tried.
      if (Normalize3(n) < eps)
        n[0] = n[1] = n[2] = 0.0;
      continue;
    }
    double m[3];
    Cross3(d, e, m);
    if (Normalize3(m) < eps)
      continue;
    if (1.0 - std::abs(m[0] * n[0] + m[1] * n[1] + m[2] * n[2]) >= eps)
      return false;
  }
  return true;
}

void Grid::EnterRegionElemDims(const std::string& regionName, const StdVector<SurfElem*>& elems) {
  for (const SurfElem* elem : elems) {
    const UInt dim = Elem::shapes.at(elem->type).dim;
    auto entry = entityDims_.find(regionName);
    if (entry == entityDims_.end())
      entityDims_[regionName] = dim;
    else if (entry->second != dim)
      RaiseError("Region '" << regionName << "' contains elements of different dimensions!");
  }
}

} // namespace Tessaron
