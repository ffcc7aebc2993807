// The solution-strategy check of the HCurl space: equations by entity kind,
// and equation blocks of the face groups of thin elements (faces stacked
// through a thin layer share one block), the other faces and the interiors.
#include <algorithm>
#include <limits>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "VELAX/SolStrategy.hh"

namespace Tessaron {

namespace {
//! Whether a / b exceeds ratio; a length 0 divides nothing: then only a
//! positive a counts as a thin relation.
bool Exceeds(double a, double b, double ratio) {
  // A zero divisor is settled before the division: Exceeds(2, 0, 50) is true and Exceeds(0, 0, 50)
  // is false. The ratio must be passed, not just reached, so Exceeds(100, 2, 50) is false.
  if (b == 0.0)
    return a > 0.0;
  return a / b > ratio;
}

//! The local directions of elem in which it is thin, the thinnest first.
void ThinDirections(const Vector<double>& perDir, double ratio, StdVector<UInt>& thin) {
  // Stable descending order of the per-direction lengths.
  StdVector<UInt> dirs(perDir.GetSize());
  for (UInt d = 0; d < dirs.GetSize(); ++d)
    dirs[d] = d;
  // Stable, so directions of equal length keep their local order: lengths (10, 0.1, 10) give the
  // order 0, 2, 1.
  std::stable_sort(dirs.begin(), dirs.end(), [&](UInt a, UInt b) { return perDir[a] > perDir[b]; });
  thin.Resize(0);
  // The walk starts at the shortest direction and stops before dirs[0], the longest, against which
  // the others are measured. With lengths (10, 0.1, 10) and ratio 20, 10 / 0.1 = 100 admits
  // direction 1 and 10 / 10 = 1 refuses direction 2.
  for (UInt k = dirs.GetSize(); k-- > 1;)
    if (Exceeds(perDir[dirs[0]], perDir[dirs[k]], ratio))
      thin.Push_back(dirs[k]);
}

//! Equations of the carriers of one entity, added to both sets.
void CollectEntityEqns(const FeSpace::CarrierEqns& carrierEqns, const StdVector<UInt>& carriers,
                 std::set<int>& a, std::set<int>* b) {
  for (UInt c : carriers) {
    const auto eqns = carrierEqns.find(c);
    // A carrier without an entry adds nothing and is no error. Repeated equations are absorbed by
    // the sets.
    if (eqns == carrierEqns.end())
      continue;
    for (int e : eqns->second) {
      a.insert(e);
      if (b != nullptr)
        b->insert(e);
    }
  }
}

} // namespace

// Builds an undirected graph with a vertex per face across a thin direction and joins such faces
// of the same element; each connected component becomes a group. Stacked elements are linked
// through the face they share: faces {4, 9} of one and {9, 12} of the next give the group {4, 9,
// 12}. The output is emptied first, so old groups never survive the early return.
void FeSpaceHCurlHi::FindThinElementGroups(StdVector<StdVector<UInt>>& groups) {
  groups.Resize(0);
  if (!useThinElements_)
    return;
  // Vector storage for the edges too: a million thin elements add a few
  // million edges, which a list would allocate one by one.
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                      boost::no_property, boost::no_property, boost::vecS>;
  constexpr UInt noVertex = std::numeric_limits<UInt>::max();
  Graph graph;
  std::vector<UInt> vertexOfFace; // by face number; noVertex until met
  StdVector<UInt> faceOfVertex;
  StdVector<RegionIdType> volRegions;
  grid->GetVolRegionIds(volRegions);
  StdVector<Elem*> elems;
  Vector<double> perDir;
  StdVector<UInt> thin;
  std::vector<UInt> faces;
  // One shape map, moved from element to element.
  std::shared_ptr<ElemShapeMap> map;
  for (RegionIdType region : volRegions) {
    grid->GetElems(elems, region);
    for (UInt i = 0; i < elems.GetSize(); ++i) {
      const Elem* elem = elems[i];
      if (map)
        map->SetElem(elem, false);
      else
        map = grid->GetElemShapeMap(elem, false);
      double longest = 0, shortest = 0;
      map->CalcMaxMinEdgeLength(longest, shortest);
      // An element with a collapsed edge counts as infinitely thin and goes on to the test per
      // direction; one whose edges all have length 0 gets aspect 0.
      const double aspect = shortest > 0 ? longest / shortest : (longest > 0 ? std::numeric_limits<double>::infinity() : 0);
      // Cheap filter on the whole element before the lengths per direction are computed. Equality
      // passes here, but ThinDirections still demands that the ratio is exceeded.
      if (maxAspectRatio_ > aspect)
        continue;
      map->CalcMinEdgeLengthPerDir(perDir);
      ThinDirections(perDir, maxAspectRatio_, thin);
      if (thin.GetSize() == 0)
        continue;
      const ElemShape& shape = Elem::shapes.at(elem->type);
      if (elem->Extended() == nullptr || elem->Extended()->faces.GetSize() < shape.numFaces)
        RaiseError("Element #" << elem->elemNum << " has no face numbers for the thin-element grouping");
      // The faces across the thin directions, ascending and distinct.
      faces.clear();
      for (UInt d : thin)
        for (UInt f = 0; f < shape.numFaces; ++f) {
          const std::pair<int, int>& spans = shape.faceDirections[f];
          // A face that spans d runs along the thin direction; one that doesn't lies across it and
          // belongs to the stack.
          if (spans.first != int(d) && spans.second != int(d))
            faces.push_back(elem->Extended()->faces[f]);
        }
      // With two thin directions a face may be collected twice, hence the sort that unique needs.
      std::sort(faces.begin(), faces.end());
      faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
      for (UInt face : faces) {
        // The table grows at least twofold, so ascending face numbers don't cause a reallocation
        // each. New entries must be noVertex, because 0 is a valid vertex.
        if (face >= vertexOfFace.size())
          vertexOfFace.resize(std::max<std::size_t>(face + 1, 2 * vertexOfFace.size()), noVertex);
        if (vertexOfFace[face] == noVertex) {
          // The vertex number is taken before the push, so faceOfVertex, the graph and this table
          // stay in step; the components are translated back through faceOfVertex.
          vertexOfFace[face] = faceOfVertex.GetSize();
          faceOfVertex.Push_back(face);
          boost::add_vertex(graph);
        }
      }
      // Starting b at a adds a loop on each face, which leaves the components unchanged.
      for (std::size_t a = 0; a < faces.size(); ++a)
        for (std::size_t b = a; b < faces.size(); ++b)
          boost::add_edge(vertexOfFace[faces[a]], vertexOfFace[faces[b]], graph);
    }
  }
  std::vector<int> component(boost::num_vertices(graph));
  const int numGroups = component.empty() ? 0 : boost::connected_components(graph, component.data());
  groups.Resize(static_cast<UInt>(numGroups));
  // Component numbers run from 0 to numGroups - 1, so they index groups directly, and each face
  // lands in exactly one group.
  for (UInt v = 0; v < component.size(); ++v)
    groups[component[v]].Push_back(faceOfVertex[v]);
}

// Tells the strategy kind from the dynamic type of the object; a kind that is neither of the two
// gives NO_STRATEGY, which CheckSolStrategy refuses.
SolStrategyType FeSpaceHCurlHi::StrategyType() const {
  if (!solStrategy)
    RaiseError("FeSpaceHCurlHi: the space has no solution strategy (Init was not called)");
  if (dynamic_cast<const SolStrategyStd*>(solStrategy.get()) != nullptr)
    return STD_STRATEGY;
  if (dynamic_cast<const SolStrategyTwoLevel*>(solStrategy.get()) != nullptr)
    return TWO_LEVEL_STRATEGY;
  return NO_STRATEGY;
}

void FeSpaceHCurlHi::CheckSolStrategy(BlockEqns& entityEqns, CondensationGroups& blockEqns) {
  const SolStrategyType type = StrategyType();
  if (type == STD_STRATEGY) {
    FeSpace::CheckSolStrategy(entityEqns, blockEqns);
    return;
  }
  if (type != TWO_LEVEL_STRATEGY)
    RaiseError("Solution strategy of type ' " << SolStrategyTypeEnum.ToString(type)
               << "' not implemented for HCurl of higher order.");
  const int id = LockFunction("CheckSolStrategy")->GetFctId();
  // Slots 0, 1 and 2 take edges, faces and interiors. The container only grows, and the sets are
  // keyed by function id, so entries of other functions remain.
  if (entityEqns.GetSize() < 3)
    entityEqns.Resize(3);

  StdVector<StdVector<UInt>> groups;
  FindThinElementGroups(groups);
  UInt groupedFaces = 0;
  for (const StdVector<UInt>& group : groups)
    groupedFaces += group.GetSize();
  std::shared_ptr<ParamNode> report = infoNode->Get("thinElements");
  report->Get("active")->SetValue(useThinElements_);
  report->Get("maxAspectRatio")->SetValue(maxAspectRatio_);
  report->Get("numGroups")->SetValue(groups.GetSize());
  // Integer division: 7 faces in 2 groups are reported as 3. The test avoids dividing by 0 when
  // there is no group.
  report->Get("avgGroupSize")->SetValue(groups.GetSize() > 0 ? groupedFaces / groups.GetSize() : 0u);

  const CarrierLists& faceCarriers = entityCarriers[FACE];
  std::set<UInt> grouped;
  for (const StdVector<UInt>& group : groups) {
    std::set<int> block;
    for (UInt face : group) {
      // The face is remembered even if it has no carriers; the face loop below uses this set to
      // leave grouped faces out of the single blocks.
      if (!grouped.insert(face).second)
        continue;
      const auto carriers = faceCarriers.find(face);
      if (carriers != faceCarriers.end())
        CollectEntityEqns(carrierEqns, carriers->second, block, nullptr);
    }
    if (!block.empty())
      blockEqns[1].Push_back(block);
  }
  // Edges only enter the entity split; no block is formed for them here.
  for (const auto& [edge, carriers] : entityCarriers[EDGE])
    CollectEntityEqns(carrierEqns, carriers, entityEqns[0][id], nullptr);
  for (const auto& [face, carriers] : faceCarriers) {
    std::set<int> block;
    CollectEntityEqns(carrierEqns, carriers, entityEqns[1][id], &block);
    // A grouped face still adds its equations to the entity set above, but a second block for it
    // would repeat equations that its group block already holds.
    if (grouped.count(face) == 0 && !block.empty())
      blockEqns[1].Push_back(block);
  }
  for (const auto& [elem, carriers] : entityCarriers[INTERIOR]) {
    std::set<int> block;
    CollectEntityEqns(carrierEqns, carriers, entityEqns[2][id], &block);
    if (!block.empty())
      blockEqns[2].Push_back(block);
  }
}

} // namespace Tessaron
