#ifndef TESSARON_GENERAL_EXCITATION_EXCITATIONENTRY_HH
#define TESSARON_GENERAL_EXCITATION_EXCITATIONENTRY_HH

#include <cstdint>
#include <map>
#include <memory>

#include "General/Excitation/ExcitationObject.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Excitation;

//! One record of the excitation holder, as start-up builds it. Fields in
//! order with their initial values; no component reads them after start-up.
//! A copy copies every field: the owned object is cloned, the shared pointer
//! shared, and the excitation pointer copied as a plain (not owning) pointer.
class ExcitationEntry {
public:
  ExcitationEntry() = default;
  ExcitationEntry(const ExcitationEntry& other);
  ExcitationEntry(ExcitationEntry&& other) noexcept = default;
  ExcitationEntry& operator=(const ExcitationEntry& other);
  ExcitationEntry& operator=(ExcitationEntry&& other) = default;
  ~ExcitationEntry() = default;

  int int0 = -1;
  bool flag0 = false;
  int int1 = -1;
  std::uint64_t word0 = 0;
  std::unique_ptr<ExcitationObject> object; //!< owned; destroyed with the entry
  std::uint64_t word1 = 0;
  int int2 = 0;
  bool flag1 = false;
  int int3 = 0;
  int int4 = 1;
  int int5 = 0;
  int int6 = 0;
  int int7 = -1;
  StdVector<double> values;
  std::map<int, double> table;
  std::uint64_t word2 = 0;
  std::shared_ptr<const void> shared;
  std::uint32_t flags = 0; //!< four flags
  bool flag2 = false;
  int int8 = 0;
  Excitation* excitation = nullptr; //!< not owned
  std::uint64_t word3 = 0;
  int int9 = 0;
  std::uint64_t word4 = 0;
};

} // namespace Tessaron

#endif
