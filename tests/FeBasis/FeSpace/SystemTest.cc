/*
 * Tests a finite element function together with an algebraic system: prescribed values, loads,
 * external data, equation geometry, condensation blocks and the printed report. The usual path is
 * to build a small grid, link a function to a space, attach conditions or loads, finalise both,
 * wrap the numbered space in a System and let the function write into it. Conditions come before
 * finalising because they decide which dofs get an equation, and System comes after because it
 * reads the finished numbers. Equations count from 1 and vector entries from 0, hence the frequent
 * - 1; equation 0 marks a dof that has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "H1Fixtures.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/AlgebraicSysFixtures.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

//! A one-function, one-block algebraic system over a numbered space, its
//! graph from the function's elements, the linear system created.
struct System {
  // Declared before sys and so destroyed after it, which keeps both nodes alive for as long as the
  // system exists.
  NodePtr param, info;
  std::unique_ptr<AlgebraicSys> sys;

  // Needs a space whose equations are already numbered. The order of calls matters: sizes and
  // blocks are registered first, then the graph is filled, and the linear system is created from
  // the finished graph before matrix, right-hand side and solution are initialised.
  System(FeSpace& space, BaseFeFunction& fn, SysSettings s = SysSettings()) {
    sys = NewSys(s, param, info);
    sys->Init(1, false);
    sys->RegisterFct("u");
    sys->SetFctNumEqns(0, space.GetNumEqns(), space.GetNumFreeEqns());
    // The single block takes the equations 1 to GetNumEqns(), including those with prescribed
    // values, not just the free ones.
    std::set<int> all;
    for (UInt e = 1; e <= space.GetNumEqns(); ++e)
      all.insert(int(e));
    sys->DefineSBMBlock({{0, all}}, false);
    sys->FinishRegistration();
    // Couples function 0 with itself, the one pairing that a system with a single function has.
    sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
    FeSpace::ElemSet elems;
    space.GetElems(elems);
    StdVector<int> eqns;
    // Each element connects its equations with one another; the graph has to hold these couplings
    // before FinaliseGraphs closes it.
    for (const Elem* elem : elems) {
      space.GetElemEqns(eqns, elem);
      sys->AddElementToGraph(0, eqns, 0, eqns, SYSTEM, true);
    }
    sys->FinaliseGraphs();
    sys->CreateLinSys();
    sys->InitMatrix(NO_FE_MATRIX);
    sys->InitRHS();
    sys->InitSol();
    // The id has to match index 0 used in the registration above. It replaces the id that
    // LinkFunction gave, which shows in the printed report as a change from -999 to 0.
    fn.SetFctId(0);
    // The function gets a plain pointer and this object stays the owner, so the function may use
    // the system only while this object lives.
    fn.SetAlgSys(sys.get());
  }
  //! The value the system holds for an equation: its solution entry, or
  //! for a Dirichlet equation its prescribed value.
  double Value(int eqn) {
    // The equation number must be at least 1: for 0 the unsigned index eqn - 1 below would wrap to
    // a huge value.
    SBM_Vector out(DOUBLE);
    sys->GetSolutionVal(out, true, false);
    double v = 0.0;
    out.GetSubVector(0).GetEntry(UInt(eqn - 1), v);
    return v;
  }
  //! The right-hand-side entries of the free rows.
  std::vector<double> Rhs() {
    // Builds a new vector on each call, so a result taken earlier keeps its values when further
    // loads are applied.
    std::vector<double> r;
    SingleVector& v = sys->GetRHS()->GetSubVector(0);
    for (UInt i = 0; i < v.GetSize(); ++i) {
      double x = 0.0;
      v.GetEntry(i, x);
      r.push_back(x);
    }
    return r;
  }
};

//! A grid on the process's domain (which point values at nodes use).
struct DomainGrid {
  ScopedDomain scope;
  std::shared_ptr<GridVRT> grid;
  // The coordinate system is built from the member, because g has already been moved from when the
  // body runs.
  explicit DomainGrid(std::unique_ptr<GridVRT> g) : grid(std::move(g)) {
    scope.dom.AddGrid("default", grid);
    scope.dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
  }
};

} // namespace

// Dirichlet values on node lists: each node of a shuffled list gets its own
// value at its own equations, per dof; a scalar serves the dof it is named
// for; on an element list the space maps the value.
TEST(FunctionSystem, DirichletValues) {
  // Nodes are numbered row by row, three to a row, so node n lies at x = (n - 1) % 3 and y = (n -
  // 1) / 3. Node 8 is at (1, 2) and node 6 at (2, 1).
  DomainGrid d(QuadGrid(2, 2));
  Grid& grid = *d.grid;
  MathParser* mp = d.scope.dom.GetMathParser();
  auto space = MakeH1Space(grid);
  auto fn = LinkFunction<double>(space, grid, 2, {DomainList(grid)});
  auto field = std::make_shared<InhomDirichletBc>();
  // The list is unsorted so that values assigned in the wrong order show up. Node 2 at (1, 0) must
  // get 1 and 2 for its two dofs, node 1 at the origin 0 and 0, and node 6 gets 3 for dof 1.
  field->entities = Nodes(grid, {8, 2, 6, 1});
  field->dofs = {0, 1};
  field->value = CoefFunction::GenerateVector(mp, REAL_PART, Strings({"x*x+3*y", "2*x-y"}), {});
  auto scalar = std::make_shared<InhomDirichletBc>();
  scalar->entities = Nodes(grid, {9});
  scalar->dofs = {1};
  scalar->value = CoefFunction::GenerateScalar(mp, REAL_PART, "7", "0");
  auto onElems = std::make_shared<InhomDirichletBc>();
  auto top = std::make_shared<ElemList>(&grid);
  // The vector has one entry with the value 4: element 4, the upper right cell, with the nodes 5,
  // 6, 9 and 8.
  grid.AddNamedElems("top", StdVector<UInt>(1, 4));
  top->SetNamedElems("top");
  onElems->entities = top;
  onElems->dofs = {0};
  onElems->value = CoefFunction::GenerateScalar(mp, REAL_PART, "10+x", "0");
  // The order here decides the outcome, since a later condition overwrites an earlier one. For dof
  // 0 node 8 is first given 1 + 3 * 2 = 7 and then 10 + 1 = 11, which is what the last loop
  // expects.
  for (auto bc : {field, scalar, onElems})
    fn->GetInhomDirichletBcs().Push_back(bc);
  FinalizeAll(*space, *fn);
  System s(*space, *fn);
  fn->ApplyBCs();

  auto eqn = [&](UInt node, UInt dof) { return space->GetCarrierEqns().at(node)[dof]; };
  for (UInt node : {8u, 2u, 6u, 1u}) {
    Vector<double> x;
    grid.GetNodeCoordinate(x, node, false);
    if (node != 6 && node != 8) { // overwritten by the element list below
      EXPECT_DOUBLE_EQ(s.Value(eqn(node, 0)), x[0] * x[0] + 3 * x[1]) << "node " << node;
    }
    // The element condition names dof 0 alone, so dof 1 keeps its value from the node list at
    // nodes 6 and 8 too.
    EXPECT_DOUBLE_EQ(s.Value(eqn(node, 1)), 2 * x[0] - x[1]) << "node " << node;
  }
  EXPECT_EQ(s.Value(eqn(9, 1)), 7.0);
  // Element 4 holds nodes 5, 6, 8, 9; node 6 and 8 were given by the node
  // list first, the element list comes later and wins for dof 0.
  for (UInt node : {5u, 6u, 8u, 9u}) {
    Vector<double> x;
    grid.GetNodeCoordinate(x, node, false);
    EXPECT_DOUBLE_EQ(s.Value(eqn(node, 0)), 10 + x[0]) << "node " << node;
  }
}

TEST(FunctionSystem, SolutionDependentValueOnNodesAndMissingSystem) {
  auto grid = QuadGrid(1, 1);
  MathParser mp;
  auto space = MakeH1Space(*grid);
  auto fn = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)});
  auto bc = std::make_shared<InhomDirichletBc>();
  bc->entities = Nodes(*grid, {1});
  bc->dofs = {0};
  bc->value = CoefFunction::GenerateScalar(&mp, REAL_PART, "1", "0");
  // The expression is the constant 1, so the refusal below rests on this declared dependency and
  // not on what the value contains.
  bc->value->SetDependType(CoefFunction::SOLUTION);
  fn->GetInhomDirichletBcs().Push_back(bc);
  FinalizeAll(*space, *fn);
  // The check for a system comes first: the same condition gives this message now and the one
  // about solution dependence once a system is attached.
  EXPECT_EQ(ErrorOf([&] { fn->ApplyBCs(); }),
            "FeFunction::ApplyBCs: 'FeFunction for result 'mechDisplacement'' is not registered with an algebraic "
            "system");
  System s(*space, *fn);
  EXPECT_EQ(ErrorOf([&] { fn->ApplyBCs(); }),
            "Boundary condition, which are not defined on elements are not allowed to be solution dependent!");
}

// A load on a node list adds its value once per equation and nothing for a
// dof without equation.
TEST(FunctionSystem, LoadsSkipEquationZero) {
  auto grid = QuadGrid(2, 1);
  MathParser mp;
  auto space = MakeH1Space(*grid);
  auto fn = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)});
  auto hom = std::make_shared<HomDirichletBc>();
  hom->entities = Nodes(*grid, {1});
  hom->dofs = {0};
  // Node 1 loses its equation through this condition, and yet it stays in the list of loaded nodes
  // below.
  fn->GetHomDirichletBcs().Push_back(hom);
  auto load = CoefFunction::GenerateScalar(&mp, REAL_PART, "2.5", "0");
  fn->GetLoads()[load] = StdVector<std::shared_ptr<EntityList>>(1, Nodes(*grid, {1, 2, 6}));
  FinalizeAll(*space, *fn);
  System s(*space, *fn);
  fn->ApplyLoads();
  const std::vector<double> rhs = s.Rhs();
  double sum = 0.0;
  for (double r : rhs)
    sum += r;
  // Three nodes are loaded but node 1 has no equation, so 2 * 2.5 = 5 must arrive. A contribution
  // put into some wrong row would change this sum even if the two entries checked next were right.
  EXPECT_EQ(sum, 5.0);
  EXPECT_EQ(rhs[space->GetCarrierEqns().at(2)[0] - 1], 2.5);
  EXPECT_EQ(rhs[space->GetCarrierEqns().at(6)[0] - 1], 2.5);
  // Adds to what is there instead of replacing it, so the entry of node 6 goes from 2.5 to 5.
  fn->ApplyEqnLoads();
  EXPECT_EQ(s.Rhs()[space->GetCarrierEqns().at(6)[0] - 1], 5.0);
}

// External data: later entries of the map overwrite earlier ones.
TEST(FunctionSystem, ExternalData) {
  auto grid = QuadGrid(2, 1);
  MathParser mp;
  auto space = MakeH1Space(*grid);
  auto list = DomainList(*grid);
  auto fn = LinkFunction<std::complex<double>>(space, *grid, 1, {list});
  // No System is built in this test: the external data go into the function's own vector, which
  // exists once both are finalised.
  FinalizeAll(*space, *fn);
  auto a = CoefFunction::GenerateScalar(&mp, COMPLEX_PART, "x", "0");
  auto b = CoefFunction::GenerateScalar(&mp, COMPLEX_PART, "100+y", "-1");
  fn->SetExternalData(a, StdVector<std::shared_ptr<EntityList>>(1, list));
  fn->AddExternalData(b, Nodes(*grid, {3}));
  fn->ApplyExternalData();
  // The map is keyed by the pointers to the coefficient functions, so the order of the two calls
  // above does not tell which entry comes last. The test asks the map and expects accordingly: at
  // node 3, which lies at (2, 0), either 100 - i from b or 2 from a.
  const bool bLater = fn->GetExternalData().rbegin()->first == b;
  const Vector<std::complex<double>>& sol = *fn->GetSingleVector();
  for (UInt node = 1; node <= 6; ++node) {
    Vector<double> x;
    grid->GetNodeCoordinate(x, node, false);
    const std::complex<double> v = sol[space->GetCarrierEqns().at(node)[0] - 1];
    const std::complex<double> expected = node == 3 && bLater ? std::complex<double>(100 + x[1], -1) : x[0];
    EXPECT_EQ(v, expected) << "node " << node;
  }
}

// Nodal geometry by system row; edge geometry of an edge space: the unit
// cube's edges have length 1.
TEST(FunctionSystem, AlgSysGeometry) {
  auto grid = QuadGrid(2, 1);
  auto space = MakeH1Space(*grid);
  auto fn = LinkFunction<double>(space, *grid, 2, {DomainList(*grid)});
  FinalizeAll(*space, *fn);
  System s(*space, *fn);
  fn->SetAlgSysGeometry();
  const StdVector<Vector<double>>& coords = s.sys->GetEqnCoordinates();
  ASSERT_EQ(coords.GetSize(), space->GetNumEqns());
  StdVector<UInt> blocks, rows;
  // Gives the block and the row for each equation. The rows count from 1 and may be in another
  // order than the equations, so coordinates are looked up through rows[e - 1] - 1 and not by e
  // itself.
  s.sys->GetFctSBMIndices(0, blocks, rows);
  for (UInt node = 1; node <= 6; ++node) {
    Vector<double> x;
    grid->GetNodeCoordinate(x, node, false);
    for (UInt d = 0; d < 2; ++d) {
      // Both dofs of a node have their own equation but must carry the same point.
      const int e = space->GetCarrierEqns().at(node)[d];
      const Vector<double>& c = coords[rows[e - 1] - 1];
      ASSERT_EQ(c.GetSize(), x.GetSize());
      EXPECT_EQ(c[0], x[0]);
      EXPECT_EQ(c[1], x[1]);
    }
  }
  EXPECT_EQ(s.sys->GetGeometryDim(), 2u);

  auto cube = FinishedGrid(3, {"domain"},
                           {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                           {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}});
  // The space keeps a pointer to this element, so it has to outlive the space's use. At order 0 it
  // has one function per edge, which gives the 12 equations expected for a single hexahedron.
  FeHCurlHiHex edges;
  edges.SetIsoOrder(0);
  auto edgeSpace = MakeSpace(*cube, &edges, true);
  // Replaces the H1 kind set by MakeSpace and has to come before the numbering, as that is done
  // for the kind the space has then.
  edgeSpace->spaceType = FeSpace::SPACE_HCURL;
  auto edgeFn = MakeFunction(edgeSpace, *cube, 1, {DomainList(*cube)});
  Number(*edgeSpace);
  edgeFn->Finalize();
  ASSERT_EQ(edgeSpace->GetNumEqns(), 12u);
  System es(*edgeSpace, *edgeFn);
  edgeFn->SetAlgSysGeometry();
  ASSERT_TRUE(es.sys->HasEdgeData());
  // The two nodes are stored smaller number first, so an edge reported in either direction counts
  // as the same one. Twelve distinct pairs from twelve rows mean that no edge appears twice.
  std::set<std::pair<UInt, UInt>> seen;
  for (int row = 0; row < 12; ++row) {
    double length = 0.0;
    StdVector<UInt> nodes;
    ASSERT_TRUE(es.sys->GetEdgeData(row, length, nodes)) << row;
    EXPECT_DOUBLE_EQ(length, 1.0);
    ASSERT_EQ(nodes.GetSize(), 2u);
    seen.insert({std::min(nodes[0], nodes[1]), std::max(nodes[0], nodes[1])});
  }
  EXPECT_EQ(seen.size(), 12u);
}

// A virtual-node space hands over its vertex carriers at their grid nodes
// and refuses carriers that have no grid node.
TEST(FunctionSystem, AlgSysGeometryOfVirtualNodes) {
  auto grid = QuadGrid(2, 1);
  // At order 1 the carriers sit at vertices, which are grid nodes. Order 2 adds carriers on edges
  // and inside the elements, for which this linear grid has no node, so handing over the geometry
  // must fail.
  for (UInt p : {1u, 2u}) {
    auto space = MakeH1Space(*grid);
    // Has to be set before FinalizeAll, because the order decides how many carriers get equations.
    space->SetRegionMapping(0, 1, IsoOrder(2, p, 2), space->GetInfoNode()->Get("regionList")->Get("domain"));
    auto fn = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)});
    FinalizeAll(*space, *fn);
    System s(*space, *fn);
    if (p == 2) {
      EXPECT_NE(ErrorOf([&] { fn->SetAlgSysGeometry(); }).find("not on a grid node"), std::string::npos);
      continue;
    }
    fn->SetAlgSysGeometry();
    StdVector<UInt> blocks, rows;
    s.sys->GetFctSBMIndices(0, blocks, rows);
    for (const auto& [node, carriers] : space->GetNodeCarriers()) {
      Vector<double> x;
      grid->GetNodeCoordinate(x, node, false);
      // Carrier numbers need not equal grid node numbers in this space, so the equation is found
      // through the node's first carrier, the one at the vertex.
      const int e = space->GetCarrierEqns().at(carriers[0])[0];
      const Vector<double>& c = s.sys->GetEqnCoordinates()[rows[e - 1] - 1];
      EXPECT_EQ(c[0], x[0]) << "node " << node;
      EXPECT_EQ(c[1], x[1]) << "node " << node;
    }
  }
}

// Static condensation: the inner carriers' equations form the second block
// and one group per element; both blocks together hold 1 ... numEqns once.
TEST(FunctionSystem, CheckSolStrategy) {
  // At order 3 the four elements have 9 vertex, 12 * 2 = 24 edge and 4 * 4 = 16 inner functions,
  // 49 equations in all. With condensation they split into 33 in the first block and 16 in the
  // second.
  auto grid = QuadGrid(2, 2);
  auto space = MakeH1Space(*grid);
  space->SetRegionMapping(0, 1, IsoOrder(2, 3, 3), space->GetInfoNode()->Get("regionList")->Get("domain"));
  // The id 4 is the key under which the function's equations are found in each block, hence
  // blocks[b].at(4) below.
  auto fn = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)}, 4);
  FinalizeAll(*space, *fn);
  FeSpace::BlockEqns blocks;
  FeSpace::CondensationGroups groups;
  EXPECT_NE(ErrorOf([&] { space->CheckSolStrategy(blocks, groups); }).find("no solution strategy"),
            std::string::npos);
  for (bool condensation : {false, true}) {
    SysSettings settings;
    settings.condensation = condensation;
    space->Init(GenerateSolStrategy(ParamTree(settings)->Get("solutionStrategy")));
    // Both outputs are cleared so that the second pass does not see results of the first one.
    blocks = FeSpace::BlockEqns();
    groups.clear();
    space->CheckSolStrategy(blocks, groups);
    std::set<int> all;
    for (UInt b = 0; b < blocks.GetSize(); ++b)
      for (int e : blocks[b].at(4))
        EXPECT_TRUE(all.insert(e).second) << "equation " << e << " twice";
    // The set has no duplicates, so size N, smallest value 1 and largest value N together prove
    // that the equations 1 to N are there without a gap.
    EXPECT_EQ(all.size(), space->GetNumEqns());
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), int(space->GetNumEqns()));
    if (!condensation) {
      EXPECT_EQ(blocks.GetSize(), 1u);
      EXPECT_TRUE(groups.empty());
      continue;
    }
    ASSERT_EQ(blocks.GetSize(), 2u);
    EXPECT_EQ(blocks[1].at(4).size(), 4u * 4u); // four elements, (3 - 1)^2 inner nodes each
    ASSERT_EQ(groups.at(1).GetSize(), 4u);
    for (const std::set<int>& g : groups.at(1))
      EXPECT_EQ(g.size(), 4u);
    // The first block must have an entry even though it has no groups, as at() would throw
    // otherwise.
    EXPECT_EQ(groups.at(0).GetSize(), 0u);
  }
}

// The report of one element, before and after the function joins a system
// (rows in equation order: no reordering).
TEST(FunctionSystem, InfoReport) {
  auto grid = QuadGrid(1, 1);
  auto space = MakeH1Space(*grid);
  auto fn = LinkFunction<double>(space, *grid, 2, {DomainList(*grid)});
  // Takes away the equation of dof y at node 1, so the 4 * 2 dofs give 7 equations and the report
  // must show one zero, marked HDBC in the table.
  auto hom = std::make_shared<HomDirichletBc>();
  hom->entities = Nodes(*grid, {1});
  hom->dofs = {1};
  fn->GetHomDirichletBcs().Push_back(hom);
  FinalizeAll(*space, *fn);
  const std::string head = "*****************************************\n"
                           " F E - S P A C E - I N F O R M A T I O N \n"
                           "*****************************************\n"
                           "Physical Quantity: mechDisplacement\n";
  // This part lists the nodes in the element's own order 1, 2, 4, 3, while the mapping table goes
  // by node number. Node 4 with equations 6 and 7 therefore stands before node 3 here and after it
  // there.
  const std::string elem = "Elem #1\nType: QUAD4\nConnect: 1, 2, 4, 3\nEdges: \nFaces: \n\n"
                           "\t\t#num\tvNodes\tEqnNrs\tSBM\tindex\n\t\t" + std::string(65, '=') + "\n"
                           "1) VERTEX\n========\n";
  const std::string table = "EQUATION MAPPING\n\n"
                            "nodeNr | type | comp | eqnNr | SBM |  index 1 / 0    |  BC \n" + std::string(60, '-') + "\n";
  // Without a system there are no blocks and rows to show, so these columns hold dashes and the
  // list of indices is empty.
  std::ostringstream without;
  space->PrintInfo(&without);
  EXPECT_EQ(without.str(),
            head + "FeFunction Id: -999\n\nsize of indices: 0\nindices=\n\n" + elem +
                "\t\t#1\t1\t1\t-\t-\n\t\t\t\t0\t-\t-\n"
                "\t\t#2\t2\t2\t-\t-\n\t\t\t\t3\t-\t-\n"
                "\t\t#4\t4\t6\t-\t-\n\t\t\t\t7\t-\t-\n"
                "\t\t#3\t3\t4\t-\t-\n\t\t\t\t5\t-\t-\n\n\n\n" + table +
                "     1 |   V  |    x |     1 |   - |        -        | \n"
                "       |      |    y |     0 |   - |        -        | HDBC\n"
                "     2 |   V  |    x |     2 |   - |        -        | \n"
                "       |      |    y |     3 |   - |        -        | \n"
                "     3 |   V  |    x |     4 |   - |        -        | \n"
                "       |      |    y |     5 |   - |        -        | \n"
                "     4 |   V  |    x |     6 |   - |        -        | \n"
                "       |      |    y |     7 |   - |        -        | \n");

  SysSettings settings;
  // Without reordering the row equals the equation number. The report gives it counted from 1 and
  // from 0, so equation 6 appears as "6 (5)" in the element part and as "6 / 5" in the table. The
  // dof with equation 0 keeps its dashes.
  settings.reordering = "noReordering";
  System s(*space, *fn, settings);
  std::ostringstream with;
  space->PrintInfo(&with);
  EXPECT_EQ(with.str(),
            head + "FeFunction Id: 0\n\nsize of indices: 7\nindices=1 2 3 4 5 6 7\n\n" + elem +
                "\t\t#1\t1\t1\t0\t1 (0)\n\t\t\t\t0\t-\t-\n"
                "\t\t#2\t2\t2\t0\t2 (1)\n\t\t\t\t3\t0\t3 (2)\n"
                "\t\t#4\t4\t6\t0\t6 (5)\n\t\t\t\t7\t0\t7 (6)\n"
                "\t\t#3\t3\t4\t0\t4 (3)\n\t\t\t\t5\t0\t5 (4)\n\n\n\n" + table +
                "     1 |   V  |    x |     1 |   0 |      1 /      0 | \n"
                "       |      |    y |     0 |   - |        -        | HDBC\n"
                "     2 |   V  |    x |     2 |   0 |      2 /      1 | \n"
                "       |      |    y |     3 |   0 |      3 /      2 | \n"
                "     3 |   V  |    x |     4 |   0 |      4 /      3 | \n"
                "       |      |    y |     5 |   0 |      5 /      4 | \n"
                "     4 |   V  |    x |     6 |   0 |      6 /      5 | \n"
                "       |      |    y |     7 |   0 |      7 /      6 | \n");
}
