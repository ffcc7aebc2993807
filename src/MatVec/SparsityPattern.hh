#ifndef TESSARON_MATVEC_SPARSITYPATTERN_HH
#define TESSARON_MATVEC_SPARSITYPATTERN_HH

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Polymorphic base of the patterns kept in a PatternPool; the pool deletes
//! them through it.
class BaseSparsityPattern {
public:
  virtual ~BaseSparsityPattern() {}
};

//! The arrays of a compressed-row pattern, owned and freed (new[]) by the
//! pattern. numRows and numEntries are the sizes the arrays were made for,
//! so that a matrix taking the pattern from a pool can check that it fits.
struct PatternArrays {
  UInt* colInd = nullptr;
  UInt* rowPtr = nullptr;
  UInt* diagPtr = nullptr;
  UInt numRows = 0;
  UInt numEntries = 0;
};

//! The arrays of one compressed-row pattern, owned by the pattern.
class CompressedRowPattern : public BaseSparsityPattern {
public:
  explicit CompressedRowPattern(const PatternArrays& arrays) : arrays_(arrays) {}
  ~CompressedRowPattern() override;
  CompressedRowPattern(const CompressedRowPattern&) = delete;
  CompressedRowPattern& operator=(const CompressedRowPattern&) = delete;
  const PatternArrays& GetArrays() const { return arrays_; }
  //! Forgets the arrays without freeing them.
  void Release() { arrays_ = PatternArrays(); }

private:
  PatternArrays arrays_;
};

//! Pattern of a compressed-row matrix: column indices, row pointers and the
//! position of each row's diagonal.
class CRS_Pattern : public CompressedRowPattern {
public:
  using CompressedRowPattern::CompressedRowPattern;
};

//! Pattern of a symmetric compressed-row matrix; its diagonal array stays empty.
class SCRS_Pattern : public CompressedRowPattern {
public:
  using CompressedRowPattern::CompressedRowPattern;
};

} // namespace Tessaron

#endif
