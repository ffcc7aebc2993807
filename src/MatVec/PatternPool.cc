/*
 * Counts the users of shared sparsity patterns in two parallel arrays, where pointer and user
 * count of a pattern sit at index id - 1. A pattern starts with count 0, each registration raises
 * the count, and the deregistration that brings it back to 0 deletes the pattern. Its slot stays
 * behind with a null pointer and count -1, so later calls can tell a deleted pattern from an id
 * never given out.
 */
#include "MatVec/PatternPool.hh"

#include <iostream>
#include <sstream>

#include "MatVec/SparseCounts.hh"

namespace Tessaron {

PatternPool::~PatternPool() {
  // Only a null pointer with a negative count is a normal end; a pattern inserted but never
  // registered is reported too.
  bool problem = false;
  for (std::size_t k = 0; k < patterns_.size(); ++k)
    problem = problem || patterns_[k] != nullptr || users_[k] >= 0;
  if (!problem)
    return;
  std::ostringstream report;
  report << "PatternPool::~PatternPool: Problem detected!\n";
  for (std::size_t k = 0; k < patterns_.size(); ++k)
    report << "PatternID: " << k + 1 << " no. users: " << users_[k] << "\n";
  std::cerr << "Ignore a Problem: " << report.str();
}

UInt PatternPool::InsertPattern(BaseSparsityPattern* pattern) {
  if (pattern == nullptr)
    RaiseError("You do not really want to insert a NULL pointer into the pattern pool, do you!");
  const UInt id = CheckedCount(patterns_.size() + 1, "PatternPool: number of patterns");
  patterns_.push_back(pattern);
  users_.push_back(0);
  return id;
}

BaseSparsityPattern* PatternPool::RegisterUser(UInt patternId) {
  const UInt n = GetNumPatterns();
  if (patternId < 1 || patternId > n)
    RaiseError("PatternPool::RegisterUser: patternID = '" << patternId
               << "' is not in range [1," << n << "]");
  const UInt k = patternId - 1;
  if (patterns_[k] != nullptr) {
    ++users_[k];
    return patterns_[k];
  }
  if (users_[k] < 0)
    RaiseError("PatternPool::RegisterUser: Sorry, but I must inform you that the pattern with ID = '"
               << patternId << "' has been deleted in the mean-time!");
  RaiseError("PatternPool::RegisterUser: Internal error! Darn! The pattern pointer is NULL, "
             << "but the usage count is '" << users_[k] << "'");
}

void PatternPool::DeRegisterUser(UInt patternId) {
  const UInt n = GetNumPatterns();
  if (patternId < 1 || patternId > n)
    RaiseError("PatternPool::DeRegisterUser: patternID = '" << patternId
               << "' is not in range [1," << n << "]");
  const UInt k = patternId - 1;
  if (patterns_[k] == nullptr) {
    if (users_[k] < 0)
      RaiseError("PatternPool::DeRegisterUser: Sorry, but I must inform you that the pattern "
                 << "with ID = '" << patternId << "' has already been deleted!");
    RaiseError("PatternPool::DeRegisterUser: Internal error! Darn! The pattern pointer is NULL, "
               << "but the usage count is '" << users_[k] << "'");
  }
  // Going below 0 here would give -1, the mark of a deleted pattern, while the pointer is still
  // set.
  if (users_[k] == 0)
    RaiseError("PatternPool::DeRegisterUser: No registered users for pattern '" << patternId
               << "'. So why do you want to de-register, honey?");
  // With two users the first call leaves 1; the second reaches 0 and ends the life of every
  // pointer RegisterUser returned for this id.
  if (--users_[k] == 0) {
    delete patterns_[k];
    patterns_[k] = nullptr;
    users_[k] = -1;
  }
}

} // namespace Tessaron
