// Writes and reads a simulation file of NX x NY nodes (QUAD4 elements, one
// region) with STEPS steps of a 3-DOF nodal result through SimOutputHDF5
// and SimInputHDF5, then lets h5py + numpy do the same writes and reads in
// the same run, and prints the times and the ratios ours / h5py.
//
// usage: bench_Hdf5 [NX NY STEPS REPETITIONS FOLDER]   (default 1000 1000 10 3 .)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Results/Result.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;

namespace {

// Seconds from a to b; the earlier time comes first.
double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Builds a flat nx x ny grid with one region, "plate". Nodes and elements are numbered from 1, x
// fastest: with nx = 4, the node at i = 1, j = 2 gets number 2 * 4 + 1 + 1 = 10.
std::unique_ptr<GridVRT> MakeGrid(UInt nx, UInt ny) {
  auto grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
  const RegionIdType r = grid->RegisterRegion("plate", false);
  grid->AddNodes(nx * ny);
  Vector<double> c(3, 0.0);
  for (UInt j = 0; j < ny; ++j)
    for (UInt i = 0; i < nx; ++i) {
      c[0] = i * 0.001;
      c[1] = j * 0.001;
      grid->SetNodeCoordinate(j * nx + i + 1, c);
    }
  grid->AddElems((nx - 1) * (ny - 1));
  UInt e = 1;
  // Written as j + 1 < ny because UInt is unsigned: ny - 1 would wrap around for ny = 0.
  for (UInt j = 0; j + 1 < ny; ++j)
    for (UInt i = 0; i + 1 < nx; ++i) {
      // The corners run around the cell, not row by row: with nx = 4 the first element gets nodes
      // 1, 2, 6, 5. Swapping the last two would make the quadrilateral cross itself.
      const UInt first = j * nx + i + 1;
      const UInt conn[4] = {first, first + 1, first + nx + 1, first + nx};
      grid->SetElemData(e++, ET_QUAD4, r, conn);
    }
  // Completes the grid once all nodes and elements are set; main queries its entity lists only
  // afterwards.
  grid->FinishInit();
  return grid;
}

// Describes the nodal vector result "u". Its three component names have to match the three values
// per node that main stores.
std::shared_ptr<ResultInfo> Info() {
  auto info = std::make_shared<ResultInfo>();
  info->resultName = "u";
  info->dofNames = "x", "y", "z";
  info->definedOn = ResultInfo::NODE;
  info->entryType = ResultInfo::VECTOR;
  return info;
}

} // namespace

int main(int argc, char** argv) {
  const UInt nx = argc > 1 ? std::atoi(argv[1]) : 1000;
  const UInt ny = argc > 2 ? std::atoi(argv[2]) : 1000;
  const UInt steps = argc > 3 ? std::atoi(argv[3]) : 10;
  const int reps = argc > 4 ? std::atoi(argv[4]) : 3;
  const std::filesystem::path folder = argc > 5 ? argv[5] : ".";
  try {
    SetToolEnums();
    Elem::InitShapes();
    std::cout << "nodes " << nx * ny << ", elements " << (nx - 1) * (ny - 1) << ", steps "
              << steps << " of 3 DOFs" << std::endl;
    const auto g0 = std::chrono::steady_clock::now();
    auto grid = MakeGrid(nx, ny);
    const auto g1 = std::chrono::steady_clock::now();
    std::printf("filling a grid of this size from arrays (with its completion) takes %.3f s\n",
                Seconds(g0, g1));
    // The region name must be the one registered in MakeGrid; the reading part asks for the same
    // name again.
    auto list = grid->GetEntityList(EntityList::NODE_LIST, "plate");
    std::vector<std::shared_ptr<Result<double>>> values;
    // All step values are computed before the repetitions, so the write time does not include
    // producing them.
    for (UInt s = 1; s <= steps; ++s) {
      auto r = std::make_shared<Result<double>>();
      r->resultInfo = Info();
      r->entityList = list;
      r->data.Resize(3 * nx * ny);
      for (UInt k = 0; k < nx * ny; ++k) {
        // The components are interleaved, node k filling entries 3k to 3k + 2. For k = 4 and s = 1
        // they are 5, 1 and -2, so values differ between nodes and between steps.
        r->data[3 * k] = k + double(s);
        r->data[3 * k + 1] = k * 0.5 - s;
        r->data[3 * k + 2] = -double(k) + 2.0 * s;
      }
      values.push_back(r);
    }
    auto settings = std::make_shared<ParamNode>(ParamNode::INSERT);
    settings->SetName("hdf5");
    settings->Get("directory", ParamNode::INSERT)->SetValue(folder.string());

    for (int rep = 0; rep < reps; ++rep) {
      const auto t0 = std::chrono::steady_clock::now();
      std::string file;
      {
        // The writer lives in its own block, so its destruction is finished before t1 is taken and
        // counts as write time.
        SimOutputHDF5 writer("bench", settings, nullptr, false);
        file = writer.GetFilePath();
        writer.Init(grid.get(), false);
        writer.RegisterResult(values[0], 1, 1, steps, false);
        writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, steps);
        for (UInt s = 1; s <= steps; ++s) {
          // Each step was created with its own descriptor; here it takes over the one registered
          // above, so all steps refer to the same object.
          values[s - 1]->resultInfo = values[0]->resultInfo;
          writer.BeginStep(s, s);
          writer.AddResult(values[s - 1]);
          writer.FinishStep();
        }
        writer.FinishMultiSequenceStep();
        writer.Finalize();
      }
      const auto t1 = std::chrono::steady_clock::now();
      double check = 0;
      std::chrono::steady_clock::time_point t2, t3, t4, tm;
      {
        SimInputHDF5 reader(file, nullptr, nullptr);
        reader.InitModule();
        GridVRT read(reader.GetDim(), nullptr, nullptr, "default");
        reader.ReadMesh(&read);
        t2 = std::chrono::steady_clock::now();
        // tm marks the end of the mesh transfer, so t1 to tm is the mesh time printed below.
        tm = t2;
        read.FinishInit(); // grid completion: not part of the file reading
        t3 = std::chrono::steady_clock::now();
        StdVector<std::shared_ptr<ResultInfo>> infos;
        reader.GetResultTypes(1, infos, false);
        auto l = read.GetEntityList(EntityList::NODE_LIST, "plate");
        for (UInt s = 1; s <= steps; ++s) {
          auto r = std::make_shared<Result<double>>();
          // The file holds a single result, so the first descriptor found for sequence step 1 is
          // "u".
          r->resultInfo = infos[0];
          r->entityList = l;
          reader.GetResult(1, s, r, false);
          // Sums the last value of each step, which makes the data read take part in the output.
          // The values written there are -(nx * ny - 1) + 2s, so with the default sizes and
          // unchanged node order the sum is -9999880.
          check += r->data[r->data.GetSize() - 1];
        }
        t4 = std::chrono::steady_clock::now(); // before the grid is taken down
      }
      const double ourWrite = Seconds(t0, t1);
      // Adds the mesh part and the steps part; the completion between t2 and t3 is left out.
      const double ourRead = Seconds(t1, t2) + Seconds(t3, t4);

      const std::string ref = (folder / "bench_h5py.h5").string();
      // VRT_PYTHON and VRT_BENCH_HDF5_DIR are macros fixed at build time. The single quotes keep a
      // folder name with spaces together as one shell argument.
      const std::string cmd = std::string(VRT_PYTHON) + " " + VRT_BENCH_HDF5_DIR +
                              "/h5py_reference.py " + std::to_string(nx) + " " +
                              std::to_string(ny) + " " + std::to_string(steps) + " '" + ref + "'";
      FILE* pipe = popen(cmd.c_str(), "r");
      if (!pipe)
        RaisePlainError("cannot run " << cmd);
      char line[512] = {0};
      const bool got = fgets(line, sizeof line, pipe) != nullptr;
      // The pipe is closed before either result is tested, so it is released on failure too, and
      // the exit status of the script becomes known.
      const int rc = pclose(pipe);
      if (!got || rc != 0)
        RaisePlainError("the h5py reference failed: " << cmd);
      double pyWrite = 0, pyRead = 0, pyMesh = 0, pySteps = 0;
      // The script's first line must start with these four keys in this order; any other count of
      // converted numbers means the output cannot be used.
      if (std::sscanf(line, "{\"write\": %lf, \"read\": %lf, \"mesh\": %lf, \"steps\": %lf",
                      &pyWrite, &pyRead, &pyMesh, &pySteps) != 4)
        RaisePlainError("unexpected h5py output: " << line);
      // A ratio above 1 means this library took longer than h5py.
      std::printf("rep %d: write ours %.3f s, h5py %.3f s, ratio %.2f | read ours %.3f s "
                  "(mesh into the grid %.3f s, 10 steps %.3f s; grid completion %.3f s not "
                  "counted), h5py %.3f s (mesh %.3f s, steps %.3f s), ratio %.2f | sizes ours %.1f MB, h5py %.1f MB (check "
                  "%g)\n",
                  rep + 1, ourWrite, pyWrite, ourWrite / pyWrite, ourRead, Seconds(t1, tm),
                  Seconds(t3, t4), Seconds(t2, t3), pyRead, pyMesh, pySteps, ourRead / pyRead,
                  std::filesystem::file_size(file) / 1e6, std::filesystem::file_size(ref) / 1e6,
                  check);
      std::fflush(stdout);
      // Both files go only after their sizes have been printed, and each repetition then writes to
      // fresh files.
      std::filesystem::remove(file);
      std::filesystem::remove(ref);
    }
  } catch (const Exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}
