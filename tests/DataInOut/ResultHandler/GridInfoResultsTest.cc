// The grid-information results written through an HDF5 writer and read back
// by h5py against numpy.
#include <filesystem>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ResultHandler/GridInfoResults.hh"
#include "DataInOut/ResultHandler/ResultHandler.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace tt = Tessaron::Test;

namespace Tessaron {
namespace {

// A distorted hexahedron (region "hex"), a tetrahedron ("tet") and the
// hexahedron's face at y = 0 ("face").
std::unique_ptr<GridVRT> TestGrid(std::shared_ptr<ParamNode> info) {
  // Each element is given as its type, an index into the region names and node numbers counted
  // from 1. The quadrilateral reuses nodes 1, 2, 6 and 5 of the hexahedron, all with y = 0, so
  // volume and face share corners, while nodes 9 to 12 belong to the tetrahedron alone.
  return tt::MakeGrid(3, {"hex", "tet", "face"},
                      {{0, 0, 0}, {2, 0, 0}, {2.2, 1, 0}, {0, 1.1, 0}, {0, 0, 1}, {2, 0, 1.3},
                       {2.1, 1, 1.2}, {0, 1, 1}, {3, 0, 0}, {4, 0, 0}, {3, 1.5, 0}, {3, 0, 0.7}},
                      {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                       {ET_TET4, 1, {9, 10, 11, 12}},
                       {ET_QUAD4, 2, {1, 2, 6, 5}}},
                      info);
}

TEST(GridInfoResults, JacobianVolumeAspectRatioAndDirectionsInTheHdf5File) {
  tt::TempDir dir;
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  info->SetName("vrtInfo");
  Domain dom(info);
  std::shared_ptr<GridVRT> grid(TestGrid(nullptr));
  // What FinishInit prints is captured and dropped, so it does not reach the test log. A capture
  // must be ended with GetCapturedStdout before another one may start.
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  dom.AddGrid("default", grid);
  auto system = std::make_shared<DefaultCoordSystem>(grid.get());
  dom.AddCoordSystem(system);
  // A cylindrical system about the z-parallel axis through (1, 0.5, 0): its
  // directions turn from element to element.
  Vector<double> origin(3, 0.0);
  origin[0] = 1.0, origin[1] = 0.5;
  Matrix<double> identity(3, 3);
  identity.Init();
  for (UInt i = 0; i < 3; ++i)
    identity[i][i] = 1.0;
  auto cylinder = std::make_shared<CylindricCoordSystem>("cyl", grid.get(), origin, identity);
  dom.AddCoordSystem(cylinder);

  // An INSERT node lets Get create the missing child "directory", so the writer's settings are
  // built in memory without an XML file.
  auto settings = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  settings->SetName("hdf5");
  settings->Get("directory")->SetValue((dir.Path() / "out").string());
  auto h5 = std::make_shared<SimOutputHDF5>("gridinfo", settings, nullptr, false);
  const std::string file = h5->GetFilePath();
  h5->Init(grid.get(), false);
  ResultHandler handler(nullptr, false);
  handler.AddWriter("h5", h5, "default");
  // The systems are passed as raw pointers under their names; the shared pointers above keep them
  // alive during the call.
  grid->CalcGridInfo(handler, {{system->GetName(), system.get()}, {cylinder->GetName(), cylinder.get()}});
  // The file has to be finalized before the script starts, because another process opens it then.
  h5->Finalize();

  std::string out;
  // With 2>&1 Python's error output also lands in out, so a failed check shows its traceback in
  // the assertion message.
  const int rc = tt::RunCommand(tt::Python() + " " + tt::DataFile("../DataInOut/ResultHandler/check_grid_info_results.py") +
                                    " " + file + " " + system->GetName() + " 2>&1",
                                &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST(GridInfoResults, WithoutTheCalculatorTheGridRefuses) {
  auto grid = TestGrid(nullptr);
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  ResultHandler handler(nullptr, false);
  // The calculator is a static setting of GridVRT and outlives this test. The expectation below is
  // non-fatal, so even a wrong message lets the test go on and install CalcGridInfoResults again
  // for the tests that follow.
  GridVRT::SetGridInfoCalculator(nullptr);
  EXPECT_EQ(tt::MessageOf([&] { grid->CalcGridInfo(handler, {}); }),
            "The grid information results of grid 'default' need a result handler, and none was created");
  GridVRT::SetGridInfoCalculator(&CalcGridInfoResults);
}

} // namespace
} // namespace Tessaron
