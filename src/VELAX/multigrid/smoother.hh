#ifndef TESSARON_VELAX_MULTIGRID_SMOOTHER_HH
#define TESSARON_VELAX_MULTIGRID_SMOOTHER_HH

#include <cstdint>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! A smoother of one multigrid level: sweeps that reduce the oscillating
//! part of the error of sol for A sol = rhs.
template <class T>
class Smoother {
public:
  virtual ~Smoother() = default;
  //! Prepares the smoother for A; false when A cannot be smoothed.
  virtual bool Setup(const StdMatrix&) {
    isSetup = true;
    return true;
  }
  //! One sweep; pass is 0 before and 1 after the coarse correction. Sets
  //! itself up first when it is not or when forceSetup is given.
  virtual void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
                      bool forceSetup) = 0;
  //! count sweeps of Smooth; zeroStart tells that sol holds zeros, which a
  //! smoother may use to skip work (the result stays the same).
  virtual void SmoothSweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
                            int count, bool /*zeroStart*/) {
    for (int s = 0; s < count; ++s)
      Smooth(A, rhs, sol, pass, false);
  }
  //! The smoothing before the coarse correction and the restriction in one
  //! pass: count sweeps (from sol = 0 when zeroStart), then
  //! coarse = P^T (rhs - A sol). False, with nothing done, when the
  //! smoother has no such pass; the caller then takes the steps one by one.
  //! rowWeights, when given, holds the one value all entries of a row of P
  //! share (UniformRowWeights), which the pass then reads instead of P's.
  virtual bool SmoothRestrict(const StdMatrix& /*A*/, const Vector<T>& /*rhs*/,
                              Vector<T>& /*sol*/, int /*count*/, bool /*zeroStart*/,
                              const CRS_Matrix<Double>& /*P*/, Vector<T>& /*coarse*/,
                              const Double* /*rowWeights*/ = nullptr) {
    return false;
  }
  //! The prolongation and the smoothing after the coarse correction in one
  //! pass: sol += P coarse, then count sweeps; false as above.
  virtual bool ProlongSmooth(const StdMatrix& /*A*/, const Vector<T>& /*rhs*/,
                             Vector<T>& /*sol*/, int /*count*/, const CRS_Matrix<Double>& /*P*/,
                             const Vector<T>& /*coarse*/, const Double* /*rowWeights*/ = nullptr) {
    return false;
  }
  virtual void Reset() { isSetup = false; }

protected:
  //! The set-up a sweep needs first; false when there is nothing to smooth with.
  bool Prepare(const StdMatrix& A, bool forceSetup) {
    return (isSetup && !forceSetup) || Setup(A);
  }

  bool isSetup = false;
};

//! The raw compressed-row arrays the smoothers loop over.
template <class T>
struct SmootherRows {
  UInt n;
  const UInt* rowPtr;
  const UInt* colInd;
  const UInt* diagPos;
  const T* val;
};

//! A matrix in a smaller form for the fused passes, where it admits one:
//! every column within 2^15 of its row, stored as the offset to the row,
//! and at most 256 distinct values (as bits), stored as an index into a
//! table of them. The sweeps multiply by the same doubles in the same
//! order, with a quarter of the bytes to read.
template <class T>
struct CompactRows {
  std::vector<std::int16_t> offset;
  std::vector<std::uint8_t> valueIndex;
  std::vector<T> table;
  //! The arrays of the matrix this form was built from.
  const UInt* rowPtr = nullptr;
  const UInt* colInd = nullptr;
  const T* val = nullptr;

  //! Builds the form of a; false, and empty, when a does not admit it.
  bool Build(const SmootherRows<T>& a);
  //! Built from these very arrays.
  bool Describes(const SmootherRows<T>& a) const {
    return rowPtr != nullptr && a.rowPtr == rowPtr && a.colInd == colInd && a.val == val;
  }
  void Clear();
};

//! The common part of the point smoothers: the reciprocal diagonal of the
//! matrix they were set up with and the damping factor.
template <class T>
class PointSmoother : public Smoother<T> {
public:
  //! False for a missing, zero or non-finite diagonal.
  bool Setup(const StdMatrix& A) override;
  void Reset() override;

  double omega = 1.0;

protected:
  std::vector<T> invDiag;
  int size = 0;
};

//! Damped point Jacobi: x += omega D^-1 (rhs - A x), all rows from the old x.
template <class T>
class Jacobi : public PointSmoother<T> {
public:
  Jacobi() { this->omega = 2.0 / 3.0; }
  ~Jacobi() override { Reset(); }
  bool Setup(const StdMatrix& A) override;
  void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
              bool forceSetup) override;
  //! The sweeps alternate between sol and a work vector (one copy at most);
  //! from zero the first sweep is omega D^-1 rhs without a product.
  void SmoothSweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass, int count,
                    bool zeroStart) override;
  void Reset() override;

  //! The fused passes: the same numbers as SmoothSweeps, CompRes and the
  //! products with P^T and P, but the rows go block by block as a
  //! wavefront, so that all sweeps read a block of A while it is in cache.
  //! False, with nothing done, where that does not apply (a large level on
  //! several threads, where the row-parallel steps serve; one sweep that
  //! reads and writes sol).
  bool SmoothRestrict(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int count,
                      bool zeroStart, const CRS_Matrix<Double>& P, Vector<T>& coarse,
                      const Double* rowWeights = nullptr) override;
  bool ProlongSmooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int count,
                     const CRS_Matrix<Double>& P, const Vector<T>& coarse,
                     const Double* rowWeights = nullptr) override;

private:
  void Sweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int count, bool zeroStart,
              bool forceSetup);
  //! One step of a fused pass over blocks of rows.
  struct Stage {
    int kind;       //!< FROM_ZERO, SWEEP, RESIDUAL or PROLONG
    int in, out;    //!< vectors read through A and written: SOL, WORK0, WORK1, NONE
    int guard = -1; //!< the stage that must have passed every reader of a block before this one
                    //!< overwrites it, or -1
    UInt done = 0;  //!< blocks finished
  };
  //! The stages of a fused pass: PROLONG first (prolongFirst) or the first sweep
  //! from zero (zeroStart), count sweeps that end in sol, then RESIDUAL
  //! (restrictLast); with their guards. False when a stage would overwrite its
  //! own input.
  bool PlanStages(bool prolongFirst, int count, bool zeroStart, bool restrictLast);
  //! The block tables of A for the fused passes.
  void SetupBlocks(const SmootherRows<T>& a);
  //! Runs the planned stages over all blocks.
  void RunStages(const SmootherRows<T>& a, const T* rhs, T* sol, const CRS_Matrix<Double>& P,
                 T* coarseOut, const T* coarseIn);
  void Advance(int s, UInt block, const SmootherRows<T>& a, const T* rhs, T* sol,
               const CRS_Matrix<Double>& P, T* coarseOut, const T* coarseIn);
  bool Fusable(UInt rows) const;
  //! The shared value of every row of P during a pass, or null.
  const Double* pWeights = nullptr;

  std::vector<T> work;
  std::vector<T> work2;
  //! The set-up matrix in compact form, where it admits one.
  CompactRows<T> compact;
  //! Per block of rows: the last block its rows read (running maximum) and
  //! the last block whose rows read it.
  std::vector<UInt> reach;
  std::vector<UInt> lastReader;
  std::vector<Stage> stages;
};

//! Forward point Gauss-Seidel with over-relaxation omega: every row uses
//! the values already updated in the sweep.
template <class T>
class GaussSeidel : public PointSmoother<T> {
public:
  ~GaussSeidel() override { this->Reset(); }
  void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
              bool forceSetup) override;
};

//! Per row of P the value all its stored entries share (0 for an empty
//! row); empty when some row holds different values. Equal-weight
//! interpolations have one value a row, so a pass over P need not read
//! P's values.
std::vector<Double> UniformRowWeights(const CRS_Matrix<Double>& P);

//! A as the compressed-row matrix of the smoothers, or an error.
template <class T>
const CRS_Matrix<T>& SmootherMatrix(const StdMatrix& A);
template <class T>
SmootherRows<T> RowsOf(const StdMatrix& A);

extern template struct CompactRows<Double>;
extern template struct CompactRows<Complex>;
extern template class PointSmoother<Double>;
extern template class PointSmoother<Complex>;
extern template class Jacobi<Double>;
extern template class Jacobi<Complex>;
extern template class GaussSeidel<Double>;
extern template class GaussSeidel<Complex>;

} // namespace Tessaron

#endif
