#ifndef TESSARON_VELAX_ORDERING_SLOAN_HH
#define TESSARON_VELAX_ORDERING_SLOAN_HH

#include <cstdint>

#include "VELAX/Ordering/BaseOrdering.hh"

namespace Tessaron {

//! Sloan's profile and wavefront reduction: per connected component a
//! pseudo-peripheral start and end node from rooted level structures, then
//! numbering by the priority W1 * (distance from the end node) - W2 *
//! (current degree + 1), W1 = 1, W2 = 2. Profiles are summed in 64 bits.
class Sloan : public BaseOrdering {
public:
  Sloan(const NeighbourLists* lists, StdVector<UInt>* permutation)
      : BaseOrdering(lists, permutation) {}

  void Reorder() override;
  void GetReduction(double& oldProfile, double& newProfile) override;

private:
  //! A rooted level structure in 1-based arrays: the nodes level by level,
  //! and the position where each level starts (one past the end at depth + 1).
  struct Levels {
    std::vector<UInt> nodes;
    std::vector<UInt> starts;
    UInt depth = 0;
    UInt width = 0;
    bool aborted = false;
  };

  void BuildLevelStructure(UInt root, UInt maxWidth, Levels& levels);
  //! Start node and node count of the next unnumbered component; leaves the
  //! distance from the end node in the permutation of its nodes.
  void FindPseudoPeripheral(UInt& start, UInt& count);
  void NumberComponent(UInt count, UInt start);
  void CalcProfiles();
  UInt Degree(UInt node) const { return static_cast<UInt>((*lists_)[node - 1].size()); }

  UInt numbered_ = 0;
  Levels startLevels_;
  Levels endLevels_;
  std::vector<std::int64_t> status_;
  std::vector<std::int64_t> priority_;
  std::vector<UInt> mask_;
  UInt stamp_ = 0;
  std::vector<UInt> byDegree_;
  UInt cursor_ = 0;
  std::uint64_t oldProfile_ = 0;
  std::uint64_t newProfile_ = 0;
};

} // namespace Tessaron

#endif
