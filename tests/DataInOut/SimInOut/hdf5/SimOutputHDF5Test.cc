// The writer's files against the independent layout checker
// (check_layout.py), h5py reads of the values it was given, the reader of
// this system, and h5diff.

#include <complex>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Results/Result.hh"
#include "Hdf5TestSupport.hh"

namespace Tessaron {
namespace {

using json = nlohmann::json;
using Complex = std::complex<double>;
using Tessaron::Test::ErrorOf;
namespace fs = std::filesystem;

//! 3 x 3 nodes; QUAD4 1, 2 in "plate"; TRIA3 3, 4 in "tri"; LINE2 5, 6 in
//! the surface region "edge"; named nodes "corner" = {9, 1}; named elements
//! "tris" = {3, 4}.
std::unique_ptr<GridVRT> MakeGrid() {
  // The region, node and element numbers fixed here are repeated as literal rows in the layout
  // test, so a change to this mesh has to be carried over there. Node 7 belongs to no element, and
  // nodes 4 and 5 are shared by "plate" and "tri".
  Tessaron::Test::InitStartupTables();
  auto grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
  const RegionIdType plate = grid->RegisterRegion("plate", false);
  const RegionIdType tri = grid->RegisterRegion("tri", false);
  const RegionIdType edge = grid->RegisterRegion("edge", false);
  grid->AddNodes(9);
  // Nodes run along x first. For i = 5, i % 3 is 2 and the integer division i / 3 is 1, so node 6
  // lies at (1, 0.375). The spacings are binary fractions, so the coordinates compare exactly
  // after a round trip through the file.
  for (UInt i = 0; i < 9; ++i) {
    Vector<double> c(3, 0.0);
    c[0] = 0.5 * (i % 3);
    c[1] = 0.25 * (i / 3) + 0.125;
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(6);
  // Elements 1 and 2 share the side of nodes 2 and 5. The node order goes round the element, not
  // row by row, and comes back unchanged in the expected connectivity.
  grid->SetElemData(1, ET_QUAD4, plate, StdVector<UInt>{1, 2, 5, 4});
  grid->SetElemData(2, ET_QUAD4, plate, StdVector<UInt>{2, 3, 6, 5});
  grid->SetElemData(3, ET_TRIA3, tri, StdVector<UInt>{4, 5, 8});
  grid->SetElemData(4, ET_TRIA3, tri, StdVector<UInt>{5, 9, 8});
  grid->SetElemData(5, ET_LINE2, edge, StdVector<UInt>{1, 2});
  grid->SetElemData(6, ET_LINE2, edge, StdVector<UInt>{2, 3});
  // Descending on purpose of the checks: the group "corner" is expected in the file as [9,1], so a
  // writer that sorted named nodes would be noticed.
  grid->AddNamedNodes("corner", StdVector<UInt>{9, 1});
  grid->AddNamedElems("tris", StdVector<UInt>{3, 4});
  grid->FinishInit();
  return grid;
}

std::shared_ptr<ResultInfo> Info(const std::string& name, UInt dofs, EntityUnknownType on,
                                 ResultInfo::EntryType entry) {
  // Builds a fresh descriptor on each call. Two results that are to share one, as the two
  // mechStress containers do, have to be given the same pointer afterwards.
  auto info = std::make_shared<ResultInfo>();
  info->resultName = name;
  for (UInt j = 0; j < dofs; ++j)
    info->dofNames.Push_back(dofs <= 3 ? std::string(1, "xyz"[j]) : "d" + std::to_string(j));
  // mechStress is the one name that changes the unit; any other name, mechEnergy included, gets
  // "m".
  info->unit = name == "mechStress" ? "N/m^2" : "m";
  info->definedOn = on;
  info->entryType = entry;
  return info;
}

//! A distinct, exactly representable value per result, step, entity and DOF.
double Value(UInt salt, UInt step, UInt entity, UInt dof) {
  // The entity is the position in the list counted from 0, not the node or element number.
  // Value(2, 3, 1, 2) is 2000 + 300 + 1 + 0.5 - 0.5 = 2301. Multiples of a quarter are exact in
  // binary, which lets the tests compare doubles with ASSERT_EQ instead of a tolerance.
  return salt * 1000.0 + step * 100.0 + entity + dof * 0.25 - 0.5;
}

// What a test needs to examine a finished sample: the path the writer reported, and the
// expectations gathered while the values were filled in.
struct Written {
  std::string file;
  // An array of objects in two forms: "file", "path" and "rows" for a dataset, or "file", "attr"
  // and "value" for an attribute, where "attr" is the pair of object path and attribute name.
  json checks = json::array(); //!< for check_written_values.py
};

// One result of the sample with its destination. The history flag selects between the mesh and the
// history part of the file, and the salt keeps the values of different results apart.
struct Entry {
  std::shared_ptr<BaseResult> result;
  bool history;
  UInt salt;
};

// Creates a container already sized for its list and descriptor. Nodal displacements on "plate"
// give 6 nodes x 2 DOFs = 12 values. Both arguments are dereferenced, so neither may be null.
template <class T>
std::shared_ptr<Result<T>> NewResult(const std::shared_ptr<ResultInfo>& info,
                                     const std::shared_ptr<EntityList>& list) {
  auto r = std::make_shared<Result<T>>();
  r->resultInfo = info;
  r->entityList = list;
  r->data.Resize(list->GetSize() * info->dofNames.GetSize());
  return r;
}

//! Fills the values of step `step` and records the rows the file must hold.
void Fill(const Entry& e, UInt ms, UInt step, UInt stepIndex, const std::string& file,
          const std::string& stepRoot, const std::string& stepFile, json& checks, json& history) {
  // Writes into the result container and builds the matching JSON in the same loop, so expectation
  // and data cannot drift apart. A mesh result yields a finished check for this step at once; a
  // history result adds a row to `history`, which the caller turns into checks after the last
  // step.
  const UInt d = e.result->resultInfo->dofNames.GetSize();
  const UInt m = e.result->entityList->GetSize();
  // The entry type of the container decides, not the descriptor. Anything other than DOUBLE is
  // handled as complex, and the reference casts below throw if the container is of another type.
  const bool complex = e.result->GetEntryType() != DOUBLE;
  json re = json::array(), im = json::array();
  for (UInt i = 0; i < m; ++i) {
    // The imaginary rows are built for real results too, but they enter the checks just for
    // complex ones.
    json rowRe = json::array(), rowIm = json::array();
    for (UInt j = 0; j < d; ++j) {
      const double v = Value(e.salt, step, i, j);
      rowRe.push_back(v);
      // The imaginary part follows from the real one, so no second salt is needed. Dividing by 4
      // is exact as well: 7099.5 gives -1774.875. The reading test repeats this formula.
      rowIm.push_back(-v / 4);
      if (complex)
        dynamic_cast<Result<Complex>&>(*e.result).data[i * d + j] = Complex(v, -v / 4);
      else
        dynamic_cast<Result<double>&>(*e.result).data[i * d + j] = v;
    }
    re.push_back(rowRe);
    im.push_back(rowIm);
  }
  const std::string& name = e.result->resultInfo->resultName;
  const std::string list = e.result->entityList->GetName();
  if (!e.history) {
    // The last group of a mesh path is one of two names. Any descriptor that is not nodal ends up
    // under "Elements", which suits the sample, whose mesh results are nodal or element results.
    const bool nodes = e.result->resultInfo->definedOn == ResultInfo::NODE;
    const std::string path =
        stepRoot + "/" + name + "/" + list + "/" + (nodes ? "Nodes" : "Elements");
    // With external step files the caller passes an empty root and the name of the step file, so
    // the path starts at the result itself, as in "/mechStress/tri/Elements/Real". Otherwise the
    // values are looked for in the main file below the step group.
    const std::string where = stepFile.empty() ? file : stepFile;
    checks.push_back({{"file", where}, {"path", path + "/Real"}, {"rows", re}});
    if (complex)
      checks.push_back({{"file", where}, {"path", path + "/Imag"}, {"rows", im}});
    return;
  }
  // History: one row per step per entity.
  const std::string group = HDF5EntityGroupEnum.ToString(e.result->resultInfo->definedOn);
  // Counts along with the iterator, because the path needs the entity's own identifier while `re`
  // is indexed by position.
  UInt i = 0;
  for (EntityIterator it = e.result->entityList->GetIterator(); !it.IsEnd(); ++it, ++i) {
    // Each entity has a dataset of its own. For the group "corner" the first path ends in
    // "/mechDisplacement/Nodes/9/Real" and the second in "/mechDisplacement/Nodes/1/Real". Just
    // the real part is recorded, as the history results of the sample are real.
    const std::string path = "/Results/History/MultiStep_" + std::to_string(ms) + "/" + name +
                             "/" + group + "/" + it.GetIdString() + "/Real";
    // Indexing the JSON object with a new path inserts a null, which is replaced by an empty array
    // in the first step. Later steps find the rows already collected.
    json& rows = history[path];
    if (rows.is_null())
      rows = json::array();
    // Rows are appended in call order, so Fill has to run once per step and in ascending order for
    // row s - 1 to belong to step s.
    rows.push_back(re[i]);
  }
  (void)stepIndex;
}

// Variations of the sample. A default-constructed object leaves extension and compression level
// unset, so that the writer's own defaults are exercised.
struct Options {
  bool external = false;
  std::string extension;
  std::string directory;
  // A negative level means that the setting is not made at all; it is not passed on to the writer.
  int level = -1;
};

//! Writes the sample: sequence step 1 static (steps 1..3) with nodal and
//! element mesh results and three history results, sequence step 2
//! harmonic (steps 1, 2) with a complex nodal result.
Written WriteSample(const fs::path& dir, const Options& opt, const std::string& base = "sample",
                    std::shared_ptr<ParamNode> info = nullptr) {
  // Drives the writer through a whole run: Init, then for each sequence step the registration, the
  // begin, the steps with their results, and the finish, with Finalize at the end. The checks are
  // gathered on the way and belong to the values that were handed over.
  auto grid = MakeGrid();
  auto settings = Tessaron::Test::ReaderSettings();
  settings->SetName("hdf5");
  // Without a directory of its own the sample goes into "out" below dir, which keeps the writer's
  // output apart from files such as checks.json that the tests put into dir.
  const std::string outDir = opt.directory.empty() ? (dir / "out").string() : opt.directory;
  Tessaron::Test::SetChild(settings, "directory", outDir);
  Tessaron::Test::SetChild(settings, "externalFiles", opt.external ? "true" : "false");
  // The extension is set just when one is given; the layout test relies on the default and expects
  // "sample.vrt".
  if (!opt.extension.empty())
    Tessaron::Test::SetChild(settings, "extension", opt.extension);
  if (opt.level >= 0)
    settings->Get("compressionLevel", ParamNode::INSERT)->SetValue(opt.level);
  Written w;
  // Maps the dataset path of a history entity to its rows over the steps, hence outside the loops.
  json history = json::object();
  {
    // The inner block destroys the writer before the function returns, so whoever opens the file
    // next does not meet one still held open for writing.
    SimOutputHDF5 writer(base, settings, info, false);
    w.file = writer.GetFilePath();
    writer.Init(grid.get(), false);

    // Sequence step 1.
    std::vector<Entry> ms1 = {
        {NewResult<double>(Info("mechDisplacement", 2, ResultInfo::NODE, ResultInfo::VECTOR),
                           grid->GetEntityList(EntityList::NODE_LIST, "plate")), false, 1},
        {NewResult<double>(Info("mechStress", 3, ResultInfo::ELEMENT, ResultInfo::TENSOR),
                           grid->GetEntityList(EntityList::ELEM_LIST, "plate")), false, 2},
        {NewResult<double>(Info("mechStress", 3, ResultInfo::ELEMENT, ResultInfo::TENSOR),
                           grid->GetEntityList(EntityList::ELEM_LIST, "tri")), false, 3},
        {NewResult<double>(Info("mechDisplacement", 2, ResultInfo::NODE, ResultInfo::VECTOR),
                           grid->GetEntityList(EntityList::NODE_LIST, "corner")), true, 4},
        {NewResult<double>(Info("mechEnergy", 1, ResultInfo::REGION, ResultInfo::SCALAR),
                           grid->GetEntityList(EntityList::REGION_LIST, "plate")), true, 5},
        {NewResult<double>(Info("wide", 130, ResultInfo::NODE, ResultInfo::VECTOR),
                           grid->GetEntityList(EntityList::NODE_LIST, "corner")), true, 6}};
    // Both mechStress containers share one descriptor.
    ms1[2].result->resultInfo = ms1[1].result->resultInfo;
    // Registration comes before the sequence step begins: the history groups are made at the
    // begin, and a result that was not registered is refused when it is added.
    for (const Entry& e : ms1)
      writer.RegisterResult(e.result, 1, 1, 3, e.history);
    writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 3);
    // Steps count from 1, and the step value is 0.001 times the number. The layout test looks up
    // 0.002 as the StepValue of step 2.
    for (UInt s = 1; s <= 3; ++s) {
      writer.BeginStep(s, 0.001 * s);
      const std::string root = opt.external ? "" : "/Results/Mesh/MultiStep_1/Step_" + std::to_string(s);
      // The name is the base, "_ms1_step", the step number and ".vrt", as in
      // "sample_ms1_step2.vrt", in the folder of the main file. The ending does not follow the
      // extension setting, which applies to the main file.
      const std::string stepFile =
          opt.external ? (fs::path(w.file).parent_path() / (base + "_ms1_step" + std::to_string(s) + ".vrt")).string()
                       : "";
      for (const Entry& e : ms1) {
        // The same containers are refilled in each step, so Fill has to come right before
        // AddResult. With the two swapped, the file would hold the values of the step before, and
        // zeros or leftovers in the first.
        Fill(e, 1, s, s - 1, w.file, root, stepFile, w.checks, history);
        writer.AddResult(e.result);
      }
      writer.FinishStep();
    }
    writer.FinishMultiSequenceStep();

    // Sequence step 2: complex values.
    if (!opt.external) {
      // With external files this part is left out, so such a sample has sequence step 1 alone. The
      // nodes of "tri" are 4, 5, 8 and 9, hence four complex values per step.
      Entry p{NewResult<Complex>(Info("acouPressure", 1, ResultInfo::NODE, ResultInfo::SCALAR),
                                 grid->GetEntityList(EntityList::NODE_LIST, "tri")),
              false, 7};
      // Registered after sequence step 1 was finished, so that the result belongs to sequence step
      // 2 and not to the one before.
      writer.RegisterResult(p.result, 1, 1, 2, false);
      writer.BeginMultiSequenceStep(2, BasePDEEnums::HARMONIC, 2);
      for (UInt s = 1; s <= 2; ++s) {
        writer.BeginStep(s, 100.0 * s);
        Fill(p, 2, s, s - 1, w.file, "/Results/Mesh/MultiStep_2/Step_" + std::to_string(s), "",
             w.checks, history);
        writer.AddResult(p.result);
        writer.FinishStep();
      }
      writer.FinishMultiSequenceStep();
    }
    // Needed before the writer goes out of scope: a file that was not finalised is not left under
    // its name.
    writer.Finalize();
  }
  // Now each path holds its complete list, for instance three rows of two values for node 9 of
  // mechDisplacement. History is looked for in the main file in both modes, also when the mesh
  // results are in step files.
  for (const auto& [path, rows] : history.items())
    w.checks.push_back({{"file", w.file}, {"path", path}, {"rows", rows}});
  return w;
}

void CheckValues(const Tessaron::Test::TempDir& dir, const json& checks) {
  // Hands the expectations to the h5py script through a file in the test's own folder. The name is
  // fixed, so a second call in the same folder reuses it.
  const std::string path = dir.File("checks.json");
  Tessaron::Test::WriteFile(path, checks.dump());
  Tessaron::Test::RunScript("check_written_values.py '" + path + "'");
}

// Compares the sample with literals instead of with what the reader of this system returns, so an
// error made alike in writer and reader still shows.
TEST(SimOutputHDF5Test, WrittenFileHasTheLayoutAndTheValues) {
  Tessaron::Test::TempDir dir;
  const Written w = WriteSample(dir.Path(), {});
  EXPECT_EQ(w.file, (dir.Path() / "out" / "sample.vrt").string());
  Tessaron::Test::RunScript("check_layout.py '" + w.file + "'");
  CheckValues(dir, w.checks);

  // Mesh entries checked by name.
  json checks = json::array();
  // Both helpers collect into the local `checks`, and nothing is compared until CheckValues runs
  // at the end of the test.
  auto attr = [&](const std::string& obj, const std::string& name, const json& value) {
    checks.push_back({{"file", w.file}, {"attr", {obj, name}}, {"value", value}});
  };
  auto rows = [&](const std::string& path, const json& value) {
    checks.push_back({{"file", w.file}, {"path", path}, {"rows", value}});
  };
  attr("/Mesh", "Dimension", 2);
  attr("/Mesh/Elements", "NumElems", 6);
  attr("/Mesh/Elements", "Num_QUAD4", 2);
  attr("/Mesh/Elements", "Num_TRIA3", 2);
  attr("/Mesh/Elements", "Num_LINE2", 2);
  // Element types that do not occur in the mesh still have their count, with the value 0.
  attr("/Mesh/Elements", "Num_UNDEF", 0);
  attr("/Mesh/Elements", "Num_POLYHEDRON", 0);
  // The counts by dimension add up the types: two LINE2 give 2 in one dimension, two QUAD4 and two
  // TRIA3 give 4 in two.
  attr("/Mesh/Elements", "Num1DElems", 2);
  attr("/Mesh/Elements", "Num2DElems", 4);
  attr("/Mesh/Elements", "Num3DElems", 0);
  attr("/Mesh/Elements", "QuadraticElems", 0);
  // A region's dimension comes from its elements and not from the grid: "edge" consists of lines
  // in a 2D grid and has dimension 1.
  attr("/Mesh/Regions/edge", "Dimension", 1);
  attr("/Mesh/Regions/plate", "Dimension", 2);
  // "corner" holds nodes without elements and has dimension 0; "tris" takes the 2 of its
  // triangles.
  attr("/Mesh/Groups/corner", "Dimension", 0);
  attr("/Mesh/Groups/tris", "Dimension", 2);
  attr("/Results/Mesh", "ExternalFiles", 0);
  attr("/Results/Mesh/MultiStep_1", "AnalysisType", "static");
  attr("/Results/Mesh/MultiStep_1", "LastStepNum", 3);
  attr("/Results/Mesh/MultiStep_2", "AnalysisType", "harmonic");
  attr("/Results/Mesh/MultiStep_1/Step_2", "StepValue", 0.002);
  // The table is as wide as the largest element, here four nodes, and shorter ones are filled up
  // with 0. Node numbers start at 1, so 0 cannot be mistaken for a node: the triangle 4, 5, 8
  // becomes [4,5,8,0].
  rows("/Mesh/Elements/Connectivity",
       json::parse("[[1,2,5,4],[2,3,6,5],[4,5,8,0],[5,9,8,0],[1,2,0,0],[2,3,0,0]]"));
  // One code per element in element order, so 6 belongs to the QUAD4, 4 to the TRIA3 and 2 to the
  // LINE2 elements.
  rows("/Mesh/Elements/Types", json::parse("[6,6,4,4,2,2]"));
  // The union of the element nodes, each once and ascending: {4, 5, 8} and {5, 9, 8} give 4, 5, 8,
  // 9.
  rows("/Mesh/Regions/tri/Nodes", json::parse("[4,5,8,9]"));
  rows("/Mesh/Regions/tri/Elements", json::parse("[3,4]"));
  rows("/Mesh/Groups/corner/Nodes", json::parse("[9,1]"));
  // The group was given as elements 3 and 4; its nodes are derived from them. They equal those of
  // region "tri" because both consist of the same two triangles.
  rows("/Mesh/Groups/tris/Nodes", json::parse("[4,5,8,9]"));
  // Three columns are stored although the grid is two-dimensional; the third is 0.
  rows("/Mesh/Nodes/Coordinates/", json::parse("[[0,0.125,0],[0.5,0.125,0],[1,0.125,0],"
                                               "[0,0.375,0],[0.5,0.375,0],[1,0.375,0],"
                                               "[0,0.625,0],[0.5,0.625,0],[1,0.625,0]]"));
  // mechStress is registered on two regions and added twice per step, yet each step number is
  // listed once.
  rows("/Results/Mesh/MultiStep_1/ResultDescription/mechStress/StepNumbers", json::parse("[1,2,3]"));
  // The descriptor's enumerations are stored as numbers. mechStress was made with ELEMENT and
  // TENSOR, which gives 4 here and 6 below; mechEnergy, on a region, gives 7.
  rows("/Results/Mesh/MultiStep_1/ResultDescription/mechStress/DefinedOn", json::parse("[4]"));
  rows("/Results/Mesh/MultiStep_1/ResultDescription/mechStress/EntryType", json::parse("[6]"));
  rows("/Results/History/MultiStep_1/ResultDescription/mechEnergy/DefinedOn", json::parse("[7]"));
  rows("/FileInfo/Content", json::parse("[1,2,3]"));
  CheckValues(dir, checks);
}

// The round trip through this system's own reader: first the mesh against a freshly built one,
// then the list of sequence steps, then each value against the formula that produced it.
TEST(SimOutputHDF5Test, ReadingTheWrittenFileGivesTheWrittenValues) {
  Tessaron::Test::TempDir dir;
  const Written w = WriteSample(dir.Path(), {});
  Tessaron::Test::OpenedFile f = Tessaron::Test::OpenFile(w.file);
  auto original = MakeGrid();
  // These two stop the test on a mismatch, because the loop below fetches elements 1 to 6 by
  // number.
  ASSERT_EQ(f.grid->GetNumNodes(), original->GetNumNodes());
  ASSERT_EQ(f.grid->GetNumElems(), original->GetNumElems());
  for (UInt e = 1; e <= 6; ++e) {
    EXPECT_EQ(f.grid->GetElem(e)->type, original->GetElem(e)->type);
    // Region identifiers are handed out by each grid for itself and may differ after reading, so
    // the names are compared.
    EXPECT_EQ(f.grid->GetRegionName(f.grid->GetElem(e)->regionId),
              original->GetRegionName(original->GetElem(e)->regionId));
  }
  std::map<UInt, SimInput::AnalysisType> analysis;
  std::map<UInt, UInt> last;
  f.reader->GetNumMultiSequenceSteps(analysis, last, false);
  EXPECT_EQ(analysis, (std::map<UInt, SimInput::AnalysisType>{{1, BasePDEEnums::STATIC},
                                                               {2, BasePDEEnums::HARMONIC}}));
  // The last step number per sequence step: three static steps, two harmonic ones.
  EXPECT_EQ(last, (std::map<UInt, UInt>{{1, 3}, {2, 2}}));

  // Every value of every result and step reads back as written.
  for (bool history : {false, true}) {
    // Asked anew for each kind, since mesh and history results need not cover the same sequence
    // steps.
    f.reader->GetNumMultiSequenceSteps(analysis, last, history);
    for (const auto& [ms, type] : analysis) {
      StdVector<std::shared_ptr<ResultInfo>> infos;
      f.reader->GetResultTypes(ms, infos, history);
      for (const auto& info : infos) {
        std::map<UInt, double> steps;
        f.reader->GetStepValues(ms, info, steps, history);
        StdVector<std::shared_ptr<EntityList>> lists;
        f.reader->GetResultEntities(ms, info, lists, history);
        // Repeats the salts given in WriteSample, which the file does not contain.
        // mechDisplacement exists as a mesh and as a history result, so its name alone does not
        // decide. A result added to the sample needs an entry here, or it is compared with salt 7.
        const UInt salt = info->resultName == "mechDisplacement" ? (history ? 4 : 1)
                          : info->resultName == "mechStress"     ? 2
                          : info->resultName == "mechEnergy"     ? 5
                          : info->resultName == "wide"           ? 6
                                                                 : 7;
        for (UInt l = 0; l < lists.GetSize(); ++l)
          for (const auto& [step, value] : steps) {
            SCOPED_TRACE(info->resultName + " on " + lists[l]->GetName() + " step " +
                         std::to_string(step));
            const UInt d = info->dofNames.GetSize();
            // mechStress lies on two regions with salts of their own. This counts on "plate"
            // coming first with 2 and "tri" second with 3.
            const UInt s = salt == 2 && l == 1 ? 3 : salt;
            // The analysis type selects the container: static results were written as real values,
            // harmonic ones as complex.
            if (type == BasePDEEnums::STATIC) {
              auto r = std::make_shared<Result<double>>();
              r->resultInfo = info;
              r->entityList = lists[l];
              f.reader->GetResult(ms, step, r, history);
              // Guards the indexing below. For "wide" on "corner" the size is 2 x 130 = 260.
              ASSERT_EQ(r->data.GetSize(), lists[l]->GetSize() * d);
              // Compared by position, so the lists also have to come back in the order written. In
              // step 2 the second entity of "corner", node 1, has as its y history value 4000 +
              // 200 + 1 + 0.25 - 0.5 = 4200.75.
              for (UInt i = 0; i < lists[l]->GetSize(); ++i)
                for (UInt j = 0; j < d; ++j)
                  ASSERT_EQ(r->data[i * d + j], Value(s, step, i, j));
            } else {
              auto r = std::make_shared<Result<Complex>>();
              r->resultInfo = info;
              r->entityList = lists[l];
              f.reader->GetResult(ms, step, r, history);
              // acouPressure has one DOF, so the entity index is the data index. A complex result
              // with more DOFs would need i * d + j as above.
              for (UInt i = 0; i < lists[l]->GetSize(); ++i)
                ASSERT_EQ(r->data[i], Complex(Value(s, step, i, 0), -Value(s, step, i, 0) / 4));
            }
          }
      }
    }
  }
}

// Both runs use the same base name, so they need folders of their own or the second would meet the
// first file. /FileInfo is excluded because it holds the date of writing.
TEST(SimOutputHDF5Test, TwoWritesDifferOnlyInTheFileInformation) {
  Tessaron::Test::TempDir dir;
  Options a, b;
  a.directory = dir.File("a");
  b.directory = dir.File("b");
  const Written wa = WriteSample(dir.Path(), a);
  const Written wb = WriteSample(dir.Path(), b);
  std::string out;
  // h5diff exits with 0 when it finds no difference. Its output, error text included, is kept to
  // explain a failure.
  EXPECT_EQ(Tessaron::Test::RunCommand("h5diff --exclude-path /FileInfo '" + wa.file + "' '" +
                                           wb.file + "' 2>&1",
                                       &out),
            0)
      << out;
}

TEST(SimOutputHDF5Test, ExternalStepFilesWithAnotherExtension) {
  Tessaron::Test::TempDir dir;
  Options opt;
  opt.external = true;
  opt.extension = "h5";
  // None of the nested folders exists yet, so the writer has to create the whole chain.
  opt.directory = dir.File("deep/er/results");
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  info->SetName("info");
  const Written w = WriteSample(dir.Path(), opt, "B", info);
  const fs::path folder = dir.Path() / "deep/er/results";
  EXPECT_EQ(w.file, (folder / "B.h5").string());
  // The main file takes the ending "h5" from the setting while the step files keep ".vrt".
  for (UInt s = 1; s <= 3; ++s)
    EXPECT_TRUE(fs::exists(folder / ("B_ms1_step" + std::to_string(s) + ".vrt"))) << s;
  Tessaron::Test::RunScript("check_layout.py '" + w.file + "'");
  CheckValues(dir, w.checks);

  json checks = json::array();
  const std::string step3 = (folder / "B_ms1_step3.vrt").string();
  checks.push_back({{"file", w.file}, {"attr", {"/Results/Mesh", "ExternalFiles"}}, {"value", 1}});
  // The link is the bare file name without a folder, so the main file and its step files can be
  // moved together.
  checks.push_back({{"file", w.file},
                    {"attr", {"/Results/Mesh/MultiStep_1/Step_3", "ExtHDF5FileName"}},
                    {"value", "B_ms1_step3.vrt"}});
  checks.push_back({{"file", step3}, {"attr", {"/", "MasterHDF5FileName"}}, {"value", "B.vrt"}});
  // The link in the other direction: the root of a step file names the group of the main file
  // whose values it holds.
  checks.push_back({{"file", step3},
                    {"attr", {"/", "MasterGroup"}},
                    {"value", "/Results/Mesh/MultiStep_1/Step_3"}});
  CheckValues(dir, checks);
  // The step group of the main file holds no results.
  std::string listing;
  // h5ls prints one line per member, so an empty group gives no output. Error text is captured
  // too, which means a missing group does not pass as an empty one.
  Tessaron::Test::RunCommand("h5ls '" + w.file + "/Results/Mesh/MultiStep_1/Step_3' 2>&1",
                             &listing);
  EXPECT_TRUE(listing.empty()) << listing;
  // The run information names the last step file with its size.
  auto ext = info->Get("analysis/output/externalFile", ParamNode::PASS);
  // The nodes below are reached through this pointer, so the test stops here if the entry was not
  // made.
  ASSERT_TRUE(ext);
  // A single entry is looked up after three steps, and it has to describe step 3. Its size must be
  // that of the finished file, not of one still growing.
  EXPECT_EQ(ext->Get("name")->As<std::string>(), step3);
  EXPECT_EQ(ext->Get("size")->As<std::string>(), std::to_string(fs::file_size(step3)));

  // Read back through the step files; a missing one gives a clear message.
  {
    Tessaron::Test::OpenedFile f = Tessaron::Test::OpenFile(w.file);
    StdVector<std::shared_ptr<ResultInfo>> infos;
    f.reader->GetResultTypes(1, infos, false);
    // A bare container: the descriptor is picked from the reader's list and the entities from the
    // grid that was read, and GetResult supplies the values.
    auto r = std::make_shared<Result<double>>();
    for (const auto& i : infos)
      if (i->resultName == "mechDisplacement")
        r->resultInfo = i;
    r->entityList = f.grid->GetEntityList(EntityList::NODE_LIST, "plate");
    f.reader->GetResult(1, 2, r, false);
    // Looks at the second DOF, at index 2 * i + 1. For the first node in step 2 this is 1000 + 200
    // + 0 + 0.25 - 0.5 = 1199.75.
    for (UInt i = 0; i < r->entityList->GetSize(); ++i)
      EXPECT_EQ(r->data[2 * i + 1], Value(1, 2, i, 1));
    // The same reader that has just read this step has to notice the loss, so a step file may not
    // be served from an earlier read.
    fs::remove(folder / "B_ms1_step2.vrt");
    const std::string msg = ErrorOf([&] { f.reader->GetResult(1, 2, r, false); });
    // rfind with position 0 gives 0 exactly when the message starts with the text. What follows
    // it, such as the library's reason, is left open.
    EXPECT_EQ(msg.rfind("Could not open external file 'B_ms1_step2.vrt' for result "
                        "'mechDisplacement' in multisequence step 1, analysis step 2",
                        0),
              0u)
        << msg;
  }
}

TEST(SimOutputHDF5Test, CompressionOnlyFromSixtyFourKilobytes) {
  // 2731 nodes take 65544 bytes of coordinates; the layout checker asserts
  // the size rule for every numeric dataset at the level written.
  Tessaron::Test::InitStartupTables();
  // Level 0 has to leave the dataset uncompressed although it is large enough; 1 and 6 have to
  // compress it.
  for (int level : {0, 1, 6}) {
    SCOPED_TRACE(level);
    Tessaron::Test::TempDir dir;
    GridVRT grid(2, nullptr, nullptr, "default");
    const RegionIdType r = grid.RegisterRegion("line", false);
    // The smallest number of nodes that reaches the limit: 2731 x 3 x 8 bytes is 65544, just above
    // 65536, while 2730 nodes would give 65520.
    const UInt n = 2731;
    grid.AddNodes(n);
    for (UInt i = 0; i < n; ++i) {
      Vector<double> c(3, 0.0);
      c[0] = i;
      grid.SetNodeCoordinate(i + 1, c);
    }
    grid.AddElems(n - 1);
    // A chain in which element e joins nodes e and e + 1, so n nodes need n - 1 elements and the
    // last one ends at node n.
    for (UInt e = 1; e < n; ++e)
      grid.SetElemData(e, ET_LINE2, r, StdVector<UInt>{e, e + 1});
    grid.FinishInit();
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
    settings->Get("compressionLevel", ParamNode::INSERT)->SetValue(level);
    std::string file;
    {
      SimOutputHDF5 writer("big", settings, nullptr, false);
      // The second argument is true in the tests that write a mesh without results, and false
      // where results follow.
      writer.Init(&grid, true);
      writer.Finalize();
      file = writer.GetFilePath();
    }
    Tessaron::Test::RunScript("check_layout.py --level " + std::to_string(level) + " '" + file + "'");
    std::string out;
    // Reads the storage properties back through h5py, independently of the layout script. A
    // dataset stored without chunks prints None twice.
    Tessaron::Test::RunCommand(Tessaron::Test::Python() +
                                   " -c \"import h5py,sys; d=h5py.File(sys.argv[1])['/Mesh/Nodes/"
                                   "Coordinates']; print(d.chunks, d.compression)\" '" + file + "'",
                               &out);
    // The compressed dataset is one chunk of the full extent, 2731 rows by 3 columns.
    EXPECT_EQ(out, level == 0 ? "None None\n" : "(2731, 3) gzip\n");
  }
}

// A level outside the deflate levels is refused when the writer is made,
// before any file or folder exists, not when a dataset is first compressed.
TEST(SimOutputHDF5Test, CompressionLevelsOutsideZeroToNineAreRefused) {
  Tessaron::Test::InitStartupTables();
  // -1 and 10 are the nearest integers on either side of the range. Here -1 really is passed to
  // the writer, unlike in Options, where it means that nothing is set.
  for (int level : {-1, 10, 100}) {
    SCOPED_TRACE(level);
    Tessaron::Test::TempDir dir;
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "directory", (dir.Path() / "out").string());
    settings->Get("compressionLevel", ParamNode::INSERT)->SetValue(level);
    // The whole message is compared, including the base name, so that a user with several outputs
    // can tell which one is meant.
    EXPECT_EQ(ErrorOf([&] { SimOutputHDF5 writer("levels", settings, nullptr, false); }),
              "The setting compressionLevel " + std::to_string(level) +
                  " of the HDF5 writer of 'levels' is not within 0 to 9");
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));
  }
}

// The least time between flushes is a number of seconds, 0 or more, or
// infinity (flushed at the end of each step only); a negative or NaN one is
// refused when the writer is made, before any folder exists.
TEST(SimOutputHDF5Test, FlushSecondsBelowZeroOrNotANumberAreRefused) {
  Tessaron::Test::InitStartupTables();
  auto grid = MakeGrid();
  // `value` is the setting as text; `shown` doubles as the switch between the refused and the
  // accepted cases.
  struct Case {
    const char* value;
    const char* shown; // as the message shows it; nullptr: taken
  };
  // 0 is the boundary and is accepted. NaN needs a case of its own because it compares false with
  // any number, so a plain test for "below 0" would let it through.
  for (const Case& c : {Case{"-1", "-1"}, Case{"-0.5", "-0.5"}, Case{"nan", "nan"},
                        Case{"-inf", "-inf"}, Case{"0", nullptr}, Case{"2.5", nullptr},
                        Case{"inf", nullptr}}) {
    SCOPED_TRACE(c.value);
    Tessaron::Test::TempDir dir;
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "directory", (dir.Path() / "out").string());
    Tessaron::Test::SetChild(settings, "flushSeconds", c.value);
    if (c.shown) {
      EXPECT_EQ(ErrorOf([&] { SimOutputHDF5 writer("flush", settings, nullptr, false); }),
                std::string("The setting flushSeconds ") + c.shown +
                    " of the HDF5 writer of 'flush' is not a number of seconds of 0 or more");
      EXPECT_FALSE(fs::exists(dir.Path() / "out"));
      continue;
    }
    // The accepted values go through a complete write, which shows that infinity also works in use
    // and not just in the constructor.
    std::string file;
    {
      SimOutputHDF5 writer("flush", settings, nullptr, false);
      writer.Init(grid.get(), true);
      writer.Finalize();
      file = writer.GetFilePath();
    }
    EXPECT_TRUE(fs::exists(file));
  }
}

// The extension is given without its point; given with it, the point is
// not doubled.
TEST(SimOutputHDF5Test, ExtensionWithOrWithoutItsPoint) {
  Tessaron::Test::InitStartupTables();
  auto grid = MakeGrid();
  // Just a leading point is taken off. The one inside "res.h5" stays, which gives "B.res.h5".
  for (const auto& [extension, name] : std::vector<std::pair<std::string, std::string>>{
           {"h5", "B.h5"}, {".h5", "B.h5"}, {".vrt", "B.vrt"}, {"res.h5", "B.res.h5"}}) {
    SCOPED_TRACE(extension);
    Tessaron::Test::TempDir dir;
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
    Tessaron::Test::SetChild(settings, "extension", extension);
    {
      SimOutputHDF5 writer("B", settings, nullptr, false);
      // The path is final from construction on, before Init has written anything.
      EXPECT_EQ(writer.GetFilePath(), (dir.Path() / name).string());
      writer.Init(grid.get(), true);
      writer.Finalize();
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      files.push_back(entry.path().filename().string());
    // The whole folder is compared, so a temporary file left behind by Finalize would fail here as
    // well.
    EXPECT_EQ(files, std::vector<std::string>{name});
  }
}

// One writer meets a series of refused calls and has to stay usable after each of them, until its
// sequence steps and the file are finished normally.
TEST(SimOutputHDF5Test, RefusalsKeepTheFileSound) {
  Tessaron::Test::TempDir dir;
  auto grid = MakeGrid();
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
  SimOutputHDF5 writer("refuse", settings, nullptr, false);
  writer.Init(grid.get(), false);
  writer.Init(grid.get(), false); // a second Init writes nothing

  // A name can be written once; the second call throws instead of replacing the first text. In
  // HDF5 a slash separates the parts of a path, so "a/b" cannot be the name of a single object.
  writer.WriteUserData("note", "first");
  EXPECT_THROW(writer.WriteUserData("note", "second"), Exception);
  EXPECT_NE(ErrorOf([&] { writer.WriteUserData("a/b", "x"); }).find("cannot be written"),
            std::string::npos);

  // The history of one result lists each entity once.
  auto info = Info("mechDisplacement", 2, ResultInfo::NODE, ResultInfo::VECTOR);
  auto corner = NewResult<double>(info, grid->GetEntityList(EntityList::NODE_LIST, "corner"));
  // Despite the variable's name the list is that of region "tri", nodes 4, 5, 8 and 9. It overlaps
  // with "corner", nodes 9 and 1, in node 9, and the two results have the same name.
  auto plate = NewResult<double>(info, grid->GetEntityList(EntityList::NODE_LIST, "tri"));
  writer.RegisterResult(corner, 1, 1, 1, true);
  writer.RegisterResult(plate, 1, 1, 1, true); // node 9 again
  // Both registrations go through. The clash appears when the sequence step begins and the entity
  // groups are created.
  const std::string msg = ErrorOf([&] { writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1); });
  EXPECT_NE(msg.find("You are trying to add history entity '9' under group "
                     "'History/MultiStep_1/mechDisplacement/Nodes'"),
            std::string::npos)
      << msg;
  // The sequence step is finished although its begin threw, so that the next one can begin below.
  writer.FinishMultiSequenceStep();

  // Values that do not match entities x degrees of freedom are not written.
  auto shortResult = NewResult<double>(info, grid->GetEntityList(EntityList::NODE_LIST, "plate"));
  // "plate" has 6 nodes with 2 DOFs, so 12 values are due. The container is cut to 5 after
  // NewResult had sized it correctly.
  shortResult->data.Resize(5);
  writer.RegisterResult(shortResult, 1, 1, 1, false);
  writer.BeginMultiSequenceStep(2, BasePDEEnums::STATIC, 1);
  writer.BeginStep(1, 1.0);
  EXPECT_NE(ErrorOf([&] { writer.AddResult(shortResult); }).find("holds 5 values"),
            std::string::npos);
  // Its name and list are valid; what is missing is the call of RegisterResult.
  auto stray = NewResult<double>(Info("other", 1, ResultInfo::NODE, ResultInfo::SCALAR),
                                 grid->GetEntityList(EntityList::NODE_LIST, "plate"));
  EXPECT_NE(ErrorOf([&] { writer.AddResult(stray); }).find("was not registered"),
            std::string::npos);
  // Back at 6 x 2 = 12 the very same object is accepted, so the refusal before has left nothing in
  // the step that stands in its way.
  shortResult->data.Resize(12);
  writer.AddResult(shortResult);
  // The same result twice in one step: its values group exists.
  EXPECT_NE(ErrorOf([&] { writer.AddResult(shortResult); }).find("already exists"),
            std::string::npos);
  writer.FinishStep();
  writer.FinishMultiSequenceStep();
  writer.Finalize();
}

// Adds step 4 to a finished sample with a second writer and checks that lists and history datasets
// grow instead of starting over.
TEST(SimOutputHDF5Test, RestartContinuesTheStepListsOfAnExistingFile) {
  Tessaron::Test::TempDir dir;
  const Written w = WriteSample(dir.Path(), {});
  std::string dateBefore;
  // Taken before the restart, as text from h5dump, so that the date can be compared without being
  // interpreted.
  Tessaron::Test::RunCommand("h5dump -d /FileInfo/Date '" + w.file + "' 2>&1", &dateBefore);
  auto grid = MakeGrid();
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "directory", (dir.Path() / "out").string());
  {
    // The last argument asks for the restart. Base name and folder are those of the sample, so the
    // writer meets the existing file.
    SimOutputHDF5 writer("sample", settings, nullptr, true);
    writer.Init(grid.get(), false);
    // The values stay as NewResult leaves them, since this test looks at step numbers and shapes.
    // Just two of the sample's results are continued.
    auto mesh = NewResult<double>(Info("mechDisplacement", 2, ResultInfo::NODE, ResultInfo::VECTOR),
                                  grid->GetEntityList(EntityList::NODE_LIST, "plate"));
    auto hist = NewResult<double>(Info("mechDisplacement", 2, ResultInfo::NODE, ResultInfo::VECTOR),
                                  grid->GetEntityList(EntityList::NODE_LIST, "corner"));
    writer.RegisterResult(mesh, 1, 1, 4, false);
    writer.RegisterResult(hist, 1, 1, 4, true);
    // Sequence step 1 is begun a second time, now with 4 steps in total, and the first step added
    // continues the numbering.
    writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 4);
    writer.BeginStep(4, 0.004);
    writer.AddResult(mesh);
    writer.AddResult(hist);
    writer.FinishStep();
    writer.FinishMultiSequenceStep();
    writer.Finalize();
  }
  json checks = json::array();
  // The new number is appended to the existing three, in the mesh description and in the history
  // description alike.
  for (const char* kind : {"Mesh", "History"})
    checks.push_back({{"file", w.file},
                      {"path", std::string("/Results/") + kind +
                                   "/MultiStep_1/ResultDescription/mechDisplacement/StepNumbers"},
                      {"rows", json::parse("[1,2,3,4]")}});
  CheckValues(dir, checks);
  std::string out;
  Tessaron::Test::RunCommand(Tessaron::Test::Python() +
                                 " -c \"import h5py,sys; f=h5py.File(sys.argv[1]); print(f['/Results/"
                                 "History/MultiStep_1/mechDisplacement/Nodes/9/Real'].shape)\" '" +
                                 w.file + "'",
                             &out);
  // Node 9 had three rows from the sample and gains one, with the two DOFs as columns. A dataset
  // created anew would show a single row.
  EXPECT_EQ(out, "(4, 2)\n");
  std::string dateAfter;
  Tessaron::Test::RunCommand("h5dump -d /FileInfo/Date '" + w.file + "' 2>&1", &dateAfter);
  EXPECT_EQ(dateAfter, dateBefore); // the file information is left as it was
  Tessaron::Test::RunScript("check_layout.py '" + w.file + "'");
}

// Writes quadratic elements, reads them back as linear ones and checks that each remaining node
// still gets its own values, although the file holds values for more nodes than the grid that was
// read.
TEST(SimOutputHDF5Test, NodeValuesOfALinearisedRegionAreThoseOfItsCornerNodes) {
  // Two QUAD8 elements side by side: nodes 1..6 are corners, 7..13 mid-side.
  Tessaron::Test::InitStartupTables();
  Tessaron::Test::TempDir dir;
  GridVRT grid(2, nullptr, nullptr, "default");
  const RegionIdType q = grid.RegisterRegion("q", false);
  // In node order: the six corners go round the outline of both squares, then follow the mid-side
  // nodes. Node 8 at (1, 0.5) lies on the side the two elements share.
  const double xy[13][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0.5, 0},
                            {1, 0.5}, {0.5, 1}, {0, 0.5}, {1.5, 0}, {2, 0.5}, {1.5, 1}};
  grid.AddNodes(13);
  for (UInt i = 0; i < 13; ++i) {
    Vector<double> c(3, 0.0);
    c[0] = xy[i][0];
    c[1] = xy[i][1];
    grid.SetNodeCoordinate(i + 1, c);
  }
  grid.AddElems(2);
  // The four corners come first, then the mid-side nodes of the sides in the same order: 7 between
  // 1 and 2, 8 between 2 and 5, 9 between 5 and 6, 10 between 6 and 1.
  grid.SetElemData(1, ET_QUAD8, q, StdVector<UInt>{1, 2, 5, 6, 7, 8, 9, 10});
  grid.SetElemData(2, ET_QUAD8, q, StdVector<UInt>{2, 3, 4, 5, 11, 12, 13, 8});
  grid.FinishInit();
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
  std::string file;
  {
    SimOutputHDF5 writer("quad8", settings, nullptr, false);
    file = writer.GetFilePath();
    writer.Init(&grid, false);
    auto r = NewResult<double>(Info("heatTemperature", 2, ResultInfo::NODE, ResultInfo::VECTOR),
                               grid.GetEntityList(EntityList::NODE_LIST, "q"));
    // Thirteen nodes with two values each, mid-side nodes included, so that a value taken from the
    // wrong row can be told from the right one.
    for (UInt i = 0; i < 13; ++i)
      for (UInt j = 0; j < 2; ++j)
        r->data[2 * i + j] = Value(8, 1, i, j); // stored entity i is node i + 1
    writer.RegisterResult(r, 1, 1, 1, false);
    writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
    writer.BeginStep(1, 1.0);
    writer.AddResult(r);
    writer.FinishStep();
    writer.FinishMultiSequenceStep();
    writer.Finalize();
  }
  auto readSettings = Tessaron::Test::ReaderSettings();
  // The linearisation is a setting of the reader; the file itself keeps its QUAD8 elements.
  Tessaron::Test::SetChild(readSettings, "linearizeEntities", "__all__");
  Tessaron::Test::OpenedFile f = Tessaron::Test::OpenFile(file, readSettings);
  EXPECT_EQ(f.grid->GetElem(1)->type, ET_QUAD4);
  EXPECT_EQ(f.grid->GetElem(2)->type, ET_QUAD4);
  StdVector<std::shared_ptr<ResultInfo>> infos;
  f.reader->GetResultTypes(1, infos, false);
  auto r = std::make_shared<Result<double>>();
  // The file holds a single result, so the first descriptor is the one wanted.
  r->resultInfo = infos[0];
  r->entityList = f.grid->GetEntityList(EntityList::NODE_LIST, "q");
  f.reader->GetResult(1, 1, r, false);
  // The node numbers are needed below, and the generic entity list has to be cast to reach them.
  const auto* nodes = dynamic_cast<const NodeList*>(r->entityList.get());
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->GetSize(), 6u); // the corner nodes 1..6
  ASSERT_EQ(r->data.GetSize(), 12u);
  for (UInt p = 0; p < 6; ++p) {
    // The expectation goes by node number and not by position p, so the test does not depend on
    // the order of the list. Node 5 was stored as entity 4, and its first value is 8000 + 100 + 4
    // - 0.5 = 8103.5.
    const UInt node = nodes->GetNodes()[p];
    for (UInt j = 0; j < 2; ++j)
      EXPECT_EQ(r->data[2 * p + j], Value(8, 1, node - 1, j)) << "node " << node;
  }
}

TEST(SimOutputHDF5Test, DefaultFolderAndAMeshWithoutElements) {
  Tessaron::Test::InitStartupTables();
  {
    // Settings may be null; the writer then falls back to the folder "results_hdf5", relative to
    // the working directory, and to the ending ".vrt".
    SimOutputHDF5 writer("B", nullptr, nullptr, false);
    EXPECT_EQ(writer.GetFilePath(), "results_hdf5/B.vrt");
    EXPECT_EQ(writer.GetFormatName(), "hdf5");
    EXPECT_EQ(writer.GetCapabilities(), (std::set<int>{1, 2, 3, 5}));
  } // nothing was opened, nothing is created
  // Constructing and dropping a writer without Init must leave no file behind.
  EXPECT_FALSE(fs::exists("results_hdf5/B.vrt"));

  Tessaron::Test::TempDir dir;
  GridVRT grid(3, nullptr, nullptr, "default");
  // Two nodes, no regions and no elements: the element tables of the file are empty, and both the
  // layout script and the reader have to accept that.
  grid.AddNodes(2);
  Vector<double> c(3, 0.0);
  grid.SetNodeCoordinate(1, c);
  // The vector is reused, so node 2 differs from node 1 in z alone, the coordinate the other
  // meshes here leave at 0.
  c[2] = 1.5;
  grid.SetNodeCoordinate(2, c);
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
  std::string file;
  {
    SimOutputHDF5 writer("empty", settings, nullptr, false);
    file = writer.GetFilePath();
    writer.Init(&grid, true);
    writer.Finalize();
  }
  Tessaron::Test::RunScript("check_layout.py '" + file + "'");
  Tessaron::Test::OpenedFile f = Tessaron::Test::OpenFile(file);
  EXPECT_EQ(f.grid->GetNumNodes(), 2u);
  EXPECT_EQ(f.grid->GetNumElems(), 0u);
  Vector<double> got;
  // Fetches node 2 in three dimensions; z = 1.5 shows that the third column is read and not filled
  // with 0.
  f.grid->GetNodeCoordinate3D(got, 2, false);
  EXPECT_EQ(got[2], 1.5);
}

// A writer dropped in the middle of a sequence step (an error path) closes
// the groups it opened itself: no warning of objects left open.
TEST(SimOutputHDF5Test, AnUnfinishedSequenceStepIsClosedWithoutWarning) {
  Tessaron::Test::TempDir dir;
  auto grid = MakeGrid();
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
  std::vector<std::string> warnings;
  // The handler is global and refers to the local vector, so it has to be taken back before the
  // vector goes out of scope.
  Exception::SetWarningHandler([&](Exception& e) { warnings.push_back(e.GetMsg()); });
  {
    SimOutputHDF5 writer("open", settings, nullptr, false);
    writer.Init(grid.get(), false);
    auto r = NewResult<double>(Info("mechEnergy", 1, ResultInfo::REGION, ResultInfo::SCALAR),
                               grid->GetEntityList(EntityList::REGION_LIST, "plate"));
    writer.RegisterResult(r, 1, 1, 1, true);
    writer.BeginMultiSequenceStep(1, BasePDEEnums::TRANSIENT, 1);
    writer.BeginStep(1, 0.5);
    // FinishStep, FinishMultiSequenceStep and Finalize are left out. The end of the block leaves
    // the clean-up to the destructor, with a step, a sequence step and a history dataset still
    // open.
    writer.AddResult(r);
  }
  Exception::SetWarningHandler(nullptr);
  // The streamed part is evaluated just on failure, so warnings[0] is not touched while the vector
  // is empty.
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  const std::string file = (dir.Path() / "open.vrt").string();
  // The file was closed all the same; never finalised, it is no complete
  // output and is not left under its name (nor as a temporary file).
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// MayWriteStepFile judges a path without the file being there: none of the step files named below
// exists, while the folders do.
TEST(SimOutputHDF5Test, TheStepFilesAWriterMayWrite) {
  Tessaron::Test::TempDir dir;
  fs::create_directories(dir.Path() / "out");
  fs::create_directories(dir.Path() / "elsewhere");
  fs::create_directory_symlink(dir.Path() / "out", dir.Path() / "link");
  // Makes writers that differ in the externalFiles setting alone, with a main file called "B.h5".
  const auto writer = [&](bool external) {
    auto settings = Tessaron::Test::ReaderSettings();
    settings->SetName("hdf5");
    Tessaron::Test::SetChild(settings, "directory", dir.File("out"));
    Tessaron::Test::SetChild(settings, "externalFiles", external ? "true" : "false");
    Tessaron::Test::SetChild(settings, "extension", "h5");
    return std::make_unique<SimOutputHDF5>("B", settings, nullptr, false);
  };
  const auto external = writer(true);
  // To be accepted, a path has to lead to the writer's own folder, whatever its spelling, and the
  // name has to be the whole stem, "_ms" with digits, "_step" with digits and ".vrt", with nothing
  // before, between or after.
  const std::vector<std::pair<std::string, bool>> cases = {
      {dir.File("out/B_ms1_step1.vrt"), true},
      {dir.File("out/B_ms12_step340.vrt"), true},
      {dir.File("link/B_ms1_step1.vrt"), true}, // the same folder through a link
      {dir.File("out/../out/B_ms2_step1.vrt"), true},
      {dir.File("elsewhere/B_ms1_step1.vrt"), false},
      {dir.File("out/B_ms1_step1.h5"), false}, // step files end in .vrt, whatever the extension
      {dir.File("out/B_ms_step1.vrt"), false},
      {dir.File("out/B_ms1_step.vrt"), false},
      {dir.File("out/B_ms1_step1x.vrt"), false},
      {dir.File("out/AB_ms1_step1.vrt"), false},
      {dir.File("out/B.vrt"), false},
      {dir.File("out/B.h5"), false},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(external->MayWriteStepFile(path), expected) << path;
  // A writer that keeps its results in one file claims no step file, not even under a name that
  // fits.
  EXPECT_FALSE(writer(false)->MayWriteStepFile(dir.File("out/B_ms1_step1.vrt")));
}

//! Writes the sample into dir in a child process whose files may grow to
//! `limit` bytes at most (writes beyond fail with EFBIG; SIGXFSZ is
//! ignored). Returns the message of the child's Exception, empty when it
//! wrote the sample; then the checks of its values are in checks.json of
//! dir. The child ends as the program does after a failed write: the
//! library keeps a file whose close failed, which only the process's end
//! gives back.
std::string WriteSampleLimited(const fs::path& dir, const Options& options, rlim_t limit) {
  // The child reports through two files in dir, since it shares no memory with the test after the
  // fork. Both lie outside "out", so they do not count among the writer's files.
  const fs::path message = dir / "message.txt", checks = dir / "checks.json";
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // By default this signal ends the process. Ignored, it lets the write return an error, which
    // the writer can then report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Just the soft limit is lowered. The hard one stays, so an ordinary process can raise the
    // soft limit again below.
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    std::string text;
    json written;
    try {
      written = WriteSample(dir, options).checks;
    } catch (const Exception& e) {
      text = e.GetMsg();
    }
    // The limit is lifted before the report is written; otherwise a small limit would also cut off
    // the message and the checks.
    setrlimit(RLIMIT_FSIZE, &saved);
    Tessaron::Test::WriteFile(message.string(), text);
    Tessaron::Test::WriteFile(checks.string(), written.dump());
    // Leaves without running exit handlers or static destructors, so neither the test framework
    // nor the library does its closing work a second time in the child.
    _exit(0);
  }
  int status = 0;
  // This text is not empty and names no file-size error, so a crashed child fails the caller's
  // assertions instead of passing for a refused write.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "the writing child process did not end normally";
  return Tessaron::Test::ReadFile(message.string());
}

// Every object the writer wrote is closed as a write: the growing history
// datasets keep their chunks in the library's cache until they are closed.
// For each file-size limit from above the largest file down to nothing, the
// sample is written whole (h5py reads every value back) or the writer fails
// naming its output and the reason, and leaves no file.
TEST(SimOutputHDF5Test, AFileSizeLimitAnywhereFailsTheWriteOrLeavesEveryValue) {
  for (bool external : {false, true}) {
    SCOPED_TRACE(external ? "external step files" : "one file");
    Options options;
    options.external = external;
    // A run without a limit measures the largest file, so the range of the loop below follows the
    // size of the sample by itself.
    Tessaron::Test::TempDir probe;
    ASSERT_EQ(WriteSampleLimited(probe.Path(), options, RLIM_INFINITY), "");
    std::uintmax_t largest = 0;
    for (const auto& entry : fs::directory_iterator(probe.Path() / "out"))
      largest = std::max(largest, fs::file_size(entry.path()));
    int failures = 0;
    // Starts 2048 bytes above the largest file and goes down in steps of 1024. With 10000 bytes
    // the limits are 12048, 11024, 10000 and so on down to 784. The counter has to be signed: an
    // unsigned one would wrap round below 0 and the loop would not end.
    for (long limit = static_cast<long>(largest) + 2048; limit >= 0; limit -= 1024) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      Tessaron::Test::TempDir dir;
      const std::string message = WriteSampleLimited(dir.Path(), options, limit);
      if (message.empty()) {
        // The child's own expectations are used, read back from the file it left in dir.
        CheckValues(dir, json::parse(Tessaron::Test::ReadFile(dir.File("checks.json"))));
        continue;
      }
      ++failures;
      // "File too large" is the system's text for EFBIG, so the message has to carry the cause and
      // not just the fact of a failure.
      EXPECT_NE(message.find("File too large"), std::string::npos) << message;
      // Without an ending this prefix fits the main file as well as a step file, since either may
      // be the first to hit the limit.
      EXPECT_NE(message.find((dir.Path() / "out" / "sample").string()), std::string::npos)
          << message;
      // The user has to be told the name of the output, not that of the temporary file it is
      // written to.
      EXPECT_EQ(message.find(".tmp-"), std::string::npos) << message;
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(dir.Path() / "out"))
        left.push_back(entry.path().filename().string());
      // Nothing may remain, neither a truncated file nor a step file that was completed before the
      // failure.
      EXPECT_EQ(left, std::vector<std::string>{});
    }
    // Keeps the test from passing emptily: if the limit did not take effect, each run would
    // succeed and no failure would be examined.
    EXPECT_GT(failures, 3);
  }
}
// A step-file name that no folder entry can take ("<stem>_ms1_step10.vrt"
// of a 241-byte stem is 256 bytes) is refused when the sequence step of
// that many steps begins, before any step is written; with one step fewer
// every name fits.
TEST(SimOutputHDF5Test, AStepFileNameTooLongIsRefusedBeforeTheFirstStep) {
  // The pair on either side of the boundary: "_ms1_step9.vrt" has 14 bytes and makes a name of 255
  // with the stem, "_ms1_step10.vrt" has 15 and makes 256.
  for (const UInt steps : {9u, 10u}) {
    Tessaron::Test::TempDir dir;
    auto grid = MakeGrid();
    auto settings = Tessaron::Test::ReaderSettings();
    settings->SetName("hdf5");
    Tessaron::Test::SetChild(settings, "directory", dir.Path().string());
    Tessaron::Test::SetChild(settings, "externalFiles", "true");
    const std::string stem(241, 's');
    SimOutputHDF5 writer(stem, settings, nullptr, false);
    writer.Init(grid.get(), false);
    auto r = NewResult<double>(Info("mechDisplacement", 2, ResultInfo::NODE, ResultInfo::VECTOR),
                               grid->GetEntityList(EntityList::NODE_LIST, "plate"));
    writer.RegisterResult(r, 1, 1, steps, false);
    // MessageOf gives a fixed text when nothing is thrown, so the accepted case can be checked by
    // comparison too.
    const std::string message = Tessaron::Test::MessageOf(
        [&] { writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, steps); });
    if (steps == 9) {
      EXPECT_EQ(message, "<no exception>");
      continue;
    }
    // The message shows the name that does not fit, which is that of the tenth step, although no
    // step has begun yet.
    EXPECT_NE(message.find(stem + "_ms1_step10.vrt': File name too long"), std::string::npos)
        << message;
  }
}

} // namespace
} // namespace Tessaron
