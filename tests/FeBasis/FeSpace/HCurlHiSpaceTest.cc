// The hierarchical HCurl space: its element table, gradient fields between
// regions, the lowest-order mode and the thin-element blocks of its
// solution-strategy check.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <typeinfo>

#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "HiSpaceFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using Blocks = std::map<UInt, StdVector<std::set<int>>>;
using EntityEqns = StdVector<std::map<int, std::set<int>>>;

//! A two-level strategy of the given number of steps.
std::shared_ptr<SolStrategy> TwoLevel(UInt steps) {
  auto root = std::make_shared<ParamNode>(ParamNode::MUST_EXIST);
  root->SetName("solutionStrategy");
  auto solution = root->Get("twoLevel", ParamNode::INSERT)->Get("solution", ParamNode::INSERT);
  // APPEND adds a new child on each pass, so steps = 2 leaves two sibling "step" nodes under
  // "solution".
  for (UInt k = 0; k < steps; ++k)
    solution->Get("step", ParamNode::APPEND);
  return GenerateSolStrategy(root);
}

// A strategy whose root holds nothing but an empty "standard" entry. The tests use it as the
// counterpart of TwoLevel: it leaves the lowest-order mode off, and CheckSolStrategy puts all
// equations into one set.
std::shared_ptr<SolStrategy> Standard() {
  auto root = std::make_shared<ParamNode>(ParamNode::MUST_EXIST);
  root->SetName("solutionStrategy");
  root->Get("standard", ParamNode::INSERT);
  return GenerateSolStrategy(root);
}

//! A strategy of neither known kind.
class OtherStrategy : public SolStrategy {
public:
  // The base class wants a node and gets an empty one. The overrides return neutral values that
  // make the class concrete; StrategyChecks expects the space to refuse it under the name
  // NoStrategy.
  OtherStrategy() : SolStrategy(std::make_shared<ParamNode>(ParamNode::INSERT)) {}
  UInt GetNumSolSteps() const override { return 1; }
  void SetActSolStep(UInt) override {}
  UInt GetActSolStep() const override { return 1; }
  UInt GetNumBlocksPerFct() override { return 1; }
  bool UseStaticCondensation() override { return false; }
  bool UseIDBCPenalty() override { return false; }
  bool GetCalcConditionNumber() override { return false; }
  NodePtr GetSetupNode() const override { return nullptr; }
  MatrixStorageType GetStorageType(UInt) override { return MatrixStorageType(0); }
  NodePtr GetMatrixNode(UInt) override { return nullptr; }
  std::string GetSolverId() override { return ""; }
  std::string GetEigenSolverId() override { return ""; }
  std::string GetPrecondId() override { return ""; }
  NodePtr GetNonLinNode() const override { return nullptr; }
  NodePtr GetHystereticNode() const override { return nullptr; }
  NodePtr GetTimeSteppingNode() const override { return nullptr; }
};

//! n hexahedra of size 1 x 1 x h stacked along z, all in region a.
std::unique_ptr<GridVRT> HexStack(UInt n, double h) {
  // Nodes are numbered layer by layer, x fastest and then y: the node at (x, y) of layer k has
  // number 4k + 1 + x + 2y. Five elements need six layers, or 24 nodes.
  std::vector<std::vector<double>> coords;
  for (UInt k = 0; k <= n; ++k)
    for (double y : {0.0, 1.0})
      for (double x : {0.0, 1.0})
        coords.push_back({x, y, k * h});
  std::vector<ElemSpec> elems;
  for (UInt k = 0; k < n; ++k) {
    // b and t are the first node numbers of the lower and the upper layer. The corners must run
    // around the square, hence b + 3 before b + 2. For k = 1 the element connects 5, 6, 8, 7 and
    // 9, 10, 12, 11.
    const UInt b = 4 * k + 1, t = b + 4;
    elems.push_back({ET_HEXA8, 0, {b, b + 1, b + 3, b + 2, t, t + 1, t + 3, t + 2}});
  }
  auto grid = MakeGrid(3, {"a"}, coords, elems);
  grid->FinishInit();
  return grid;
}

// Copies into a standard vector so that the flags can be compared with, and printed against, an
// expected std::vector<bool>.
std::vector<bool> Flags(const StdVector<bool>& v) { return std::vector<bool>(v.begin(), v.end()); }

// Element 1 is a QUAD4 in region a, element 2 a QUAD9 in region b. The first has an HCurl element
// to fall back on, the second has none, which gives both the fallback and the refusals a case on
// one grid.
TEST(FeSpaceHCurlHi, ElementTableAndRegionFallback) {
  auto grid = MakeGrid(2, {"a", "b"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}, {1.5, 0}, {2, 0.5},
                                       {1.5, 1}, {1, 0.5}, {1.5, 0.5}},
                       {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_QUAD9, 1, {2, 5, 6, 3, 7, 8, 9, 10, 11}}});
  grid->FinishInit();
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  EXPECT_EQ(space->GetNumDofs(), 1u);
  struct Case {
    FEType type;
    const std::type_info* cls;
  };
  for (const Case& c : {Case{ET_LINE2, &typeid(FeHCurlHiLine)}, Case{ET_TRIA6, &typeid(FeHCurlHiTria)},
                        Case{ET_QUAD8, &typeid(FeHCurlHiQuad)}, Case{ET_TET10, &typeid(FeHCurlHiTet)},
                        Case{ET_HEXA20, &typeid(FeHCurlHiHex)}, Case{ET_PYRA13, &typeid(FeHCurlHiPyra)},
                        Case{ET_WEDGE15, &typeid(FeHCurlHiWedge)}}) {
    // Region id -2 addresses the default region's table. typeid of the dereferenced pointer yields
    // the class of the object itself, so a wrong derived class fails although FindFeHi returns the
    // base type.
    FeHi* fe = space->FindFeHi(-2, c.type);
    ASSERT_NE(fe, nullptr) << FETypeEnum.ToString(c.type);
    EXPECT_EQ(typeid(*fe), *c.cls) << FETypeEnum.ToString(c.type);
  }
  // FindFeHi answers a type without an element with a null pointer; the GetFe and GetFeHi calls
  // further down turn the same gap into an exception.
  for (FEType type : {ET_QUAD9, ET_HEXA27, ET_LINE3, ET_WEDGE18, ET_PYRA14})
    EXPECT_EQ(space->FindFeHi(-2, type), nullptr) << FETypeEnum.ToString(type);

  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
  // Region a has no mapping of its own: the default region's element.
  EXPECT_EQ(dynamic_cast<FeHi*>(space->GetFe(1)), space->FindFeHi(-2, ET_QUAD4));
  // The lookups by element number, by iterator and by region and type each have a message of their
  // own. They are compared letter for letter, spelling included, so a change to the wording has to
  // be made here as well.
  EXPECT_EQ(MessageOf([&] { space->GetFe(2); }),
            "FeSpaceHCurlHi::getfe( const entityiterator): requested fetype which is noch supported by space");
  EXPECT_EQ(MessageOf([&] { space->GetFe(RegionElems(*grid, "b")->GetIterator()); }),
            "FeSpaceHCurlHi: requested fetype which is not supported by space");
  EXPECT_EQ(MessageOf([&] { space->GetFeHi(1, ET_QUAD9); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");

  // Without the default region an unmapped region is named.
  auto bare = std::make_shared<FeSpaceHCurlHi>(std::make_shared<ParamNode>(),
                                               std::make_shared<ParamNode>(ParamNode::INSERT), grid.get());
  // Region b is mapped and region a is not, so element 1 finds neither elements of its own region
  // nor a default to use instead.
  MapRegion(*bare, *grid, "b", Iso(2, 1));
  auto bareFn = AttachFunction(bare, *grid, 1, {RegionElems(*grid, "a")});
  EXPECT_EQ(MessageOf([&] { bare->GetFe(1); }),
            "Region 'a' (id 0) has no reference elements of its own and the space has no default region");
}

// Both refusals come out of Finalize. The first is about a feature an existing element lacks, the
// second about a mesh type that has no element at all.
TEST(FeSpaceHCurlHi, RefusalsNameTheElementAndWhatIsNotAvailable) {
  // A quadrilateral (region a) and a triangle (region b) sharing an edge.
  auto grid = MakeGrid(2, {"a", "b"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0.5}},
                       {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_TRIA3, 1, {2, 5, 3}}});
  grid->FinishInit();
  // The text is the same whether region a or region b is marked: the quadrilateral is the element
  // at fault in both cases, since the triangle's mark reaches it through the edge between nodes 2
  // and 3.
  const std::string quadRefusal = "HCurl space: element #1 (QUAD4) of region 'a' of order 1: gradient fields on the "
                                  "edges of HCurl quadrilaterals are not available; switch them off";
  // Gradients on the quadrilateral's region, or on the triangle's only,
  // which puts them on the shared edge: refused before any numbering.
  for (RegionIdType marked : {0, 1, -1}) {
    // A fresh space on each pass keeps marks from carrying over; -1 is the pass without any mark.
    // The mark is set after the mapping, as GradientMarksFollowTheCallOrder shows it must be to
    // take effect.
    auto space = NewSpace<FeSpaceHCurlHi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, 1));
    MapRegion(*space, *grid, "b", Iso(2, 1));
    if (marked >= 0)
      space->SetUseGradients(marked);
    auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
    // Output of Finalize is kept out of the test log. GoogleTest allows one stderr capture at a
    // time, so it has to be ended below even though the text is dropped.
    testing::internal::CaptureStderr();
    const std::string message = MessageOf([&] { space->Finalize(); });
    testing::internal::GetCapturedStderr();
    // The four edges of the quadrilateral and the three of the triangle have one in common, which
    // leaves the six counted below. Zero equations after a refusal show that nothing was numbered.
    EXPECT_EQ(message, marked >= 0 ? quadRefusal : "<no exception>") << "marked region " << marked;
    // Six edges of one function each and the quadrilateral's three face functions.
    EXPECT_EQ(space->GetNumEqns(), marked >= 0 ? 0u : 6u + 3) << "marked region " << marked;
  }

  // A 27-node hexahedron has no HCurl element.
  const ElemShape& hex27 = Elem::shapes.at(ET_HEXA27);
  std::vector<std::vector<double>> coords;
  std::vector<UInt> connect;
  for (UInt i = 0; i < hex27.numNodes; ++i) {
    // The reference nodes serve as coordinates, which gives a valid element without writing out 27
    // points.
    coords.push_back({hex27.nodeCoords[i][0], hex27.nodeCoords[i][1], hex27.nodeCoords[i][2]});
    connect.push_back(i + 1);
  }
  auto cube = MakeGrid(3, {"a"}, coords, {{ET_HEXA27, 0, connect}});
  cube->FinishInit();
  auto space = NewSpace<FeSpaceHCurlHi>(*cube);
  MapRegion(*space, *cube, "a", Iso(3, 1));
  auto fn = AttachFunction(space, *cube, 1, {RegionElems(*cube, "a")});
  // The type is refused at Finalize already, with no call to GetFe, and the message lists the
  // types that can be used.
  EXPECT_EQ(MessageOf([&] { space->Finalize(); }),
            "HCurl space: element #1 of region 'a' is of type HEXA27, for which no HCurl element is available "
            "(HCurl elements exist for LINE2, TRIA3, TRIA6, QUAD4, QUAD8, TET4, TET10, HEXA8, HEXA20, PYRA5, "
            "PYRA13, WEDGE6, WEDGE15)");
}

// SetUseGradients acts on the elements a region has at the time of the call. A mark set before
// MapRegion does not reach the elements created afterwards, so callers have to map first.
TEST(FeSpaceHCurlHi, GradientMarksFollowTheCallOrder) {
  auto grid = TwoHexes();
  for (bool markFirst : {true, false}) {
    auto space = NewSpace<FeSpaceHCurlHi>(*grid);
    if (markFirst)
      space->SetUseGradients(0);
    MapRegion(*space, *grid, "a", Iso(3, 1));
    if (!markFirst)
      space->SetUseGradients(0);
    auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
    auto* fe = dynamic_cast<FeHCurlHi*>(space->GetFe(1));
    // The pass that marks first expects twelve false flags, the other one twelve true flags.
    EXPECT_EQ(Flags(fe->GetEdgeGradients()), std::vector<bool>(12, !markFirst)) << markFirst;
  }
}

// Region a is marked and region b is not. Functions on the face between the two hexahedra must
// match from both sides, so b has to use gradients there and nowhere else.
TEST(FeSpaceHCurlHi, SharedEntitiesOfAMarkedRegionUseGradientsOnBothSides) {
  auto grid = TwoHexes();
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  MapRegion(*space, *grid, "a", Iso(3, 1));
  MapRegion(*space, *grid, "b", Iso(3, 1));
  space->SetUseGradients(0);
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  space->Finalize();
  // The flag sets hold the entities between the two regions, not all those of region a: one face
  // and its four edges.
  EXPECT_EQ(space->GetEdgeGradFlags().size(), 4u);
  EXPECT_EQ(space->GetFaceGradFlags().size(), 1u);

  auto* a = dynamic_cast<FeHCurlHi*>(space->GetFe(1));
  EXPECT_EQ(Flags(a->GetEdgeGradients()), std::vector<bool>(12, true));
  EXPECT_EQ(Flags(a->GetFaceGradients()), std::vector<bool>(6, true));
  EXPECT_TRUE(a->GetInteriorGradients());
  auto* b = dynamic_cast<FeHCurlHi*>(space->GetFe(2));
  // Edge numbers can carry a sign, so the absolute value is looked up in the flag set; face
  // numbers are used as they are.
  const ElemExtendedInfo& ext = *grid->GetElem(2)->Extended();
  for (UInt k = 0; k < 12; ++k)
    EXPECT_EQ(b->GetEdgeGradients()[k], space->GetEdgeGradFlags().count(UInt(std::abs(ext.edges[k]))) > 0) << k;
  for (UInt k = 0; k < 6; ++k)
    EXPECT_EQ(b->GetFaceGradients()[k], space->GetFaceGradFlags().count(ext.faces[k]) > 0) << k;
  // An interior belongs to one element alone, so the mark of region a has no effect on it.
  EXPECT_FALSE(b->GetInteriorGradients());
  // The shared face's unknowns are the same from both sides.
  StdVector<int> left, right;
  space->GetEqns(left, RegionElems(*grid, "a")->GetIterator(), FeSpace::FACE);
  space->GetEqns(right, RegionElems(*grid, "b")->GetIterator(), FeSpace::FACE);
  // Counts the face unknowns found on both sides. Every face of a has gradients, so its face
  // functions divide evenly by six and the shared face accounts for one such part.
  UInt common = 0;
  for (int l : left)
    common += std::count(right.begin(), right.end(), l);
  EXPECT_EQ(common, a->GetNumFncsOfType(FeSpace::FACE) / 6);
}

TEST(FeSpaceHCurlHi, LowestOrderMode) {
  auto grid = TwoHexes();
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  MapRegion(*space, *grid, "a", Iso(3, 2));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
  // A strategy of two steps starts at the first one, which is what makes UpdateToSolStep switch to
  // lowest order below.
  space->Init(TwoLevel(2));
  space->Finalize();
  StdVector<UInt> all;
  space->GetNodesOfElement(all, grid->GetElem(1), FeSpace::ALL);
  // At full order 2 the element has more than the twelve edge unknowns; without this check the
  // later count of 12 would prove nothing.
  EXPECT_GT(all.GetSize(), 12u);

  // Switching the mode on prints one line to stderr, compared here in full. The later steps that
  // leave the mode off must print nothing.
  testing::internal::CaptureStderr();
  space->UpdateToSolStep();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "=> only lowest order\n");
  EXPECT_TRUE(space->IsLowestOrder());
  space->GetNodesOfElement(all, grid->GetElem(1), FeSpace::ALL);
  EXPECT_EQ(all.GetSize(), 12u); // one unknown per edge at order 2
  StdVector<UInt> edges;
  space->GetNodesOfElement(edges, grid->GetElem(1), FeSpace::EDGE);
  // ToStd makes the lists comparable. Order counts too: the unknowns for ALL are the edge unknowns
  // in the same sequence.
  EXPECT_EQ(ToStd(edges), ToStd(all));
  // Asking for face or interior unknowns in this mode raises an error instead of returning an
  // empty list, so callers must not request them.
  for (auto type : {FeSpace::FACE, FeSpace::INTERIOR})
    EXPECT_EQ(MessageOf([&] { space->GetNodesOfElement(all, grid->GetElem(1), type); }),
              "FeSpace::GetNodesOfElement: Could not find requested element #1 of region a");
  IntScheme::IntegMethod method;
  IntegOrder order;
  // This overload fills method and order by reference. The element has one function per edge
  // although the region is mapped at order 2, and the integration order returned is 2.
  BaseFE* fe = space->GetFe(RegionElems(*grid, "a")->GetIterator(), method, order);
  EXPECT_EQ(fe->GetNumFncs(), 12u);
  EXPECT_EQ(method, IntScheme::GAUSS);
  EXPECT_TRUE(order.IsIsotropic());
  EXPECT_EQ(order.GetSingleOrder(), 2u);

  // The second step, and the standard strategy, switch it off silently.
  for (std::shared_ptr<SolStrategy> strategy : {TwoLevel(2), Standard()}) {
    // The strategy is moved to its last step before Init hands it over; for the two-level one that
    // is step 2 of 2. UpdateToSolStep must run after Init, as it is the call that reads the step.
    strategy->SetActSolStep(strategy->GetNumSolSteps());
    space->Init(strategy);
    testing::internal::CaptureStderr();
    space->UpdateToSolStep();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(space->IsLowestOrder());
  }
}

// The mode covers the quadrilaterals but has nothing for the lines of the surface region "bottom".
// Finalize and UpdateToSolStep still pass; the error appears when the line element, number 3 after
// the two quadrilaterals, is asked for.
TEST(FeSpaceHCurlHi, LowestOrderModeRefusesLines) {
  auto grid = TwoQuadsWithBottom();
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  space->Init(TwoLevel(2));
  space->Finalize();
  testing::internal::CaptureStderr();
  space->UpdateToSolStep();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(MessageOf([&] { space->GetFe(RegionSurfElems(*grid, "bottom")->GetIterator()); }),
            "FeSpaceHCurlHi: the lowest-order mode has no element of type LINE2 (element #3)");
}

//! The equations of the faces across z of every element of the stack.
std::set<int> ZFaceEqns(FeSpace& space, Grid& grid) {
  // A face between two stacked elements is visited from both, and the set keeps its equations
  // once. A stack of n elements therefore contributes n + 1 faces.
  std::set<int> eqns;
  StdVector<int> faces;
  std::shared_ptr<ElemList> list = RegionElems(grid, "a");
  for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
    space.GetEqns(faces, it, FeSpace::FACE);
    // Relies on all six faces having equally many equations, listed face by face. The last two
    // local faces are those across z given the node order of HexStack: with 24 face equations
    // perFace is 4 and indices 16 to 23 are taken.
    const UInt perFace = faces.GetSize() / 6;
    for (UInt i = 4 * perFace; i < 6 * perFace; ++i)
      eqns.insert(faces[i]);
  }
  return eqns;
}

//! An order-1 space on region a under a two-level strategy, finalised,
//! with the thin-element grouping on at the threshold ratio when on.
struct ThinSpace {
  std::shared_ptr<FeSpaceHCurlHi> space;
  // Held next to the space so that the function lives beyond the constructor.
  std::shared_ptr<FeFunction<double>> fn;
  // The threshold has to be set before Finalize. The two-level strategy is needed because
  // CheckSolStrategy splits the equations into edges, faces and interiors for it, while the
  // standard one yields a single set. With on false the ratio is ignored.
  ThinSpace(Grid& grid, double ratio, bool on = true) : space(NewSpace<FeSpaceHCurlHi>(grid)) {
    MapRegion(*space, grid, "a", Iso(grid.GetDim(), 1));
    fn = AttachFunction(space, grid, 1, {RegionElems(grid, "a")});
    space->Init(TwoLevel(2));
    if (on)
      space->SetThinElements(ratio);
    space->Finalize();
  }
};

//! The equations of the three entity sets, counted with repeats, and
//! their union when all is given.
UInt CountEntityEqns(const EntityEqns& entityEqns, std::set<int>* all = nullptr) {
  UInt total = 0;
  for (UInt k = 0; k < entityEqns.GetSize(); ++k) {
    // The equations are stored under key 1. A set without that key adds nothing, and find leaves
    // the const map untouched where operator[] would not compile.
    const auto eqns = entityEqns[k].find(1);
    if (eqns == entityEqns[k].end())
      continue;
    // An equation present in two sets is added twice here but once to the union, so comparing the
    // two results reveals an overlap.
    total += eqns->second.size();
    if (all != nullptr)
      all->insert(eqns->second.begin(), eqns->second.end());
  }
  return total;
}

TEST(FeSpaceHCurlHi, ThinLayerFacesFormOneBlock) {
  // Elements of size 1 × 1 × 0.002 have an aspect ratio of 500, far above the threshold of 10.
  auto grid = HexStack(5, 0.002);
  ThinSpace thin(*grid, 10);
  auto& space = thin.space;

  StdVector<StdVector<UInt>> groups;
  space->FindThinElementGroups(groups);
  ASSERT_EQ(groups.GetSize(), 1u);
  // Each thin element links its lower and upper face, and neighbours share a face, so the links
  // chain through the whole stack: five elements, six parallel faces, one group.
  EXPECT_EQ(groups[0].GetSize(), 6u);

  EntityEqns entityEqns;
  Blocks blocks;
  // Fills both arguments and writes the thinElements report read below, so the report has to be
  // fetched after it.
  space->CheckSolStrategy(entityEqns, blocks);
  std::shared_ptr<ParamNode> report = space->GetInfoNode()->Get("thinElements");
  EXPECT_TRUE(report->Get("active")->As<bool>());
  EXPECT_EQ(report->Get("maxAspectRatio")->As<double>(), 10.0);
  EXPECT_EQ(report->Get("numGroups")->As<UInt>(), 1u);
  EXPECT_EQ(report->Get("avgGroupSize")->As<UInt>(), 6u);

  // The first face block is the group; then one block per other face.
  ASSERT_GT(blocks[1].GetSize(), 0u);
  EXPECT_EQ(blocks[1][0], ZFaceEqns(*space, *grid));
  // The stack is one element wide, so none of the four side faces of an element is shared: 4 × 5 =
  // 20 single blocks follow the group.
  EXPECT_EQ(blocks[1].GetSize(), 1u + 4u * 5u);
  // One block for each element interior.
  EXPECT_EQ(blocks[2].GetSize(), 5u);
  // Edges, faces and interiors split the equations without overlap.
  ASSERT_EQ(entityEqns.GetSize(), 3u);
  // The total with repeats and the size of the union both equal the number of equations, so no
  // equation appears twice. With smallest number 1 and largest N, a union of N members has no gap
  // either.
  std::set<int> all;
  EXPECT_EQ(CountEntityEqns(entityEqns, &all), space->GetNumEqns());
  EXPECT_EQ(all.size(), space->GetNumEqns());
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), int(space->GetNumEqns()));
}

// Two ways to end up without groups: the grouping is switched off for very thin elements, or it is
// on and the ratio does not exceed the threshold.
TEST(FeSpaceHCurlHi, ThinGroupingOffOrAtTheThreshold) {
  struct Case {
    bool on;
    double h, ratio;
  };
  // 1 / 0.125 is 8 exactly: a ratio equal to the threshold is not thin.
  for (const Case& c : {Case{false, 0.002, 10}, Case{true, 0.125, 8}}) {
    auto grid = HexStack(2, c.h);
    ThinSpace thin(*grid, c.ratio, c.on);
    auto& space = thin.space;
    EntityEqns entityEqns;
    Blocks blocks;
    space->CheckSolStrategy(entityEqns, blocks);
    std::shared_ptr<ParamNode> report = space->GetInfoNode()->Get("thinElements");
    // "active" follows the switch and not the outcome, so it is true in the second case although
    // no group was found.
    EXPECT_EQ(report->Get("active")->As<bool>(), c.on);
    EXPECT_EQ(report->Get("numGroups")->As<UInt>(), 0u);
    // Without groups the average size is reported as 0.
    EXPECT_EQ(report->Get("avgGroupSize")->As<UInt>(), 0u);
    // Two hexahedra have 6 + 6 faces and share one, which leaves 11.
    EXPECT_EQ(blocks[1].GetSize(), 11u) << "one block per face";
  }
}

using FaceKey = std::array<UInt, 4>;
using FaceGroups = std::vector<std::vector<FaceKey>>;

//! Each group as its faces' sorted vertex quadruples, sorted, and the
//! groups sorted: the partition, whatever the face numbering.
FaceGroups Partition(FaceGroups groups) {
  // Each group is sorted before the groups are compared with one another, since their order
  // depends on their first faces. Vertices within a face are not sorted here: callers must pass
  // each quadruple in ascending order. The argument is a copy, so the caller's groups stay as they
  // were.
  for (auto& group : groups)
    std::sort(group.begin(), group.end());
  std::sort(groups.begin(), groups.end());
  return groups;
}

// A gmsh-made mesh of two regions with elements thin in one and in two
// directions: the groups equal scipy's connected components of the face
// graph that make_thin_mesh.py builds from the geometry on its own.
TEST(FeSpaceHCurlHi, ThinGroupsOfAGmshMeshMatchScipy) {
  TempDir dir;
  // The script gets the temporary directory as its argument and writes thin.txt there. The quotes
  // keep paths with spaces in one piece, and a non-zero exit code ends the test before the file is
  // opened.
  ASSERT_EQ(RunCommand(Python() + " '" + DataFile("../FeBasis/FeSpace/make_thin_mesh.py") + "' '" +
                       dir.Path().string() + "'"),
            0);
  std::ifstream in(dir.File("thin.txt"));
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems;
  ReadTextMesh(in, ET_HEXA8, true, coords, elems);
  std::string word;
  UInt numGroups = 0;
  in >> word >> numGroups;
  // If reading failed, numGroups is 0 and the loops below do nothing; the stream is tested once
  // after them.
  FaceGroups expected(numGroups);
  for (auto& group : expected) {
    UInt size = 0;
    in >> size;
    group.resize(size);
    for (FaceKey& face : group)
      for (UInt& v : face)
        in >> v;
  }
  // A failed read leaves the stream in a failed state, so this single check covers the mesh, the
  // keyword and every number before it. Asking for at least one group prevents two empty
  // partitions from passing as equal.
  ASSERT_TRUE(in && word == "groups" && numGroups > 0);

  auto grid = MakeGrid(3, {"layer", "top"}, coords, elems);
  grid->FinishInit();
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  // The groups are requested without attaching a function or calling Finalize; the grid and the
  // threshold are enough.
  space->SetThinElements(10);
  StdVector<StdVector<UInt>> groups;
  space->FindThinElementGroups(groups);

  // Face number -> vertex quadruple, from the elements' local faces.
  std::map<UInt, FaceKey> keys;
  const ElemShape& hex = Elem::shapes.at(ET_HEXA8);
  for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
    const Elem* elem = grid->GetElem(e);
    for (UInt f = 0; f < hex.numFaces; ++f) {
      FaceKey key;
      for (UInt k = 0; k < 4; ++k)
        key[k] = elem->connect[hex.faceVertices[f][k] - 1];
      // Two neighbours list a shared face in different vertex orders. Sorting gives both the same
      // key, so the second write for that face number changes nothing.
      std::sort(key.begin(), key.end());
      keys[elem->Extended()->faces[f]] = key;
    }
  }
  FaceGroups got;
  for (const StdVector<UInt>& group : groups) {
    got.emplace_back();
    // at throws if a group holds a face number that belongs to no element, where operator[] would
    // add an all-zero key unnoticed.
    for (UInt face : group)
      got.back().push_back(keys.at(face));
  }
  EXPECT_EQ(groups.GetSize(), numGroups);
  EXPECT_EQ(Partition(got), Partition(expected));
}

// In two dimensions only the two local directions present are tested; a
// quadrilateral's one face spans both, so thin quadrilaterals group nothing
// and the check still splits the equations.
TEST(FeSpaceHCurlHi, ThinQuadrilateralsGroupNoFaces) {
  // Two elements of size 1 × 0.01 in a row, aspect ratio 100 against a threshold of 10. Nodes 1 to
  // 3 form the lower row and 4 to 6 the upper one, so the first element runs 1, 2, 5, 4.
  std::vector<std::vector<double>> coords;
  for (double y : {0.0, 0.01})
    for (double x : {0.0, 1.0, 2.0})
      coords.push_back({x, y});
  auto grid = MakeGrid(2, {"a"}, coords, {{ET_QUAD4, 0, {1, 2, 5, 4}}, {ET_QUAD4, 0, {2, 3, 6, 5}}});
  grid->FinishInit();
  ThinSpace thin(*grid, 10);
  auto& space = thin.space;
  StdVector<StdVector<UInt>> groups;
  space->FindThinElementGroups(groups);
  EXPECT_EQ(groups.GetSize(), 0u);
  EntityEqns entityEqns;
  Blocks blocks;
  space->CheckSolStrategy(entityEqns, blocks);
  EXPECT_EQ(space->GetInfoNode()->Get("thinElements")->Get("numGroups")->As<UInt>(), 0u);
  // The three entity sets are present even with no group to form.
  ASSERT_EQ(entityEqns.GetSize(), 3u);
  EXPECT_EQ(CountEntityEqns(entityEqns), space->GetNumEqns());
}

TEST(FeSpaceHCurlHi, StrategyChecks) {
  auto grid = HexStack(1, 1.0);
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
  // Neither Init nor Finalize objects to the unknown strategy; the refusal comes from
  // CheckSolStrategy.
  space->Init(std::make_shared<OtherStrategy>());
  space->Finalize();
  EntityEqns entityEqns;
  Blocks blocks;
  EXPECT_EQ(MessageOf([&] { space->CheckSolStrategy(entityEqns, blocks); }),
            "Solution strategy of type ' NoStrategy' not implemented for HCurl of higher order.");
  // The standard strategy: all equations in one block.
  space->Init(Standard());
  // The containers from the refused call are reused, and the result holds one set. Init may be
  // called again after Finalize to exchange the strategy.
  space->CheckSolStrategy(entityEqns, blocks);
  ASSERT_EQ(entityEqns.GetSize(), 1u);
  EXPECT_EQ(entityEqns[0][1].size(), space->GetNumEqns());
  // No region was mapped, so the default elements apply: one unknown on each of the hexahedron's
  // twelve edges.
  EXPECT_EQ(space->GetNumEqns(), 12u);
}

// Equality is judged by the approximation and not by the object: s1 and s2 are separate spaces of
// order 1 and compare as equal, while s3 differs by its order 2.
TEST(FeSpaceHCurlHi, SameApproximation) {
  auto grid = TwoHexes();
  auto make = [&](UInt p) {
    auto space = NewSpace<FeSpaceHCurlHi>(*grid);
    MapRegion(*space, *grid, "a", Iso(3, p));
    return space;
  };
  auto s1 = make(1), s2 = make(1), s3 = make(2);
  auto f1 = AttachFunction(s1, *grid, 1, {RegionElems(*grid, "a")});
  auto f2 = AttachFunction(s2, *grid, 1, {RegionElems(*grid, "a")});
  auto f3 = AttachFunction(s3, *grid, 1, {RegionElems(*grid, "a")});
  EXPECT_TRUE(s1->HasSameApprox(RegionElems(*grid, "a"), s2));
  EXPECT_FALSE(s1->HasSameApprox(RegionElems(*grid, "a"), s3));
  auto nodes = std::make_shared<NodeList>(grid.get());
  nodes->SetNodes(StdVector<UInt>(1, 1));
  // A node list makes the comparison pass although s1 and s3 differ on the elements of region a.
  EXPECT_TRUE(s1->HasSameApprox(nodes, s3));
}

} // namespace
} // namespace Tessaron::Test
