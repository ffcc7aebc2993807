/*
 * Checks how a space turns carriers, boundary markers and constraints into signed equation
 * numbers, without a mesh. The tests write carriers, markers and constraints straight into the
 * space, run the two numbering phases in order, and read back one number per carrier and dof. A
 * positive number is an unknown of its own, 0 an eliminated dof, and a negative number a copy of
 * the unknown with that absolute value.
 */
#include <gtest/gtest.h>

#include "support/ErrorMessage.hh"
#include "TestSpace.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;
using Tessaron::Test::TestSpace;

namespace {

//! A space of carriers 1 ... n (vertex carriers) without parameters or grid.
std::unique_ptr<TestSpace> Carriers(UInt n, UInt dofs = 1) {
  // The grid pointer is null, so the carriers have to be entered by hand below before a numbering
  // phase runs.
  auto space = std::make_unique<TestSpace>(std::make_shared<ParamNode>(), std::make_shared<ParamNode>(), nullptr,
                                           FeSpace::POLY_LAGRANGE, dofs);
  for (UInt c = 1; c <= n; ++c)
    space->carrierEntityType[c] = BaseFEEnums::VERTEX;
  return space;
}

std::vector<int> Eqns(const TestSpace& space, UInt n, UInt dof = 0) {
  std::vector<int> out;
  for (UInt c = 1; c <= n; ++c)
    out.push_back(space.GetCarrierEqns().at(c)[dof]);
  return out;
}

// Phase 1 has to come first. Bad markers are refused in phase 1 and bad constraints in phase 2, as
// the cases of Refusals show.
void Number(TestSpace& space) {
  space.MapNodalEqns(1);
  space.MapNodalEqns(2);
}

} // namespace

// Free dofs first in carrier order, inhomogeneous Dirichlet dofs after them,
// homogeneous ones 0; IDBC replaces HDBC on the same dof.
TEST(FeSpaceNumbering, FreeThenDirichletDofs) {
  auto space = Carriers(7);
  // Carrier 6 is marked before carrier 2, yet 2 gets number 6 and 6 gets number 7: the order of
  // marking does not count.
  space->carrierBcTypes[6] = StdVector<int>(1, FeSpace::IDBC);
  space->carrierBcTypes[2] = StdVector<int>(1, FeSpace::IDBC);
  Number(*space);
  EXPECT_EQ(Eqns(*space, 7), (std::vector<int>{1, 6, 2, 3, 4, 7, 5}));
  EXPECT_EQ(space->GetNumFreeEqns(), 5u);
  EXPECT_EQ(space->GetNumEqns(), 7u);

  auto two = Carriers(3, 2);
  // Numbers run through the dofs of one carrier before the next: carrier 1 takes 1 and 2, carrier
  // 2 takes 0 and 3, carrier 3 takes 4 and 5.
  two->carrierBcTypes[2] = StdVector<int>{FeSpace::HDBC, FeSpace::NOBC};
  Number(*two);
  EXPECT_EQ(Eqns(*two, 3, 0), (std::vector<int>{1, 0, 4}));
  EXPECT_EQ(Eqns(*two, 3, 1), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(two->GetNumEqns(), 5u);
}

// Slaves share the root unknown of their master chain, also when the
// master's own constraint comes later in slave order.
TEST(FeSpaceNumbering, SlavesAndChains) {
  auto space = Carriers(8);
  space->carrierBcTypes[5] = StdVector<int>(1, FeSpace::HDBC);
  for (UInt slave : {1u, 2u, 3u, 6u})
    space->carrierBcTypes[slave] = StdVector<int>(1, FeSpace::CS);
  // The chain 1 -> 2 -> 6 -> 7 ends at free carrier 7, whose number is 2, so carriers 1, 2 and 6
  // each get -2. Carrier 3 follows the eliminated carrier 5 and gets 0.
  space->constraints[{6, 0}] = {7, 0}; // free master
  space->constraints[{3, 0}] = {5, 0}; // eliminated master
  space->constraints[{1, 0}] = {2, 0}; // master is a later slave
  space->constraints[{2, 0}] = {6, 0};
  Number(*space);
  // Free carriers 4, 7, 8 are 1, 2, 3.
  EXPECT_EQ(Eqns(*space, 8), (std::vector<int>{-2, -2, 0, 1, 0, -2, 2, 3}));
  EXPECT_EQ(space->GetNumEqns(), 3u);
}

TEST(FeSpaceNumbering, Refusals) {
  struct Case {
    const char* what;
    std::function<void(TestSpace&)> setup;
    int phase;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"phase 0", [](TestSpace&) {}, 0, "In FeSpace::MapNodalEqns(): Supplied wrong argument for the numbering phase"},
      {"phase 3", [](TestSpace&) {}, 3, "In FeSpace::MapNodalEqns(): Supplied wrong argument for the numbering phase"},
      {"missing master, missing slave",
       [](TestSpace& s) {
         // Both ends of this constraint are unknown; the message names the master.
         s.carrierBcTypes[1] = StdVector<int>(1, FeSpace::CS);
         s.constraints[{99, 0}] = {98, 0};
       },
       2, "Master node of constraints could not be found"},
      {"missing slave",
       [](TestSpace& s) { s.constraints[{99, 0}] = {1, 0}; }, 2,
       "Slave node of constraints could not be found"},
      {"cycle",
       [](TestSpace& s) {
         s.carrierBcTypes[1] = StdVector<int>(1, FeSpace::CS);
         s.carrierBcTypes[2] = StdVector<int>(1, FeSpace::CS);
         s.constraints[{1, 0}] = {2, 0};
         s.constraints[{2, 0}] = {1, 0};
       },
       2, "The constraints of carrier 1, dof 0 form a cycle: no chain of masters ends at a dof that is not a slave"},
      {"marker beyond the dofs",
       [](TestSpace& s) { s.carrierBcTypes[2] = StdVector<int>{FeSpace::HDBC, FeSpace::HDBC}; }, 1,
       "Carrier 2 has 2 boundary-condition markers, but the function has 1 dofs"},
      {"marker on no carrier",
       [](TestSpace& s) { s.carrierBcTypes[40] = StdVector<int>(1, FeSpace::HDBC); }, 1,
       "Carrier 40 has boundary-condition markers but is no carrier of the space"},
      {"constraint dof beyond the dofs",
       [](TestSpace& s) {
         s.carrierBcTypes[1] = StdVector<int>(1, FeSpace::CS);
         s.constraints[{1, 0}] = {2, 1};
       },
       2, "The constraint of carrier 1, dof 0 on carrier 2, dof 1 names a dof beyond the function's 1 dofs"},
  };
  // Each case gets a fresh space. Phase 2 cases run phase 1 outside MessageOf, so a failure there
  // is not mistaken for the expected message.
  for (const Case& c : cases) {
    auto space = Carriers(3);
    c.setup(*space);
    if (c.phase == 2)
      space->MapNodalEqns(1);
    EXPECT_EQ(MessageOf([&] { space->MapNodalEqns(c.phase); }), c.message) << c.what;
  }
}
