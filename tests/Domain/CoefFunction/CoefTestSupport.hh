#ifndef TESSARON_TESTS_DOMAIN_COEFFUNCTION_COEFTESTSUPPORT_HH
#define TESSARON_TESTS_DOMAIN_COEFFUNCTION_COEFTESTSUPPORT_HH

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"

#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! Collects the warnings raised while it lives.
class WarningLog {
public:
  WarningLog() {
    Exception::SetWarningHandler([this](Exception& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(e.GetMsg());
    });
  }
  ~WarningLog() { Exception::SetWarningHandler(nullptr); }
  std::vector<std::string> Messages() const { return messages_; }

private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

//! A point in global coordinates.
inline Vector<double> Pt(std::initializer_list<double> c) {
  Vector<double> v(static_cast<UInt>(c.size()), 0.0);
  UInt i = 0;
  for (double x : c)
    v[i++] = x;
  return v;
}

inline StdVector<std::string> Strs(std::initializer_list<const char*> texts) {
  StdVector<std::string> out;
  for (const char* t : texts)
    out.Push_back(t);
  return out;
}

inline std::string ScriptPath(const std::string& name) {
  return std::string(VRT_COEF_TEST_DIR) + "/" + name;
}

//! Runs a reference script with its arguments; its standard output, or a
//! failed test when it does not succeed.
inline std::string RunScript(const std::string& script, const std::string& args) {
  std::string output;
  const int rc = RunCommand(Python() + " " + ScriptPath(script) + " " + args, &output);
  EXPECT_EQ(rc, 0) << output;
  return output;
}

//! Whitespace-separated numbers of a text.
inline std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  double v;
  while (in >> v)
    out.push_back(v);
  return out;
}

} // namespace Tessaron::Test

#endif
