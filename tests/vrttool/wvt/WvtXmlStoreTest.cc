// The documents an HDF5 result file stores (parameter and material files)
// read as parameter trees, the reader report, and user data written into
// an HDF5 output file.

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "WvtTestSupport.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "vrttool/HelperFuncs.hh"

namespace Tessaron::Test {
namespace {

// The node is created in INSERT mode and holds nothing but its name; a caller adds the settings it
// needs, as the write test does with externalFiles.
std::shared_ptr<ParamNode> Settings(const char* name) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName(name);
  return node;
}

// The startup tables are filled before the reader is built, and InitModule runs before it is
// returned, so callers can read from it at once.
std::shared_ptr<SimInput> OpenReader(const std::string& file) {
  InitStartupTables();
  auto reader = std::make_shared<SimInputHDF5>(file, Settings("hdf5"), nullptr);
  reader->InitModule();
  return reader;
}

// A root without an "origin" entry counts as "user data", so only documents that carry the entry
// can be told apart by it.
std::string Origin(const std::shared_ptr<ParamNode>& root) {
  return root->Has("origin") ? root->Get("origin")->As<std::string>() : "user data";
}

TEST(StoredXml, ParameterFileFromTheDatabaseFirstEveryOtherFromTheUserData) {
  const auto withDatabase = OpenReader(WvtFixture("p_database.vrt"));
  const auto withoutDatabase = OpenReader(WvtFixture("p.vrt"));
  EXPECT_EQ(Origin(ReadXmlFromDatabase(withDatabase, "ParameterFile")), "database");
  EXPECT_EQ(Origin(ReadXmlFromDatabase(withoutDatabase, "ParameterFile")), "user data");
  // The database holds only the parameter file.
  const std::shared_ptr<ParamNode> materials = ReadXmlFromDatabase(withDatabase, "MaterialFile");
  // This lookup falls back to the user data: it picks the material whose name is "water", then
  // follows the path flow/density down to 1000.0.
  EXPECT_EQ(materials->GetByVal("material", "name", "water")
                ->Get("flow/density")
                ->As<double>(),
            1000.0);
  // The database was closed again: the file still reads its user data.
  EXPECT_EQ(ReadXmlFromDatabase(withDatabase, "MaterialFile")->GetName(), "materials");
  // A name found in neither place ends in an error that speaks of the database group, even for the
  // file whose parameter file came from user data.
  EXPECT_EQ(ErrorOf([&] { ReadXmlFromDatabase(withoutDatabase, "Nothing"); }),
            "XML file Nothing not found in HDF5 database group.");
}

TEST(StoredXml, OnlyHdf5ReadersAndWritersHoldDocuments) {
  auto options = std::make_shared<ParamNode>(ParamNode::INSERT);
  options->SetName("vrttoolConfig");
  options->Get("fileFormats/input", ParamNode::INSERT);
  options->Get("fileFormats/output", ParamNode::INSERT);
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  const std::shared_ptr<SimInput> refElem = GetInputReader("HEXA8.refelem", options, info);
  EXPECT_EQ(ErrorOf([&] { ReadXmlFromDatabase(refElem, "ParameterFile"); }),
            "XML file ParameterFile can only be read from an HDF5 file, not from 'HEXA8.refelem'");
  // Both calls below share this string, and each comparison covers the whole text, so
  // PrintReaderInfo has to replace the old message and not append to it.
  std::string message;
  EXPECT_FALSE(PrintReaderInfo("primary mode", refElem, message));
  EXPECT_EQ(message, "Reader for primary mode with input file 'HEXA8.refelem' CANNOT provide "
                     "results!");
  EXPECT_TRUE(PrintReaderInfo("secondary mode", OpenReader(WvtFixture("s.vrt")), message));
  EXPECT_EQ(message, "Reader for secondary mode with input file '" + WvtFixture("s.vrt") +
                         "' can provide results.");

  TempDir temp;
  const std::shared_ptr<SimOutput> gmsh = GetOutputWriter(temp.File("out.msh"), options, info);
  EXPECT_EQ(ErrorOf([&] { WriteUserData(gmsh, "vrttoolConfig", "<a/>"); }),
            "User data 'vrttoolConfig' can only be stored in an HDF5 output file");
}

TEST(StoredXml, UserDataReadsBackFromTheWrittenFile) {
  TempDir temp;
  const auto reader = OpenReader(WvtFixture("p.vrt"));
  // The writer's Init takes this grid, so the mesh is read and FinishInit called first.
  GridVRT grid(3, nullptr, nullptr, "default");
  reader->ReadMesh(&grid);
  grid.FinishInit();
  auto settings = Settings("hdf5");
  settings->Get("externalFiles", ParamNode::INSERT)->SetValue(std::string("false"));
  auto writer = std::make_shared<SimOutputHDF5>(temp.File("out"), settings, nullptr, false);
  writer->Init(&grid, true);
  const std::string text = "<vrttoolConfig>\n  <wvt integOrder=\"2\"/>\n</vrttoolConfig>\n";
  WriteUserData(writer, "vrttoolConfig", text);
  writer->Finalize();
  // The path is fetched while the writer still exists, since reset leaves the pointer null.
  // Finalize and reset both come before the file is opened again for reading.
  const std::string written = writer->GetFilePath();
  writer.reset();

  // Built directly because OpenReader returns the base type SimInput, while GetUserData is called
  // here on SimInputHDF5. The startup tables were already filled by the OpenReader call above.
  auto back = std::make_shared<SimInputHDF5>(written, Settings("hdf5"), nullptr);
  back->InitModule();
  std::string content;
  back->GetUserData("vrttoolConfig", content);
  EXPECT_EQ(content, text);
  // The raw text must match exactly, line breaks included; the parsed tree then gives the
  // attribute integOrder="2" as the number 2, reached by the same path syntax as a child element.
  EXPECT_EQ(ReadXmlFromDatabase(back, "vrttoolConfig")->Get("wvt/integOrder")->As<UInt>(), 2u);
}

} // namespace
} // namespace Tessaron::Test
