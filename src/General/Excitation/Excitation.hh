#ifndef TESSARON_GENERAL_EXCITATION_EXCITATION_HH
#define TESSARON_GENERAL_EXCITATION_EXCITATION_HH

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The excitation state of the environment, as start-up builds it. No
//! component of this program reads its fields after start-up; they keep the
//! layout and the initial values of the suite's excitation record, in order.
class Excitation {
public:
  Excitation() = default;
  virtual ~Excitation();

  int int0 = -1;
  int int1 = 0;
  int int2 = -1;
  StdVector<Double> values0;
  std::map<std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>, StdVector<Double>> pairValues;
  std::uint64_t word0 = 0;
  int int3 = 0;
  Double real0 = -1.0;
  Vector<Double> vector0;
  std::uint64_t word1 = 0;
  Double real1 = 1.0;
  bool flag0 = false;
  Double real2 = 1.0;
  std::string text;
  Double real3 = -1.0;
  StdVector<Double> values1;
  Vector<Double> vector1;
  std::uint64_t word2 = 0;
  std::uint64_t word3 = 0;
  int int4 = 0;
  bool flag1 = false;
};

} // namespace Tessaron

#endif
