#ifndef TESSARON_TESTS_DETAILEDRUN_HH
#define TESSARON_TESTS_DETAILEDRUN_HH

#include <boost/program_options.hpp>

#include "DataInOut/ParamHandling/ProgramOptions.hh"

namespace Tessaron::Test {

//! The program options of a run given --detailed, for the life of the
//! object.
struct DetailedRun {
  ProgramOptions options;
  static boost::program_options::variables_map Variables() {
    namespace po = boost::program_options;
    po::options_description description;
    description.add_options()("detailed", "detailed output");
    const char* argv[] = {"vrttool", "--detailed"};
    po::variables_map variables;
    po::store(po::parse_command_line(2, argv, description), variables);
    return variables;
  }
  DetailedRun() : options(Variables(), "", "") { programOptions = &options; }
  ~DetailedRun() { programOptions = nullptr; }
};

} // namespace Tessaron::Test

#endif
