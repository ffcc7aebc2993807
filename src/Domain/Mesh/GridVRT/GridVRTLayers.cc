// External layers: a surface region is extruded along its nodal normals into
// layers of prisms (QUAD4 from lines, WEDGE6 from triangles, HEXA8 from
// quadrilaterals); each layer's top becomes a surface region of its own.
//
// Every refusal comes before the grid changes, so a failed definition leaves
// the grid as it was (its geometry record included).
#include <algorithm>
#include <cmath>
#include <limits>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/GridVRT/NodeGeometry.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Volume type of the prism over one linear surface type, or UNDEF.
FEType ExtrudedType(FEType surface) {
  switch (surface) {
  case ET_LINE2: return ET_QUAD4;
  case ET_TRIA3: return ET_WEDGE6;
  case ET_QUAD4: return ET_HEXA8;
  default: return ET_UNDEF;
  }
}

//! The layer count, given as a real number: a whole number from 0 on.
UInt ReadLayerCount(std::shared_ptr<ParamNode> extrusion, const std::string& name) {
  double count = 0.0;
  extrusion->GetValue("numLayers", count, ParamNode::MUST_EXIST);
  if (!std::isfinite(count) || count < 0 || count != std::floor(count) ||
      count > std::numeric_limits<int>::max())
    RaiseError("The layer generation '" << name << "' asks for " << count
               << " layers: numLayers must be a whole number from 0 on");
  return static_cast<UInt>(count);
}

//! A usable normal: dim finite components, not all zero (an unknown axis
//! leaves zeros or nothing).
bool IsNormal(const Vector<double>* normal, UInt dim) {
  if (!normal || normal->GetSize() < dim)
    return false;
  double length = 0.0;
  for (UInt d = 0; d < dim; ++d)
    length += (*normal)[d] * (*normal)[d];
  return std::isfinite(length) && length > 0.0;
}

//! Restores a region's geometry record when the computation of a new one fails.
class GeometryGuard {
public:
  GeometryGuard(std::map<RegionIdType, std::shared_ptr<NodeGeometry>>& records, RegionIdType region)
      : records_(records), region_(region) {
    auto it = records.find(region);
    had_ = it != records.end();
    if (had_)
      old_ = it->second;
  }
  ~GeometryGuard() {
    if (committed_)
      return;
    if (had_)
      records_[region_] = old_;
    else
      records_.erase(region_);
  }
  void Commit() { committed_ = true; }

private:
  std::map<RegionIdType, std::shared_ptr<NodeGeometry>>& records_;
  RegionIdType region_;
  bool had_ = false;
  bool committed_ = false;
  std::shared_ptr<NodeGeometry> old_;
};

} // namespace

void GridVRT::TriggerAutoLayerGeneration() {
  if (!param_)
    return;
  if (!param_->Has("domain/layerGenerationList"))
    return;
  std::shared_ptr<ParamNode> list = param_->Get("domain/layerGenerationList", ParamNode::MUST_EXIST);
  // A copy: the children stay the same while the layers add regions.
  const ParamNode::List layers = list->GetChildren();
  for (const std::shared_ptr<ParamNode>& layer : layers) {
    std::string source;
    layer->Get("sourceSurfRegion", ParamNode::MUST_EXIST)->GetValue("name", source, ParamNode::MUST_EXIST);
    bool found = false;
    // Counted afresh: regions that earlier definitions added take part.
    for (UInt i = 0; i < surfRegionIds_.GetSize(); ++i) {
      const RegionIdType id = surfRegionIds_[i];
      if (regionEnum_.ToString(id) != source)
        continue;
      found = true;
      if (GetNumNodes(id) == 0)
        RaiseError("Surface region '" << source << "' does not contain nodes!");
      GenerateExternalLayer(GetRegionId(source, false), layer);
      break;
    }
    if (!found)
      RaiseError("SurfaceRegion " << source << " not found on the specified Grid!");
  }
}

void GridVRT::GenerateExternalLayer(RegionIdType source, std::shared_ptr<ParamNode> layer) {
  std::shared_ptr<ParamNode> extrusion = layer->Get("extrusionParameters", ParamNode::MUST_EXIST);
  std::shared_ptr<ParamNode> geometrySource = layer->Get("surfGeometry", ParamNode::MUST_EXIST);
  std::string name;
  layer->GetValue("name", name, ParamNode::MUST_EXIST);
  const UInt numLayers = ReadLayerCount(extrusion, name);
  double height = 0.0;
  extrusion->GetValue("elemHeight", height, ParamNode::MUST_EXIST);
  const std::string sourceName = GetRegionName(source);

  StdVector<UInt> nodes; // ascending
  GetNodesByRegion(nodes, source);
  StdVector<Vector<double>> coords;
  GetNodeCoordinates(coords, nodes, false);
  StdVector<SurfElem*> sources;
  GetSurfElems(sources, source);
  const UInt numSource = sources.GetSize();

  // Checks of the source elements: type, vertices among the region's nodes.
  if (IsQuadratic())
    RaiseError("Layer Generation for quadratic elements not implemented yet. Use linear elements instead.");
  StdVector<StdVector<UInt>> positions(numSource);
  for (UInt j = 0; j < numSource; ++j) {
    const SurfElem* elem = sources[j];
    if (ExtrudedType(elem->type) == ET_UNDEF)
      RaiseError("Layer Generation for surface element type " << static_cast<int>(elem->type)
                 << " not implemented yet!" << "use linear triangles or quadrangles instead!");
    const UInt c = Elem::shapes[elem->type].numVertices;
    for (UInt v = 0; v < c; ++v) {
      const UInt* at = std::lower_bound(nodes.begin(), nodes.end(), elem->connect[v]);
      if (at == nodes.end() || *at != elem->connect[v])
        RaiseError("The surface element #" << elem->elemNum << " of region '" << sourceName
                   << "' has the vertex " << elem->connect[v] << ", which is not a node of the region");
      positions[j].Push_back(static_cast<UInt>(at - nodes.begin()));
    }
  }

  // Names of the new regions, all unused.
  StdVector<std::string> isoNames;
  for (UInt k = 0; k < numLayers; ++k)
    isoNames.Push_back(name + "_IsoSurface_" + std::to_string(k + 1));
  for (UInt k = 0; k <= numLayers; ++k) {
    const std::string& candidate = k == 0 ? name : isoNames[k - 1];
    if (GetRegionId(candidate, true) != NO_REGION || nameTypeMap_.count(candidate))
      RaiseError("Entities with name " << candidate << " are already defined");
  }

  // The nodal geometry: computed or read here, else the stored record.
  GeometryGuard guard(nodalGeometry_, source);
  if (geometrySource->Has("analyticApproximation"))
    ComputeGeometryOfSimpleType(source, layer);
  else if (geometrySource->Has("fromInputFile"))
    ReadGeometryFromFile(layer);
  else if (geometrySource->Has("cgalApproximation"))
    ComputeGeometryOnSurfaceRegionNodes(layer);
  std::shared_ptr<NodeGeometry> geometry = GetNodeGeometry(source);
  if (!geometry)
    RaiseError("The layer generation '" << name << "' needs the nodal geometry of surface region '"
               << sourceName << "', which has none and the definition gives no source for it");
  // The normal of every source node, by its position in the node list.
  StdVector<const Vector<double>*> normals(nodes.GetSize(), nullptr);
  for (UInt i = 0; i < geometry->numNodes && i < geometry->nodes.GetSize(); ++i) {
    const UInt* at = std::lower_bound(nodes.begin(), nodes.end(), geometry->nodes[i]);
    if (at != nodes.end() && *at == geometry->nodes[i] && i < geometry->nVec.GetSize())
      normals[static_cast<UInt>(at - nodes.begin())] = &geometry->nVec[i];
  }
  for (UInt i = 0; i < nodes.GetSize(); ++i)
    if (!IsNormal(normals[i], dim_))
      RaiseError("The node " << nodes[i] << " of surface region '" << sourceName
                 << "' has no normal in its nodal geometry: it cannot be extruded");
  if (layer->Has("outputFile")) {
    WriteGeometryToFile(layer);
  }
  guard.Commit();

  // Nodes, layer by layer in the order of the source nodes.
  StdVector<StdVector<UInt>> layerNodes(numLayers + 1);
  layerNodes[0] = nodes;
  StdVector<Vector<double>> moving = coords;
  for (UInt k = 1; k <= numLayers; ++k) {
    layerNodes[k].Resize(nodes.GetSize());
    for (UInt i = 0; i < nodes.GetSize(); ++i) {
      Vector<double>& p = moving[i];
      for (UInt d = 0; d < p.GetSize() && d < normals[i]->GetSize(); ++d)
        p[d] += height * (*normals[i])[d];
      AddNode(p, layerNodes[k][i]);
    }
  }

  const RegionIdType volume = AddRegion(name, 1);
  // The source region first, then the layers' tops in order.
  StdVector<RegionIdType> surfaces;
  surfaces.Push_back(source);
  for (UInt k = 0; k < numLayers; ++k) {
    const RegionIdType top = AddRegion(isoNames[k], 2);
    // The records carry their connectivity before they are added, so that
    // the regions' node counts are right.
    StdVector<Elem*> vols(numSource);
    StdVector<SurfElem*> tops(numSource);
    for (UInt j = 0; j < numSource; ++j) {
      const UInt c = positions[j].GetSize();
      StdVector<UInt> connect(2 * c);
      for (UInt v = 0; v < c; ++v) {
        connect[v] = layerNodes[k][positions[j][v]];
        connect[c + v] = layerNodes[k + 1][positions[j][v]];
      }
      if (c == 2) // a, b, b', a'
        std::swap(connect[2], connect[3]);
      vols[j] = new Elem();
      vols[j]->connect = connect;
      tops[j] = new SurfElem();
      tops[j]->connect = StdVector<UInt>(connect.begin() + c, connect.end());
      maxNodesPerElem_ = std::max(maxNodesPerElem_, 2 * c);
    }
    StdVector<UInt> volNums, topNums;
    AddVolElems(volume, vols, volNums);
    AddSurfElems(top, tops, topNums);
    for (UInt j = 0; j < numSource; ++j) {
      const FEType type = sources[j]->type;
      StdVector<UInt> connect = vols[j]->connect;
      SetElemData(volNums[j], ExtrudedType(type), volume, connect.GetPointer());
      StdVector<UInt> topConnect = tops[j]->connect;
      SetElemData(topNums[j], type, top, topConnect.GetPointer());
    }
    surfaces.Push_back(top);
  }
  surfRegionsOfVolRegion_[volume] = surfaces;

  ReorientElems(volume);
  ClearNodeElemMap();
}

} // namespace Tessaron
