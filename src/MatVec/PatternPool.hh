#ifndef TESSARON_MATVEC_PATTERNPOOL_HH
#define TESSARON_MATVEC_PATTERNPOOL_HH

#include <vector>

#include "MatVec/SparsityPattern.hh"

namespace Tessaron {

//! Shares sparsity patterns among matrices of the same structure. Pattern
//! ids are 1-based and never reused. A user count of 0 means inserted but
//! not yet used, -1 means deleted (its pointer is null). A pattern is deleted
//! when its last user deregisters. The pool must outlive its users; it has
//! no lock and is used outside parallel regions.
class PatternPool {
public:
  PatternPool() = default;
  //! Reports patterns still alive on standard error; never throws and never
  //! deletes them, since their users may still read them.
  ~PatternPool();
  PatternPool(const PatternPool&) = delete;
  PatternPool& operator=(const PatternPool&) = delete;

  //! Takes ownership; returns the new pattern id.
  UInt InsertPattern(BaseSparsityPattern* pattern);
  //! One more user; the caller reads the returned pattern while registered.
  BaseSparsityPattern* RegisterUser(UInt patternId);
  //! One user less; the last one deletes the pattern.
  void DeRegisterUser(UInt patternId);
  //! Patterns ever inserted, deleted ones included.
  UInt GetNumPatterns() const { return static_cast<UInt>(patterns_.size()); }

private:
  std::vector<BaseSparsityPattern*> patterns_;
  std::vector<int> users_;
};

} // namespace Tessaron

#endif
