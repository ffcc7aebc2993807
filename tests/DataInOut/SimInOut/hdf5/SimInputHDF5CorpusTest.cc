// Every file of the broken-file corpus (tests/data/hdf5/bad, made by
// make_bad_corpus.py) must fail with an Exception at its stage, never
// earlier, never with a crash, and name the file and the broken entry.

#include <complex>
#include <iostream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Domain/Results/Result.hh"
#include "Hdf5TestSupport.hh"

namespace Tessaron {
namespace {

using json = nlohmann::json;
using Complex = std::complex<double>;

//! The reader operations of the corpus stages, in the order a caller uses them.
class Stages {
public:
  // Keeps just the path. The reader is built by Run("open"), so a file that is broken from the
  // start fails inside a stage and not while this object is made.
  explicit Stages(const std::string& file) : file_(file) {}

  // The stages share state: "open" sets reader_, which the other stages use without a null check,
  // and "mesh" builds grid_ from the dimension the opened reader reports. A caller must therefore
  // run "open" first. An unknown name records a failure and throws nothing.
  void Run(const std::string& stage) {
    if (stage == "open") {
      Tessaron::Test::InitStartupTables();
      reader_ = std::make_shared<SimInputHDF5>(file_, Tessaron::Test::ReaderSettings(), nullptr);
      reader_->InitModule();
    } else if (stage == "mesh") {
      grid_ = std::make_unique<GridVRT>(reader_->GetDim(), nullptr, nullptr, "default");
      reader_->ReadMesh(grid_.get());
      grid_->FinishInit();
    } else if (stage == "results") {
      ReadAll(1, false, false);
    } else if (stage == "harmonic") {
      ReadAll(2, false, true);
    } else if (stage == "history") {
      ReadAll(1, true, false);
    } else if (stage == "userData") {
      std::string text;
      reader_->GetUserData("ParameterFile", text);
    } else if (stage == "database") {
      std::string text;
      reader_->OpenDataBase();
      reader_->GetParameterFile(text);
      reader_->CloseDataBase();
    } else if (stage == "nodeHistory") {
      StdVector<Complex> value;
      // A null buffer puts std::cout into a failed state in which output is dropped. Setting the
      // old buffer again also clears that state, and it is done on both ways out, since otherwise
      // later output of the test program would be lost.
      std::streambuf* old = std::cout.rdbuf(nullptr); // the operation's report lines
      try {
        reader_->GetNodeHistory("corners", "mechDisplacement", value);
      } catch (...) {
        std::cout.rdbuf(old);
        throw;
      }
      std::cout.rdbuf(old);
    } else {
      FAIL() << "unknown stage " << stage;
    }
  }

private:
  void ReadAll(UInt ms, bool history, bool complex) {
    Tessaron::Test::ReadEveryResult(*reader_, ms, history, complex);
  }

  std::string file_;
  std::shared_ptr<SimInputHDF5> reader_;
  std::unique_ptr<GridVRT> grid_;
};

TEST(SimInputHDF5CorpusTest, EveryBrokenFileFailsAtItsStageWithAClearMessage) {
  const json corpus =
      json::parse(Tessaron::Test::ReadFile(Tessaron::Test::DataFile("hdf5/bad/corpus.json")));
  ASSERT_GT(corpus.size(), 0u);
  // For an entry with stage "history" the loop runs open, mesh, results and harmonic, which must
  // all succeed, and then expects history to fail.
  const std::vector<std::string> order = {"open",    "mesh",     "results",  "harmonic",
                                          "history", "userData", "database", "nodeHistory"};
  for (const json& entry : corpus) {
    const std::string name = entry["file"].get<std::string>();
    const std::string stage = entry["stage"].get<std::string>();
    const std::string path = entry["path"].get<std::string>();
    SCOPED_TRACE(name + " (" + entry["description"].get<std::string>() + ")");
    Stages stages(Tessaron::Test::DataFile("hdf5/bad/" + name));
    // The name without its extension is searched for, so a message passes whether or not it prints
    // the extension.
    const std::string stem = name.substr(0, name.rfind('.'));
    bool failed = false;
    for (const std::string& s : order) {
      // The node history needs only the opened file and its mesh.
      if (stage == "nodeHistory" && s != "open" && s != "mesh" && s != stage)
        continue;
      if (s == stage) {
        try {
          stages.Run(s);
          ADD_FAILURE() << "stage " << s << " raised no Exception";
        } catch (const Exception& e) {
          const std::string msg = e.GetMsg();
          EXPECT_NE(msg.find(stem), std::string::npos) << "the file is not named: " << msg;
          // For "/Mesh/Nodes" this is "Nodes". Without a slash, rfind gives npos, npos + 1 wraps
          // to 0 and the whole path is taken.
          const std::string last = path.substr(path.rfind('/') + 1);
          EXPECT_NE(msg.find(last), std::string::npos) << "'" << last << "' is not named: " << msg;
        }
        // Set even when no Exception came, which was reported above: from here on it means that
        // the stage was reached.
        failed = true;
        break;
      }
      try {
        stages.Run(s);
      } catch (const Exception& e) {
        ADD_FAILURE() << "stage " << s << " before " << stage << " failed: " << e.GetMsg();
        failed = true;
        break;
      }
    }
    // Still false only if the loop never met the entry's stage, so a misspelt stage in corpus.json
    // cannot pass unnoticed.
    EXPECT_TRUE(failed) << "unknown stage " << stage;
  }
}

} // namespace
} // namespace Tessaron
