#ifndef TESSARON_TESTS_VRTTOOL_MODES_MODEFIXTURES_HH
#define TESSARON_TESTS_VRTTOOL_MODES_MODEFIXTURES_HH

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! A test suite on the files that one fixture script of this folder writes,
//! once for the whole suite, into a temporary folder (the script takes the
//! folder as its argument), with the expected.json the script writes there
//! where it writes one. SCRIPT is a class whose static member `name` names
//! the script.
template <class SCRIPT>
class ModeFixtureSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fixtures_ = std::make_unique<TempDir>();
    const std::string command = Python() + " " + VRT_MODES_SCRIPTS + "/" + SCRIPT::name + " " +
                                fixtures_->Path().string();
    ASSERT_EQ(RunCommand(command), 0) << command;
    std::ifstream in(fixtures_->File("expected.json"));
    if (in)
      expected_ = nlohmann::json::parse(in);
  }
  static void TearDownTestSuite() { fixtures_.reset(); }

  static std::string In(const std::string& name) { return fixtures_->File(name); }
  static const nlohmann::json& Expected() { return expected_; }

private:
  static inline std::unique_ptr<TempDir> fixtures_;
  static inline nlohmann::json expected_;
};

struct ModeFixtureScript {
  static constexpr const char* name = "make_mode_fixtures.py";
};
struct EigenFixtureScript {
  static constexpr const char* name = "make_eigen_fixtures.py";
};
struct HostileFixtureScript {
  static constexpr const char* name = "make_hostile_fixtures.py";
};
struct RangeFixtureScript {
  static constexpr const char* name = "make_range_fixtures.py";
};
struct FillFixtureScript {
  static constexpr const char* name = "make_fill_fixtures.py";
};

} // namespace Tessaron::Test

#endif
