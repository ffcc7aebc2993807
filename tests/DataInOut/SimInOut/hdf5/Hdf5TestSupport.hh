#ifndef TESSARON_TESTS_DATAINOUT_SIMINOUT_HDF5_HDF5TESTSUPPORT_HH
#define TESSARON_TESTS_DATAINOUT_SIMINOUT_HDF5_HDF5TESTSUPPORT_HH

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "support/TestSupport.hh"

#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {

//! Folder of the fixture scripts (make_fixtures.py, check_layout.py, ...).
inline std::string Hdf5ScriptDir() {
  return std::filesystem::path(__FILE__).parent_path().string();
}

//! Runs a python script of the fixture folder; returns its output, fails
//! the test on a non-zero exit status.
inline std::string RunScript(const std::string& args, int expectedStatus = 0) {
  std::string out;
  const int rc = RunCommand(Python() + " " + Hdf5ScriptDir() + "/" + args + " 2>&1", &out);
  EXPECT_EQ(rc, expectedStatus) << args << "\n" << out;
  return out;
}

//! A settings node of the reader, with optional children.
inline std::shared_ptr<ParamNode> ReaderSettings() {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName("hdf5");
  return node;
}

inline void SetChild(const std::shared_ptr<ParamNode>& node, const std::string& name,
                     const std::string& value) {
  node->Get(name, ParamNode::INSERT)->SetValue(value);
}

//! An opened reader with the grid it filled (finished, as callers do).
struct OpenedFile {
  std::shared_ptr<SimInputHDF5> reader;
  std::unique_ptr<GridVRT> grid;
};

inline OpenedFile OpenFile(const std::string& path,
                           std::shared_ptr<ParamNode> settings = nullptr) {
  InitStartupTables();
  OpenedFile f;
  f.reader = std::make_shared<SimInputHDF5>(path, settings ? settings : ReaderSettings(), nullptr);
  f.reader->InitModule();
  f.grid = std::make_unique<GridVRT>(f.reader->GetDim(), nullptr, nullptr, "default");
  f.reader->ReadMesh(f.grid.get());
  f.grid->FinishInit();
  return f;
}

} // namespace Tessaron::Test

#endif
