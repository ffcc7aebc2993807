#ifndef TESSARON_MATVEC_SBM_VECTOR_HH
#define TESSARON_MATVEC_SBM_VECTOR_HH

#include "MatVec/SingleVector.hh"

namespace Tessaron {

//! Vector of blocks, one single vector (or none) per block, matching the
//! blocks of a block matrix. Every operation works block by block. An owning
//! block vector deletes its blocks; a weak view shares the leading blocks of
//! another block vector and never deletes, resizes or replaces them.
class SBM_Vector : public BaseVector {
public:
  //! Owning; numBlocks empty blocks of the entry type (none for type 0).
  SBM_Vector(UInt numBlocks, MatrixEntryType type);
  //! Owning, without blocks.
  explicit SBM_Vector(MatrixEntryType type);
  //! Weak view of the first numBlocks blocks of src.
  SBM_Vector(const SBM_Vector& src, UInt numBlocks);
  SBM_Vector(const SBM_Vector&) = delete;
  ~SBM_Vector() override;

  //! Number of blocks.
  UInt GetSize() const override { return numBlocks_; }
  void Resize(UInt n) override;
  void Init() override;
  std::string ToString(ToStringFormat format = ToStringFormat(2), const std::string& separator = "",
                       int precision = -1) const override;
  MatrixEntryType GetEntryType() const override { return entryType_; }
  //! One file set per block: baseName, or baseName_i with several blocks.
  void Export(const std::string& baseName, MatrixOutputFormat format) const override;

  void Add(const Complex& a, const BaseVector& x, const Complex& b, const BaseVector& y) override;
  void Add(Double a, const BaseVector& x, Double b, const BaseVector& y) override;
  void Add(const Complex& a, const BaseVector& x) override;
  void Add(Double a, const BaseVector& x) override;
  void Add(const BaseVector& x) override;
  void Axpy(const Complex& a, const BaseVector& x) override;
  void Axpy(Double a, const BaseVector& x) override;
  void Inner(const BaseVector& x, Complex& result) const override;
  void Inner(const BaseVector& x, Double& result) const override;
  Double NormL2() const override;

  BaseVector& operator=(const BaseVector& x) override;
  SBM_Vector& operator=(const SBM_Vector& x);

  void ScalarDiv(const Complex& a) override;
  void ScalarDiv(Double a) override;
  void ScalarMult(const Complex& a) override;
  void ScalarMult(Double a) override;

  //! Block i; refuses a block that is not set.
  SingleVector& GetSubVector(UInt i);
  const SingleVector& GetSubVector(UInt i) const;
  //! Takes v as block i and owns it from then on (when this raises, the
  //! caller keeps v). The previous block is deleted unless it is v itself.
  void SetSubVector(SingleVector* v, UInt i);
  //! Block i or null.
  const SingleVector* GetBlock(UInt i) const;
  bool OwnsBlocks() const { return ownsBlocks_; }

private:
  //! Operand of a block-wise operation, with at least this many blocks.
  const SBM_Vector& Narrow(const BaseVector& x) const;
  void CheckIndex(UInt i) const;
  void DeleteBlocks(UInt from);
  //! Applies op(this block, operand block) where both are present.
  template <class Op> void ForEachBlock(const BaseVector& x, Op op);
  template <class Op> void ForEachBlockPair(const BaseVector& x, const BaseVector& y, Op op);
  template <class R> void BlockInner(const BaseVector& x, R& result) const;

  StdVector<SingleVector*> blocks_;
  UInt numBlocks_ = 0;
  bool ownsBlocks_ = true;
  MatrixEntryType entryType_ = MatrixEntryType(0);
};

} // namespace Tessaron

#endif
