// The result handler driving an HDF5 writer and recording writers: save
// ranges, warnings, the restart filter, post-processing sections with an
// accumulated extra step, the default writers with "histDefault", the
// registration errors and the interpolation onto another writer's grid.
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/program_options/variables_map.hpp>
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "DataInOut/PostProc/PostProcTestSupport.hh"
#include "DataInOut/ResultHandler/ResultFunctor.hh"
#include "DataInOut/ResultHandler/ResultHandler.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
namespace fs = std::filesystem;
using Complex = std::complex<double>;

//! A writer that records every call it gets as one line.
class RecordingWriter : public SimOutput {
public:
  RecordingWriter(std::set<int> caps, bool restart = false)
      : SimOutput("rec", nullptr, nullptr, false), restart_(restart) {
    // The capabilities belong to the base class, so they are set in the body and not in the
    // initializer list. The handler chooses default writers by them.
    capabilities = std::move(caps);
  }
  void Init(Grid*, bool) override { calls.push_back("init"); }
  // The analysis type is left out of the line; the numbers recorded are the sequence step and its
  // count of steps.
  void BeginMultiSequenceStep(UInt s, AnalysisType, UInt n) override {
    calls.push_back("bms " + std::to_string(s) + " " + std::to_string(n));
  }
  // The three numbers are first step, increment and last step of the save range: "reg u 2 3 10"
  // means steps 2, 5 and 8. The suffix " hist" is added for history results.
  void RegisterResult(std::shared_ptr<BaseResult> r, UInt b, UInt i, UInt e, bool h) override {
    calls.push_back("reg " + r->resultInfo->resultName + " " + std::to_string(b) + " " +
                    std::to_string(i) + " " + std::to_string(e) + (h ? " hist" : ""));
  }
  void BeginStep(UInt s, double) override { calls.push_back("bs " + std::to_string(s)); }
  void AddResult(std::shared_ptr<BaseResult> r) override {
    calls.push_back("add " + r->resultInfo->resultName);
    // The pointer is kept, not a copy of the values. If the same object is written in several
    // steps, its earlier entries show the values it holds at the end.
    added.push_back(r);
  }
  void FinishStep() override { calls.push_back("fs"); }
  void FinishMultiSequenceStep() override { calls.push_back("fms"); }
  // A handler built for a restart asks this to decide whether the writer takes part.
  bool SupportsRestart() const override { return restart_; }

  std::vector<std::string> calls;
  std::vector<std::shared_ptr<BaseResult>> added;

private:
  bool restart_;
};

//! A simulation's parameter tree with post-processing sections of step 1.
std::shared_ptr<ParamNode> Params(const std::string& postProcs) {
  // The sections are pasted in as they are, so they must be well-formed XML.
  return Xerces::ParseString("<sim><sequenceStep><index>1</index><postProcList>" + postProcs +
                             "</postProcList></sequenceStep></sim>");
}

// The id is the name by which RegisterResult, or the postProcId of another section's method,
// refers to this section.
std::string Section(const std::string& id, const std::string& methods) {
  return "<postProc><id>" + id + "</id>" + methods + "</postProc>";
}

// The argument next names the section that processes this method's result further, which chains
// sections. Several output ids are separated by commas, as in "h5,rec".
std::string Method(const std::string& name, const std::string& keys, const std::string& ids,
                   const std::string& next = "") {
  return "<" + name + ">" + keys + "<postProcId>" + next +
         "</postProcId><writeResult>yes</writeResult><outputIds>" + ids + "</outputIds></" +
         name + ">";
}

// The action is stored in each node separately, so the whole tree has to be walked; setting it at
// the root would leave the children with their old action.
void SetDefaultAction(ParamNode& node, ParamNode::ActionType action) {
  node.SetDefaultAction(action);
  for (const auto& child : node.GetChildren())
    SetDefaultAction(*child, action);
}

StdVector<std::string> Ids(std::initializer_list<const char*> ids) {
  StdVector<std::string> out;
  for (const char* id : ids)
    out.Push_back(id);
  return out;
}

// Each test runs inside its own temporary directory, because the default history writer puts its
// files under the relative path "history". The grid and domain in fx are also new for each test.
class ResultHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.Path());
  }
  // Going back happens here, before the members are destroyed, so the process no longer stands in
  // the temporary directory when dir_ goes away.
  void TearDown() override { fs::current_path(old_); }

  // The single dof name makes the result a scalar, so values needs one number per node of the
  // list.
  std::shared_ptr<Result<double>> NodeResult(const std::string& name, const std::string& list,
                                             std::vector<double> values) {
    return fx.MakeResult<double>(name, EntityList::NODE_LIST, list, {""}, values);
  }

  tt::TempDir dir_;
  fs::path old_;
  tt::PostProcGrid fx;
};

TEST_F(ResultHandlerTest, SaveRangeAndAccumulatedSumInTheHdf5File) {
  auto settings = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  settings->SetName("hdf5");
  settings->Get("directory")->SetValue((dir_.Path() / "out").string());
  auto h5 = std::make_shared<SimOutputHDF5>("run", settings, nullptr, false);
  const std::string file = h5->GetFilePath();
  // The test initializes the HDF5 writer itself; registering it with the handler does not do so.
  h5->Init(fx.grid, false);
  // The recording writer gets the same results as the HDF5 one, so the order of calls can be
  // checked apart from the file's content.
  auto rec = std::make_shared<RecordingWriter>(std::set<int>{2});
  ResultHandler handler(Params(Section("acc", Method("sum", "<reduction>steps</reduction>",
                                                     "h5,rec"))),
                        false);
  handler.AddWriter("h5", h5, "default");
  handler.AddWriter("rec", rec, "default");
  auto u = NodeResult("u", "quad", {0, 0, 0, 0});
  // The range 2, 3, 10 selects steps 2, 5 and 8; the next candidate, 11, lies past the end.
  handler.RegisterResult(u, nullptr, 1, 2, 3, 10, Ids({"h5", "rec"}), "acc", true, false);
  handler.BeginMultiSequenceStep(1, BasePDEEnums::TRANSIENT, 10);
  for (UInt s = 1; s <= 10; ++s) {
    handler.BeginStep(s, 0.1 * s);
    // Values are supplied in just the steps of the save range, so no warning about missing or
    // unneeded updates is due.
    if (s == 2 || s == 5 || s == 8) {
      // The sine depends on step and node, which makes a mixed-up step, node or sum visible in the
      // file.
      for (UInt i = 0; i < 4; ++i)
        u->data[i] = std::sin(1.0 + s * 0.7 + i) * (i + 1);
      handler.UpdateResult(u);
    }
    handler.FinishStep();
  }
  handler.FinishMultiSequenceStep();
  h5->Finalize();

  std::vector<std::string> adds;
  // A find from position 0 that returns 0 means "starts with". Lines beginning with "bms", "fs"
  // and "fms" drop out, which leaves registrations, step starts and written results.
  for (const auto& c : rec->calls)
    if (c.rfind("add", 0) == 0 || c.rfind("bs", 0) == 0 || c.rfind("reg", 0) == 0)
      adds.push_back(c);
  // The sum over the steps is complete only after step 10, so FinishMultiSequenceStep opens an
  // extra step 11 for it. The registration of "u-sum" still carries the range of u.
  EXPECT_EQ(adds, (std::vector<std::string>{"reg u 2 3 10", "reg u-sum 2 3 10", "bs 1", "bs 2",
                                            "add u", "bs 3", "bs 4", "bs 5", "add u", "bs 6",
                                            "bs 7", "bs 8", "add u", "bs 9", "bs 10", "bs 11",
                                            "add u-sum"}));
  std::string out;
  // The script recomputes nothing from this process: it gets just the path and the region name and
  // reads what was finalized above.
  const int rc = tt::RunCommand(tt::Python() + " " + tt::DataFile("../DataInOut/ResultHandler/"
                                                                  "check_saved_steps.py") +
                                    " " + file + " quad",
                                &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(ResultHandlerTest, NeedAndProvisionWarnings) {
  tt::WarningRecorder warnings;
  auto rec = std::make_shared<RecordingWriter>(std::set<int>{2});
  ResultHandler handler(Params(Section("s", Method("sum", "<reduction>steps</reduction>", "rec"))),
                        false);
  handler.AddWriter("rec", rec, "default");
  auto u = NodeResult("u", "tri", {1, 2, 3});
  // With five steps the range 2, 3, 10 needs values in steps 2 and 5. The loop supplies them in
  // step 4 alone, so both kinds of mismatch occur.
  handler.RegisterResult(u, nullptr, 1, 2, 3, 10, Ids({"rec"}), "s", true, false);
  handler.BeginMultiSequenceStep(1, BasePDEEnums::TRANSIENT, 5);
  for (UInt s = 1; s <= 5; ++s) {
    handler.BeginStep(s, s);
    if (s == 4)
      handler.UpdateResult(u); // not needed: warned, still post-processed
    handler.FinishStep();      // step 2 and 5: needed, not provided, still written
  }
  handler.FinishMultiSequenceStep();
  // The order matters too: a missing value is noticed when its step is finished, an unneeded one
  // at the moment of the update.
  EXPECT_EQ(warnings.messages,
            (std::vector<std::string>{"Result 'u' on 'tri' was not provided in step 2",
                                      "Result 'u' on entitylist 'tri' is not needed in step 4",
                                      "Result 'u' on 'tri' was not provided in step 5"}));
  // This has to be fatal, because the next lines access the third entry.
  ASSERT_EQ(rec->added.size(), 3u); // u in steps 2 and 5, the sum in the extra step 6
  EXPECT_EQ(rec->added[2]->resultInfo->resultName, "u-sum");
  // The data of u stays {1, 2, 3} throughout. The sum equals one such set, the one from step 4;
  // had steps 2 and 5 been counted as well, it would be {3, 6, 9}.
  EXPECT_EQ(tt::ValuesOf<double>(*rec->added[2]), (std::vector<double>{1, 2, 3}));
}

TEST_F(ResultHandlerTest, RestartFilterSkipsWritersWithoutRestart) {
  auto plain = std::make_shared<RecordingWriter>(std::set<int>{2});
  auto restartable = std::make_shared<RecordingWriter>(std::set<int>{2}, true);
  // The second argument switches the handler to restart mode, in which writers that do not support
  // a restart are passed over.
  ResultHandler handler(nullptr, true);
  handler.AddWriter("plain", plain, "default");
  handler.AddWriter("restart", restartable, "default");
  auto u = NodeResult("u", "tri", {1, 2, 3});
  // Both writers are named explicitly, and the unsuitable one is still skipped silently instead of
  // causing an error.
  handler.RegisterResult(u, nullptr, 1, 1, 1, 1, Ids({"plain", "restart"}), "", true, false);
  handler.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
  handler.BeginStep(1, 0.0);
  handler.UpdateResult(u);
  handler.FinishStep();
  handler.FinishMultiSequenceStep();
  EXPECT_TRUE(plain->calls.empty());
  // This is the complete call order a writer sees. Registration comes before the sequence step
  // begins, and there is no "init", since the handler leaves that to its caller.
  EXPECT_EQ(restartable->calls,
            (std::vector<std::string>{"reg u 1 1 1", "bms 1 1", "bs 1", "add u", "fs", "fms"}));
}

TEST_F(ResultHandlerTest, HistoryResultCreatesHistDefaultOnce) {
  boost::program_options::variables_map vm;
  vm.insert({"simName", boost::program_options::variable_value(std::string("job"), false)});
  // The default writer needs a simulation name, which comes from the global program options. They
  // point to a local object here, valid until the test returns.
  ProgramOptions options(vm, "", "");
  programOptions = &options;
  // The guard clears the global pointer on each way out of the test. Being declared after options,
  // it is destroyed first, so the pointer never refers to a dead object.
  struct Reset {
    ~Reset() { programOptions = nullptr; }
  } reset;

  // This writer's capabilities do not cover history results, so the handler has to create a writer
  // of its own for them.
  auto mesh = std::make_shared<RecordingWriter>(std::set<int>{1, 2});
  ResultHandler handler(nullptr, false);
  handler.AddWriter("mesh", mesh, "default");
  auto onRegion = fx.MakeResult<double>("energy", EntityList::REGION_LIST, "quad", {""}, {0},
                                        ResultInfo::REGION);
  auto onPair = NodeResult("temp", "pair", {0, 0});
  // The last argument marks the result as a history result, and no registered writer can take it.
  handler.RegisterResult(onRegion, nullptr, 1, 1, 1, 3, Ids({""}), "", true, true);
  // The pointer is kept to prove below that the second history result reuses this writer and does
  // not replace it.
  auto created = handler.GetWriters().at("histDefault");
  handler.RegisterResult(onPair, nullptr, 1, 1, 1, 3, Ids({""}), "", true, true);
  // The two are "mesh" and "histDefault".
  EXPECT_EQ(handler.GetWriters().size(), 2u);
  EXPECT_EQ(handler.GetWriters().at("histDefault"), created);
  EXPECT_TRUE(mesh->calls.empty());

  handler.BeginMultiSequenceStep(1, BasePDEEnums::TRANSIENT, 3);
  for (UInt s = 1; s <= 3; ++s) {
    handler.BeginStep(s, 0.5 * s);
    onRegion->data[0] = 10.0 * s;
    // The two nodes get opposite signs, so their files can be told apart.
    onPair->data[0] = s;
    onPair->data[1] = -double(s);
    handler.UpdateResult(onRegion);
    handler.UpdateResult(onPair);
    handler.FinishStep();
  }
  handler.FinishMultiSequenceStep();
  // The text files are read by another process next, so the writer has to finish them first.
  created->Finalize();

  std::string out;
  // Three files are expected: one for the region and one for each node of "pair", with a row of
  // time and value per step. For the region, step 2 gives time 0.5 * 2 = 1 and value 20. Both
  // sides are sorted because the contents are compared without regard to file names.
  const int rc = tt::RunCommand(
      tt::Python() + " -c \"import numpy, glob, sys\n"
                     "files = sorted(glob.glob('history/*'))\n"
                     "got = {f: numpy.loadtxt(f).tolist() for f in files}\n"
                     "print(got)\n"
                     "want = [[[0.5, 10], [1, 20], [1.5, 30]], [[0.5, 1], [1, 2], [1.5, 3]],"
                     " [[0.5, -1], [1, -2], [1.5, -3]]]\n"
                     "sys.exit(0 if sorted(got.values()) == sorted(want) else 1)\"",
      &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(ResultHandlerTest, RegistrationErrors) {
  // The writer's capabilities cover history results but not mesh results, so a result on a whole
  // region finds no default writer.
  auto hist = std::make_shared<RecordingWriter>(std::set<int>{3});
  ResultHandler handler(Params(Section("x", "")), false);
  handler.AddWriter("text", hist, "default");
  auto u = NodeResult("u", "tri", {1, 2, 3});
  EXPECT_EQ(tt::ErrorOf([&] {
              handler.RegisterResult(u, nullptr, 1, 1, 1, 1, Ids({""}), "", true, false);
            }),
            "No output class was specified, which is capable of writing mesh results. Please "
            "specify one within the output section!");
  // The refused call above has already recorded the context of u, so repeating it with the same
  // object fails with a different message.
  EXPECT_EQ(tt::ErrorOf([&] {
              handler.RegisterResult(u, nullptr, 1, 1, 1, 1, Ids({""}), "", true, false);
            }),
            "Context was already found");
  // The same values on named nodes are a history result for the text writer.
  auto named = NodeResult("u", "pair", {1, 2});
  // The history flag is false here; being defined on named nodes is enough for the text writer to
  // be chosen.
  handler.RegisterResult(named, nullptr, 1, 1, 1, 1, Ids({""}), "", true, false);
  EXPECT_EQ(hist->calls.back(), "reg u 1 1 1");

  auto v = NodeResult("v", "tri", {1, 2, 3});
  // Here the result is not to be written, so the unknown writer name is not looked up and the
  // registration passes. An exception would fail the test.
  handler.RegisterResult(v, nullptr, 1, 1, 1, 1, Ids({"nowhere"}), "", false, false);
  auto w = NodeResult("w", "tri", {1, 2, 3});
  // The same name is refused once the result is to be written. The message names the first unknown
  // id, "nowhere", although "z" is unknown as well.
  EXPECT_EQ(tt::ErrorOf([&] {
              handler.RegisterResult(w, nullptr, 1, 1, 1, 1, Ids({"text", "nowhere", "z"}), "",
                                     true, false);
            }),
            "Output writer 'nowhere' was not registered yet!");
  auto zero = NodeResult("zero", "tri", {1, 2, 3});
  // An increment of 0 would never advance through the save range, so it is refused at
  // registration.
  EXPECT_EQ(tt::ErrorOf([&] {
              handler.RegisterResult(zero, nullptr, 1, 1, 0, 1, Ids({"text"}), "", true, false);
            }),
            "Result 'zero' cannot be registered with a save increment of 0");
  auto p = NodeResult("p", "tri", {1, 2, 3});
  // This message comes from the parameter tree, which throws by default when no child matches.
  EXPECT_EQ(tt::ErrorOf([&] {
              handler.RegisterResult(p, nullptr, 1, 1, 1, 1, Ids({"text"}), "missing", true,
                                     false);
            }),
            "element 'postProc' has no child 'id' with value 'missing'");
  {
    // A tree that reports missing nodes as empty gets the handler's message.
    std::shared_ptr<ParamNode> lenient = Params(Section("x", ""));
    SetDefaultAction(*lenient, ParamNode::PASS);
    // A second handler starts without the contexts recorded above, while the same writer can serve
    // both.
    ResultHandler other(lenient, false);
    other.AddWriter("text", hist, "default");
    for (const char* id : {"missing", "x"}) {
      auto q = NodeResult("q", "tri", {1, 2, 3});
      const std::string message =
          tt::MessageOf([&] { other.RegisterResult(q, nullptr, 2, 1, 1, 1, Ids({"text"}), id, true, false); });
      // Comparing through std::string compares the text and not the pointers. The existing section
      // "x" registers without an exception, and "missing" is refused by the handler itself.
      EXPECT_EQ(message, id == std::string("x") ? "<no exception>"
                                                : "A Postprocessing section for 'missing' does not exist");
    }
  }
  auto stranger = NodeResult("stranger", "tri", {1, 2, 3});
  // The update has to happen inside an open step, so that the missing registration is the reason
  // for the error.
  handler.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
  handler.BeginStep(1, 0.0);
  EXPECT_EQ(tt::ErrorOf([&] { handler.UpdateResult(stranger); }),
            "Result 'stranger' was updated but is not registered in multi-sequence step 1");
  handler.FinishStep();
  handler.FinishMultiSequenceStep();
  // After the multi-sequence step the same object registers again.
  EXPECT_NO_THROW(handler.RegisterResult(u, nullptr, 2, 1, 1, 1, Ids({"text"}), "", true, false));
}

TEST_F(ResultHandlerTest, ChainedSectionsAndDefaultWritersOfDerivedResults) {
  auto mesh = std::make_shared<RecordingWriter>(std::set<int>{2});
  auto hist = std::make_shared<RecordingWriter>(std::set<int>{3});
  // The result of "limit" is passed to section "second", whose sum over space reduces it to one
  // value. Neither method names a writer, so the handler picks one by the kind of result.
  ResultHandler handler(
      Params(Section("first", Method("limit", "<upperLimit>2</upperLimit>", "", "second")) +
             Section("second", Method("sum", "<reduction>space</reduction>", ""))),
      false);
  handler.AddWriter("mesh", mesh, "default");
  handler.AddWriter("hist", hist, "default");
  auto u = NodeResult("u", "tri", {1, 5, 3});
  handler.RegisterResult(u, nullptr, 0, 0, 1, 1, Ids({"mesh"}), "first", true, false);
  handler.BeginMultiSequenceStep(0, BasePDEEnums::STATIC, 1);
  handler.BeginStep(0, 0.0);
  handler.UpdateResult(u);
  handler.FinishStep();
  handler.FinishMultiSequenceStep();
  // The limited field still has one value per node and goes to the mesh writer together with u,
  // within the same step.
  EXPECT_EQ(mesh->calls, (std::vector<std::string>{"reg u 0 1 1", "reg u-limit 0 1 1", "bms 0 1",
                                                   "bs 0", "add u", "add u-limit", "fs", "fms"}));
  // The names grow along the chain, "u" to "u-limit" to "u-limit-sum". The single value is a
  // history result and reaches the other writer.
  EXPECT_EQ(hist->calls, (std::vector<std::string>{"reg u-limit-sum 0 1 1 hist", "bms 0 1",
                                                   "bs 0", "add u-limit-sum", "fs", "fms"}));
  // The limit of 2 turns {1, 5, 3} into {1, 2, 2}, and their sum is 5. Summing u directly would
  // give 9.
  EXPECT_EQ(tt::ValuesOf<double>(*hist->added[0]), (std::vector<double>{5}));
}

//! NaN in every part.
bool IsNoValue(double v) { return std::isnan(v); }
bool IsNoValue(const Complex& v) { return std::isnan(v.real()) && std::isnan(v.imag()); }

// Registers a field on the source grid with a writer attached to another grid and checks what
// arrives there. UpdateResult is never called: the values come from the functor. The argument want
// holds one row per target node and one column per dof.
template <class T>
void InterpolateOntoTargetGrid(tt::PostProcGrid& fx, const std::vector<std::vector<T>>& want) {
  // Target: two triangles of region "quad" with five nodes, the second one
  // outside the source grid.
  auto target = std::shared_ptr<GridVRT>(tt::MakeGrid(
      2, {"quad"}, {{1.5, 0.5}, {5, 5}, {1.2, 0.1}, {0.6, 0.6}, {1.9, 0.9}},
      {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {1, 4, 5}}}));
  target->FinishInit();
  // The name "target" links this grid to the writer added below. Since u lives on "default", the
  // handler has to interpolate.
  fx.dom->AddGrid("target", target);
  MathParser* mp = fx.dom->GetMathParser();
  const ComplexPart part = std::is_same_v<T, double> ? REAL_PART : COMPLEX_PART;
  StdVector<std::string> re{"1+x", "2*x-y", "3*y"}, im{"x", "0", "-y"};
  // A real field takes no imaginary expressions, so it gets an empty list.
  auto coef = CoefFunction::GenerateVector(mp, part, re,
                                           part == REAL_PART ? StdVector<std::string>() : im);
  auto functor = std::make_shared<FieldCoefFunctor<T>>(coef);
  // Four nodes with three dofs make 12 values. They start as zeros, so the expected numbers cannot
  // stem from this initial data.
  auto u = fx.MakeResult<T>("u", EntityList::NODE_LIST, "quad", {"x", "y", "z"},
                            std::vector<T>(12, T(0)));
  auto rec = std::make_shared<RecordingWriter>(std::set<int>{2});
  ResultHandler handler(nullptr, false);
  handler.AddWriter("rec", rec, "target");
  handler.RegisterResult(u, functor, 1, 1, 1, 1, Ids({"rec"}), "", true, false);
  handler.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
  handler.BeginStep(1, 0.0);
  handler.FinishStep();
  handler.FinishMultiSequenceStep();
  ASSERT_EQ(rec->added.size(), 1u);
  const std::vector<T> got = tt::ValuesOf<T>(*rec->added[0]);
  // The writer must receive a result on its own grid and not the source's node list.
  EXPECT_EQ(rec->added[0]->entityList->GetGrid(), target.get());
  // Five target nodes with three dofs give 15 values. The check is fatal because the loop indexes
  // up to 14.
  ASSERT_EQ(got.size(), 15u);
  for (UInt n = 0; n < 5; ++n)
    for (UInt d = 0; d < 3; ++d) {
      // Values are ordered node by node: node 4 (n = 3) has its dof 2 at index 3 * 3 + 2 = 11.
      const T g = got[3 * n + d];
      // Node 2 lies at (5, 5), outside the source grid, and must be marked by NaN instead of a
      // plausible number.
      if (n == 1)
        EXPECT_TRUE(IsNoValue(g)) << "node " << n + 1;
      else
        EXPECT_NEAR(std::abs(g - want[n][d]), 0.0, 1e-12) << "node " << n + 1 << " dof " << d;
    }
}

TEST_F(ResultHandlerTest, InterpolatesALinearFieldOntoAnotherGrid) {
  tt::WarningRecorder warnings; // the outside node is reported by the search
  // Values of 1+x, 2x-y, 3y (imaginary x, 0, -y) at the target nodes, as
  // numpy.polyval-free hand arithmetic of the exact linear field.
  const double pts[5][2] = {{1.5, 0.5}, {5, 5}, {1.2, 0.1}, {0.6, 0.6}, {1.9, 0.9}};
  std::vector<std::vector<double>> real;
  std::vector<std::vector<Complex>> cplx;
  for (const auto& p : pts) {
    // At the first point (1.5, 0.5) this gives 2.5, 2.5 and 1.5.
    real.push_back({1 + p[0], 2 * p[0] - p[1], 3 * p[1]});
    cplx.push_back({{1 + p[0], p[0]}, {2 * p[0] - p[1], 0}, {3 * p[1], -p[1]}});
  }
  InterpolateOntoTargetGrid<double>(fx, real);
}

TEST(ResultHandlerInterpolation, ComplexFieldGivesNaNOutside) {
  tt::TempDir dir;
  tt::WarningRecorder warnings;
  tt::PostProcGrid fx;
  const double pts[5][2] = {{1.5, 0.5}, {5, 5}, {1.2, 0.1}, {0.6, 0.6}, {1.9, 0.9}};
  std::vector<std::vector<Complex>> cplx;
  // At the first point (1.5, 0.5) the three dofs are 2.5 + 1.5i, 2.5 and 1.5 - 0.5i.
  for (const auto& p : pts)
    cplx.push_back({{1 + p[0], p[0]}, {2 * p[0] - p[1], 0}, {3 * p[1], -p[1]}});
  InterpolateOntoTargetGrid<Complex>(fx, cplx);
}

//! A linear 3-dof field on a gmsh-made unit square, interpolated onto five
//! target nodes (the second outside the square) against numpy's values.
template <class T>
void InterpolateFromGmshSquare() {
  tt::TempDir dir;
  tt::WarningRecorder warnings; // the outside node is reported by the search
  // The script supplies the source mesh, the target points and the expected values in one file, so
  // all three fit together.
  const nlohmann::json ref = tt::PostProcReference(dir, "interp 0.3");
  tt::ReferenceBody source(ref, 2, ET_TRIA3);
  std::vector<std::vector<double>> targets;
  for (const auto& t : ref["targets"])
    targets.push_back(t.get<std::vector<double>>());
  auto target = std::shared_ptr<GridVRT>(
      tt::MakeGrid(2, {"body"}, targets, {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {1, 4, 5}}}));
  target->FinishInit();
  source.dom->AddGrid("target", target);

  constexpr bool real = std::is_same_v<T, double>;
  auto coef = CoefFunction::GenerateVector(
      source.dom->GetMathParser(), real ? REAL_PART : COMPLEX_PART,
      StdVector<std::string>{"1+x", "2*x-y", "3*y"},
      real ? StdVector<std::string>() : StdVector<std::string>{"x", "0", "-y"});
  // The result is put together by hand and its data is left unsized, since the functor provides
  // the values.
  auto info = std::make_shared<ResultInfo>();
  info->resultName = "u";
  info->definedOn = ResultInfo::NODE;
  info->entryType = ResultInfo::VECTOR;
  info->dofNames = StdVector<std::string>{"x", "y", "z"};
  auto u = std::make_shared<Result<T>>();
  u->resultInfo = info;
  u->entityList = source.grid->GetEntityList(EntityList::NODE_LIST, "body");

  auto rec = std::make_shared<RecordingWriter>(std::set<int>{2});
  ResultHandler handler(nullptr, false);
  handler.AddWriter("rec", rec, "target");
  handler.RegisterResult(u, std::make_shared<FieldCoefFunctor<T>>(coef), 1, 1, 1, 1, Ids({"rec"}),
                         "", true, false);
  handler.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
  handler.BeginStep(1, 0.0);
  handler.FinishStep();
  handler.FinishMultiSequenceStep();
  ASSERT_EQ(rec->added.size(), 1u);
  EXPECT_EQ(rec->added[0]->entityList->GetGrid(), target.get());
  const std::vector<T> got = tt::ValuesOf<T>(*rec->added[0]);
  ASSERT_EQ(got.size(), 15u);
  for (UInt n = 0; n < 5; ++n)
    for (UInt d = 0; d < 3; ++d) {
      const T g = got[3 * n + d];
      if (n == 1) {
        EXPECT_TRUE(IsNoValue(g)) << "dof " << d;
        continue;
      }
      // The real part is set first and the imaginary one added under if constexpr, because T(0, x)
      // does not compile for double.
      T want = T(ref["want_re"][n][d].get<double>());
      if constexpr (!real)
        want += T(0, ref["want_im"][n][d].get<double>());
      // The modulus of the difference covers real and imaginary part in one comparison.
      EXPECT_NEAR(std::abs(g - want), 0.0, 1e-13) << "node " << n + 1 << " dof " << d;
    }
}

TEST(ResultHandlerInterpolation, GmshSquareOntoFiveNodesAgainstNumpy) {
  // A fatal failure in the helper returns from the helper alone, so the complex run still takes
  // place.
  InterpolateFromGmshSquare<double>();
  InterpolateFromGmshSquare<Complex>();
}

TEST_F(ResultHandlerTest, InterpolationNeedsAFieldFunctor) {
  // This functor can evaluate a result but carries no field that could be sampled at the points of
  // another grid.
  struct Plain : ResultFunctor {
    void Evaluate(std::shared_ptr<BaseResult>) override {}
  };
  auto rec = std::make_shared<RecordingWriter>(std::set<int>{2});
  // The target has the same triangle as the source region, so the refusal cannot come from nodes
  // lying outside.
  auto target = std::shared_ptr<GridVRT>(
      tt::MakeGrid(2, {"tri"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}}));
  target->FinishInit();
  fx.dom->AddGrid("other", target);
  ResultHandler handler(nullptr, false);
  handler.AddWriter("rec", rec, "other");
  auto u = NodeResult("u", "tri", {1, 2, 3});
  auto noFunctor = NodeResult("v", "tri", {1, 2, 3});
  auto onRegion = fx.MakeResult<double>("e", EntityList::REGION_LIST, "tri", {""}, {1},
                                        ResultInfo::REGION);
  // Three cases are registered side by side: a functor without a field, a nodal result without
  // functor and a region result.
  handler.RegisterResult(u, std::make_shared<Plain>(), 1, 1, 1, 1, Ids({"rec"}), "", true, false);
  handler.RegisterResult(noFunctor, nullptr, 1, 1, 1, 1, Ids({"rec"}), "", true, false);
  handler.RegisterResult(onRegion, nullptr, 1, 1, 1, 1, Ids({"rec"}), "", true, true);
  handler.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
  handler.BeginStep(1, 0.0);
  // These two have no functor, so their values are supplied by hand. For u nothing is updated,
  // which leaves its functor as the source.
  handler.UpdateResult(noFunctor);
  handler.UpdateResult(onRegion);
  // The error appears when the step is finished, as the interpolation is done there and not at
  // registration.
  EXPECT_EQ(tt::ErrorOf([&] { handler.FinishStep(); }),
            "Can not interpolate values, not defined on a field");
  // The region result went over directly, the nodal one without functor not at all.
  for (const auto& r : rec->added)
    EXPECT_NE(r->resultInfo->resultName, "v");
}

} // namespace
} // namespace Tessaron
