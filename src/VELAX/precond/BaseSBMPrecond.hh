#ifndef TESSARON_VELAX_PRECOND_BASESBMPRECOND_HH
#define TESSARON_VELAX_PRECOND_BASESBMPRECOND_HH

#include <memory>
#include <vector>

#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/precond/BasePrecond.hh"

namespace Tessaron {

//! Block-diagonal preconditioner of a block matrix: each diagonal block may
//! have a single-block preconditioner of its own, which this object owns;
//! the off-diagonal blocks are not used. Blocks without one are skipped by
//! Setup and Apply (their part of z stays as it was). Setup and Apply refuse
//! a matrix of another block count than the one it was made for. Its
//! information element is "SBMPrecond" below the given node.
class BaseSBMPrecond : public BasePrecond {
public:
  ~BaseSBMPrecond() override;

  void Setup(BaseMatrix& sysMat) override;
  void Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) override;
  //! Block (i, i) of the target receives block i's export; the blocks right
  //! of the diagonal are zeroed, those left of it are kept.
  void Export(BaseMatrix& target) override;
  PrecondType GetPrecondType() const override { return PRECOND_SBM_DIAG; }

  //! Sets up the preconditioner of every diagonal block that has one.
  virtual void Setup(SBM_Matrix& A);
  //! z_i = M_i^-1 r_i for every block i that has a preconditioner.
  virtual void Apply(const SBM_Matrix& A, const SBM_Vector& r, SBM_Vector& z);
  //! Hands over the preconditioner of block (counted from 0), which this
  //! object owns from then on; when this raises, the caller keeps p.
  virtual void SetPrecond(UInt block, BasePrecond* p);

  UInt GetNumBlocks() const { return numBlocks; }
  //! The preconditioner of block (from 0), or null.
  BasePrecond* GetBlockPrecond(UInt block) const;

protected:
  BaseSBMPrecond(UInt numBlocks, ParamPtr info);

  //! Called before block i's preconditioner is applied.
  virtual void BeforeBlockApply(UInt, const StdMatrix&, const SingleVector&) {}

  UInt numBlocks = 0;
  std::vector<std::unique_ptr<BasePrecond>> blockPreconds;

private:
  void CheckBlockCount(const SBM_Matrix& A, const char* operation) const;
  //! Diagonal block i of A, refused when missing.
  static StdMatrix& DiagonalBlock(const SBM_Matrix& A, UInt i, const char* operation);
};

} // namespace Tessaron

#endif
