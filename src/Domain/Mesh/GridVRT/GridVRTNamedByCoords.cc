// Named node and element lists defined in the parameters by coordinates:
// region nodes, boxes and conditions, the entity nearest to a point, and
// the entities nearest to sampled lines, curves and surfaces.

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_set>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

namespace {

//! Returned by GetVecComponent with its no-throw flag for an unknown name.
constexpr UInt NO_COMPONENT = 123456;
//! Sampled values per parameter: more would exhaust memory, not refine.
constexpr std::size_t MAX_SAMPLES = 10000000;

//! Parser handles released on every way out.
class HandleGuard {
public:
  // The parser is only borrowed and must outlive the guard, whose destructor still calls it.
  explicit HandleGuard(MathParser* parser) : parser_(parser) {}
  // Runs on exceptions too, so an expression that fails to parse or evaluate doesn't leave its
  // handle allocated.
  ~HandleGuard() {
    for (MathParser::Handle h : handles_)
      parser_->ReleaseHandle(h);
  }
  // A copy would release the same handles a second time.
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  MathParser::Handle New() {
    handles_.push_back(parser_->GetNewHandle(true));
    return handles_.back();
  }

private:
  MathParser* parser_;
  std::vector<MathParser::Handle> handles_;
};

//! The domain's parser and coordinate system a selection needs.
struct SelectionContext {
  MathParser* parser;
  const CoordSystem* coordSys;
};

// Raises an error when there is no domain or no parser, so callers can use the returned parser
// without testing it.
SelectionContext GetContext(const std::string& name, std::shared_ptr<ParamNode> selection) {
  if (domain == nullptr || domain->GetMathParser() == nullptr)
    RaiseError("The definition of '" << name << "' selects entities by '" << selection->GetName()
               << "', which needs a simulation domain with its coordinate systems and expression "
                  "parser");
  std::string coordSysId;
  selection->GetValue("coordSysId", coordSysId, ParamNode::MUST_EXIST);
  return {domain->GetMathParser(), domain->GetCoordSystem(coordSysId)};
}

//! The expression value of the child key.
double Value(std::shared_ptr<ParamNode> node, const std::string& key) {
  return node->Get(key, ParamNode::MUST_EXIST)->MathParse();
}

std::string Text(std::shared_ptr<ParamNode> node, const std::string& key) {
  std::string text;
  node->GetValue(key, text, ParamNode::MUST_EXIST);
  return text;
}

//! The 0-based position of a component in a local point of the grid.
UInt ComponentIndex(const CoordSystem& coordSys, const std::string& comp, UInt dim,
                    const std::string& name) {
  // Components count from 1 here and from 0 in the result. In a 2D grid, 2 becomes 1, while 3
  // raises an error.
  const UInt c = coordSys.GetVecComponent(comp, false);
  if (c < 1 || c > dim)
    RaisePlainError("Component '" << comp << "' of the definition of '" << name
                    << "' lies outside the grid's " << dim << " dimensions.");
  return c - 1;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can
// have.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

//! The condition with "lt" and "gt" replaced by "<" and ">" where they stand
//! as words (not inside names such as "delta" or "tilt").
std::string ConditionToExpression(const std::string& condition) {
  std::string out;
  for (std::size_t i = 0; i < condition.size(); ++i) {
    // Needs two characters from i on, so the last character is never taken for the start of a
    // word.
    const bool word = i + 1 < condition.size() && (condition.compare(i, 2, "lt") == 0 ||
                                                  condition.compare(i, 2, "gt") == 0);
    // Both neighbours must be absent or non-word characters. "delta gt 2" becomes "delta > 2": the
    // "lt" in "delta" follows an "e" and stays. Digits count as word characters too, so "2lt3" is
    // left unchanged.
    if (word && (i == 0 || !IsWordChar(condition[i - 1])) &&
        (i + 2 == condition.size() || !IsWordChar(condition[i + 2]))) {
      out += condition[i] == 'l' ? '<' : '>';
      // Together with the loop's own step this skips both letters of the word.
      ++i;
      continue;
    }
    out += condition[i];
  }
  return out;
}

} // namespace

void GridVRT::ReadUserDefinedEntities() {
  const ScopedTimer timing(*userDefinedTimer_);
  // The separate entity trees are read before the domain node of the parameters, and null trees
  // are skipped.
  for (const auto& tree : entityParamTrees_)
    if (tree)
      ReadNamedEntitiesByCoords(tree);
  if (param_)
    if (auto domainNode = param_->Get("domain", ParamNode::PASS))
      ReadNamedEntitiesByCoords(domainNode);
}

void GridVRT::ReadNamedEntitiesByCoords(std::shared_ptr<ParamNode> node) {
  // All node lists of this tree are handled before its element lists.
  for (const bool nodes : {true, false}) {
    auto definitions = node->Get(nodes ? "nodeList" : "elemList", ParamNode::PASS);
    if (!definitions)
      continue;
    for (const auto& definition : definitions->GetChildren()) {
      if (definition->GetType() == ParamNode::COMMENT)
        continue;
      const std::string name = Text(definition, "name");
      // A definition without a gridId applies to every grid. One with another grid's id is
      // skipped.
      if (definition->Has("gridId") && Text(definition, "gridId") != gridId_)
        continue;
      // The nodes of a region are registered at once and don't pass through the entity list below.
      if (definition->Has("allNodesInRegion")) {
        const std::string region = Text(definition->Get("allNodesInRegion"), "regName");
        StdVector<UInt> regionNodes;
        GetNodesByRegion(regionNodes, regionEnum_.Parse(region));
        AddNamedNodes(name, regionNodes);
      }
      // The selections below share this list and run in a fixed order: a coord clears what bounds
      // selected, while samples add to what is there.
      StdVector<UInt> entities;
      if (auto bounds = definition->GetOneOf("test", "bounds"))
        SelectEntitiesInBounds(name, nodes, bounds, entities);
      if (definition->Has("coord"))
        SelectEntityAtCoord(name, nodes, definition->Get("coord"), entities);
      if (auto samples = definition->GetOneOf("list", "expression"))
        SelectEntitiesAlongSamples(name, nodes, samples, entities);
      // A selection that finds nothing registers no name and raises no error here, so it shows up
      // only when the name is looked up.
      if (entities.GetSize() == 0)
        continue;
      if (nodes)
        AddNamedNodes(name, entities);
      else
        AddNamedElems(name, entities);
    }
  }
}

// Takes an index starting at 0, one below the entity number, and writes dim_ values. For elements,
// the midpoints must have been computed before.
void GridVRT::EntityPosition(bool nodes, UInt index, double* position) const {
  for (UInt d = 0; d < dim_; ++d)
    position[d] = nodes ? coordValues_[std::size_t(index) * coordStride_ + d]
                        : elems_[index]->Extended()->midPoint[d];
}

// Both callers of SearchKDTree run this first. It makes the element records, then the midpoints
// that stand for the elements' positions, and only then the search trees, if they are in use.
void GridVRT::PrepareNearestSearch(bool nodes) {
  MakeElemRecords();
  if (!nodes)
    for (const RegionData& region : regionData_)
      ComputeElemMidPoints(region.id, false);
  if (useKDTrees_)
    InitKDTrees(nodes);
}

// Tests every node or element of the grid, either against the condition of a "test" or against the
// limits of a "bounds" selection. The numbers are appended in ascending order.
void GridVRT::SelectEntitiesInBounds(const std::string& name, bool nodes,
                                     std::shared_ptr<ParamNode> selection,
                                     StdVector<UInt>& entities) {
  const SelectionContext context = GetContext(name, selection);
  if (!nodes)
    for (const RegionData& region : regionData_)
      ComputeElemMidPoints(region.id, false);
  // Widens every limit on both sides. A fixed value of 1 with an eps of 0.01 accepts 0.99 to 1.01.
  // Without an eps, a fixed value needs an exact match.
  const double eps = selection->Has("eps") ? Value(selection, "eps") : 0.0;

  Vector<double> lo(dim_, 0.0), hi(dim_, 0.0);
  // Marks the limited components; the others accept any position.
  bool flagged[3] = {false, false, false};
  for (const auto& range : selection->GetList("range")) {
    const UInt c = ComponentIndex(*context.coordSys, Text(range, "comp"), dim_, name);
    flagged[c] = true;
    lo[c] = Value(range, "min") - eps;
    hi[c] = Value(range, "max") + eps;
  }
  for (const auto& fixed : selection->GetList("fixed")) {
    const UInt c = ComponentIndex(*context.coordSys, Text(fixed, "comp"), dim_, name);
    // A fixed component may repeat neither a range nor another fixed entry.
    if (flagged[c])
      RaisePlainError("don't use the same component twice in the bounds definition for '" << name
                      << "'");
    flagged[c] = true;
    const double value = Value(fixed, "value");
    lo[c] = value - eps;
    hi[c] = value + eps;
  }
  // Entity positions are global coordinates, so the limits are converted before they are compared.
  Vector<double> globalLo, globalHi;
  context.coordSys->Local2GlobalCoord(globalLo, lo);
  context.coordSys->Local2GlobalCoord(globalHi, hi);

  HandleGuard handles(context.parser);
  const MathParser::Handle handle = handles.New();
  double position[3] = {0.0, 0.0, 0.0};
  // The parser gets the address of each coordinate, so the array must stay in place while the
  // handle is used. Each EntityPosition call in the loop below changes what the next Eval reads.
  for (UInt c = 1; c <= dim_; ++c)
    context.parser->RegisterExternalVariable(handle, context.coordSys->GetDofName(c),
                                             &position[c - 1]);
  const bool isTest = selection->GetName() == "test";
  if (isTest)
    context.parser->SetExpr(handle, ConditionToExpression(Text(selection, "condition")));

  const UInt count = nodes ? numNodes_ : numElems_;
  for (UInt i = 0; i < count; ++i) {
    EntityPosition(nodes, i, position);
    bool selected = true;
    if (isTest) {
      // Not-a-number counts as true, like every value other than 0.
      selected = context.parser->Eval(handle) != 0.0;
    } else {
      // Stops at the first component outside its limits. Both limits are inclusive.
      for (UInt c = 0; c < dim_ && selected; ++c)
        selected = !flagged[c] || (position[c] >= globalLo[c] && position[c] <= globalHi[c]);
    }
    // Entity numbers start at 1, the loop index at 0.
    if (selected)
      entities.Push_back(i + 1);
  }
}

// Selects the one entity nearest to a point. The child names of the selection are the component
// names, and components that aren't given stay 0.
void GridVRT::SelectEntityAtCoord(const std::string& name, bool nodes,
                                  std::shared_ptr<ParamNode> selection, StdVector<UInt>& entities) {
  const SelectionContext context = GetContext(name, selection);
  PrepareNearestSearch(nodes);
  Vector<double> local(dim_, 0.0);
  for (const auto& child : selection->GetChildren()) {
    if (child->GetType() == ParamNode::COMMENT || child->GetName() == "coordSysId")
      continue;
    const double x = child->MathParse();
    // A zero is the default: its name is not even examined.
    if (x == 0.0)
      continue;
    const UInt c = context.coordSys->GetVecComponent(child->GetName(), true);
    if (c == NO_COMPONENT || c < 1 || c > dim_)
      RaiseError("Unable to create 'coord' " << name << "'.");
    local[c - 1] = x;
  }
  Vector<double> global;
  context.coordSys->Local2GlobalCoord(global, local);
  // Drops anything a bounds selection of the same definition found before, so only the nearest
  // entity remains.
  entities.Clear(true);
  entities.Push_back(SearchKDTree(nodes, global, 1e-9));
}

// Samples up to three free components in nested loops, evaluates the remaining ones from
// expressions and collects the entity nearest to each sampled point. One free component describes
// a line or curve, two a surface.
void GridVRT::SelectEntitiesAlongSamples(const std::string& name, bool nodes,
                                         std::shared_ptr<ParamNode> selection,
                                         StdVector<UInt>& entities) {
  const SelectionContext context = GetContext(name, selection);
  PrepareNearestSearch(nodes);
  const bool isList = selection->GetName() == "list";

  // One free component with its sample values. The single default value lets the loop of an unused
  // slot run exactly once, so the same three nested loops serve one, two or three samples.
  struct Slot {
    std::string comp;
    UInt index = NO_COMPONENT; // 0 for the free parameter "u", else 1-based
    std::vector<double> values{-1.0};
    // Its address is registered with the parser, so it must not move while the expressions are in
    // use. The fixed array of slots ensures that.
    double current = -1.0;
  };
  Slot slots[3];
  UInt numSlots = 0;
  std::set<std::string> used;
  // Records each component name and rejects a second definition, whether it is sampled or
  // evaluated. The count check further down relies on this set.
  auto claim = [&](const std::string& comp) {
    if (!used.insert(comp).second)
      RaisePlainError("Component '" << comp << "' is defined multiple times in the definition of '"
                      << name << "'.");
  };
  for (const auto& sample : selection->GetList(isList ? "freeCoord" : "sample")) {
    if (numSlots == 3)
      RaisePlainError("Can have at most three 'samples' for '" << name << "'.");
    Slot& slot = slots[numSlots];
    slot.comp = Text(sample, "comp");
    claim(slot.comp);
    // The added 1 turns the result back into a position starting at 1, because 0 is taken by "u",
    // which drives the expressions but is no coordinate itself.
    slot.index =
        slot.comp == "u" ? 0 : ComponentIndex(*context.coordSys, slot.comp, dim_, name) + 1;
    const double start = Value(sample, "start"), stop = Value(sample, "stop");
    const double inc = Value(sample, "inc");
    if (start > stop)
      RaisePlainError("Stop value has to be larger than start value for '" << name << "'.");
    // Written as a negation so that not-a-number is rejected too. An increment of 0 would never
    // reach the stop value.
    if (!(inc > 0.0))
      RaisePlainError("Increment has to be positive for '" << name << "'.");
    // Checked before the loop, so an oversized request fails before its values are allocated.
    if ((stop - start) / inc >= double(MAX_SAMPLES))
      RaisePlainError("The samples of '" << slot.comp << "' in the definition of '" << name
                      << "' exceed " << MAX_SAMPLES << " values.");
    // Removes the default value before the real samples go in. The small slack in the loop keeps
    // the stop value despite rounding: from 0 to 0.3 in steps of 0.1, the last sum is
    // 0.30000000000000004, just above 0.3, and still counts as the fourth sample.
    slot.values.clear();
    // Accumulated step by step, as a user counts the samples.
    for (double v = start; v <= stop + 1e-12; v += inc)
      slot.values.push_back(v);
    ++numSlots;
  }

  // Created after the slots, so the handles are released before the values they refer to go away.
  HandleGuard handles(context.parser);
  struct Fixed {
    UInt index; // 0-based
    MathParser::Handle handle;
  };
  std::vector<Fixed> fixed;
  for (const auto& eval : selection->GetList(isList ? "fixedCoord" : "eval")) {
    const std::string comp = Text(eval, "comp");
    const UInt index = ComponentIndex(*context.coordSys, comp, dim_, name);
    claim(comp);
    // Each evaluated component has a handle of its own. The sampled components are registered
    // under their names, so its expression can use them.
    const MathParser::Handle handle = handles.New();
    context.parser->SetExpr(handle, Text(eval, "value"));
    for (Slot& slot : slots)
      if (slot.index != NO_COMPONENT)
        context.parser->RegisterExternalVariable(handle, slot.comp, &slot.current);
    fixed.push_back({index, handle});
  }
  // Each grid component must be given exactly once, and "u" comes on top. A 2D curve with "u"
  // sampled and both coordinates evaluated has 3 names, which equals 2 + 1.
  if (used.size() != dim_ + (used.count("u") ? 1 : 0))
    RaisePlainError("The definition of '" << name
                    << "' needs as much components as the mesh dimension.");

  // Neighbouring samples often have the same nearest entity, and the set keeps it once.
  std::unordered_set<UInt> found;
  Vector<double> local(dim_, 0.0), global;
  for (double v0 : slots[0].values)
    for (double v1 : slots[1].values)
      for (double v2 : slots[2].values) {
        // The current values must be set before Eval, which reads them through the registered
        // addresses.
        slots[0].current = v0;
        slots[1].current = v1;
        slots[2].current = v2;
        // Clears the previous point before the sampled and then the evaluated components are
        // filled in.
        local.Init();
        for (const Slot& slot : slots)
          if (slot.index != NO_COMPONENT && slot.index != 0)
            local[slot.index - 1] = slot.current;
        for (const Fixed& f : fixed)
          local[f.index] = context.parser->Eval(f.handle);
        context.coordSys->Local2GlobalCoord(global, local);
        found.insert(SearchKDTree(nodes, global, 1e-9));
      }
  for (UInt entity : found)
    entities.Push_back(entity);
  // The set has no defined order, so sorting makes the list independent of hashing. It covers the
  // whole list, including entities an earlier selection put there.
  std::sort(entities.begin(), entities.end());
}

} // namespace Tessaron
