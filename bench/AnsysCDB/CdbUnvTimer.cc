// Reads an ANSYS file into a grid and writes the grid as a universal file,
// the given number of times, and prints the best wall-clock seconds of the
// reading (InitModule and ReadMesh) and of the writing, one "key: value"
// line each, with the counts. The reader's report goes to /dev/null.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE.cdb OUTDIR [repeats]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
  SetToolEnums();
  Elem::InitShapes();
  Exception::SetWarningHandler([](Exception&) {});
  auto settings = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  settings->SetName("unv");
  auto directory = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
  directory->SetName("directory");
  directory->SetValue(std::string(argv[2]));
  settings->AddChild(directory);
  std::ofstream null("/dev/null");
  std::streambuf* console = std::cout.rdbuf();
  double bestRead = 1e300, bestWrite = 1e300;
  UInt nodes = 0, elems = 0;
  try {
    for (int r = 0; r < repeats; ++r) {
      std::cout.rdbuf(null.rdbuf());
      const Clock::time_point t0 = Clock::now();
      SimInputCDB reader(argv[1], nullptr, nullptr);
      reader.InitModule();
      GridVRT grid(reader.GetDim() == 2 ? 2 : 3, nullptr, nullptr, "default");
      reader.ReadMesh(&grid);
      const Clock::time_point t1 = Clock::now();
      grid.FinishInit();
      const Clock::time_point t2 = Clock::now();
      {
        SimOutputUnv writer("bench", settings, nullptr, false);
        writer.Init(&grid, true);
      }
      const Clock::time_point t3 = Clock::now();
      std::cout.rdbuf(console);
      bestRead = std::min(bestRead, std::chrono::duration<double>(t1 - t0).count());
      bestWrite = std::min(bestWrite, std::chrono::duration<double>(t3 - t2).count());
      nodes = grid.GetNumNodes();
      elems = grid.GetNumElems();
    }
  } catch (const Exception& e) {
    std::cout.rdbuf(console);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("read_s: %.6f\nunv_write_s: %.6f\nnodes: %u\nelems: %u\n", bestRead, bestWrite,
              nodes, elems);
  return 0;
}
