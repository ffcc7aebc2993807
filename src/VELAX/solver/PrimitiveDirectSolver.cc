/*
 * Factorises a square sparse matrix and solves with it through a PARDISO-style call interface.
 * Setup copies the matrix into 1-based int arrays and runs analysis and numeric factorisation, and
 * Solve runs the solve phase on the same handle and arrays. Release frees what the handle owns and
 * is called before each new factorisation, after a failed one and on destruction.
 */
#include "VELAX/solver/PrimitiveDirectSolver.hh"

#include <climits>

#include "General/Exception.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Vector.hh"
#include "VELAX/external/suitesparse/PardisoLayer.hh"

namespace Tessaron {

namespace {

//! Real and complex non-symmetric matrix types of the layer.
template <class T> constexpr int MatrixType() { return IsComplexV<T> ? 13 : 11; }

} // namespace

template <class T>
PrimitiveDirectSolver<T>::PrimitiveDirectSolver(ParamPtr xmlNode, ParamPtr info) {
  xml = std::move(xmlNode);
  infoNode = std::move(info);
}

template <class T>
PrimitiveDirectSolver<T>::~PrimitiveDirectSolver() {
  // A destructor must not let an exception out, as that would end the program, so an error while
  // freeing is dropped.
  try {
    Release();
  } catch (...) {
  }
}

template <class T>
void PrimitiveDirectSolver<T>::Release() {
  if (!factorised_)
    return;
  // Cleared before the call, so a second Release does nothing, even if this one fails. Phase -1
  // frees all memory held under the handle.
  factorised_ = false;
  int phase = -1, one = 1, error = 0, msglvl = 0;
  PardisoLayer::pardiso(handle_, &one, &one, &mtype_, &phase, &n_, nullptr, nullptr, nullptr,
                        nullptr, &one, iparm_, &msglvl, nullptr, nullptr, &error);
}

template <class T>
void PrimitiveDirectSolver<T>::Setup(BaseMatrix& A) {
  const auto* crs = dynamic_cast<const CRS_Matrix<T>*>(&A);
  if (crs == nullptr)
    RaiseError("PardisoSolver only works with (S)CRS_Matrix class!");
  if (crs->GetNumRows() != crs->GetNumCols())
    RaiseError("Direct solver: a " << crs->GetNumRows() << " x " << crs->GetNumCols()
               << " matrix is not square");
  // The last 1-based row pointer is the entry count plus one, so a count of INT_MAX - 1 still just
  // fits into an int.
  if (crs->GetNnz() >= UInt(INT_MAX))
    RaiseError("Direct solver: " << crs->GetNnz() << " entries are too many for 32-bit indices");
  // Has to come before n_ and the arrays change, since the old factor is freed with its own
  // dimension. A matrix rejected above leaves the old factor intact.
  Release();
  n_ = int(crs->GetNumRows());
  const UInt nnz = crs->GetNnz();
  const UInt* rp = crs->GetRowPointer();
  const UInt* ci = crs->GetColPointer();
  ia_.resize(std::size_t(n_) + 1);
  ja_.resize(nnz);
  // Shifts to 1-based indices: row pointers 0, 2, 5 become 1, 3, 6.
  for (int i = 0; i <= n_; ++i)
    ia_[i] = int(rp[i]) + 1;
  for (UInt k = 0; k < nnz; ++k)
    ja_[k] = int(ci[k]) + 1;
  values_.assign(crs->GetDataPointer(), crs->GetDataPointer() + nnz);
  if (n_ == 0)
    return;
  mtype_ = MatrixType<T>();
  PardisoLayer::pardisoinit(handle_, &mtype_, iparm_);
  iparm_[7] = 0; // no iterative refinement
  int one = 1, error = 0, msglvl = 0;
  // Phase 11 analyses the pattern and phase 22 computes the numeric factor.
  for (int phase : {11, 22}) {
    PardisoLayer::pardiso(handle_, &one, &one, &mtype_, &phase, &n_, values_.data(), ia_.data(),
                          ja_.data(), nullptr, &one, iparm_, &msglvl, nullptr, nullptr, &error);
    // Set before the error test, because even a failed phase may have left memory under the
    // handle, and Release does nothing without this flag.
    factorised_ = true;
    if (error != 0) {
      Release();
      RaiseError("Direct solver: the factorisation of the " << n_ << " x " << n_
                 << " matrix failed with error " << error
                 << (error == -4 ? " (singular matrix)" : ""));
    }
  }
}

template <class T>
void PrimitiveDirectSolver<T>::Solve(const BaseMatrix&, const BaseVector& rhs, BaseVector& sol) {
  const auto& b = dynamic_cast<const Vector<T>&>(rhs);
  auto& x = dynamic_cast<Vector<T>&>(sol);
  if (b.GetSize() != UInt(n_) || x.GetSize() != UInt(n_))
    RaiseError("Direct solver: factorised for " << n_ << " rows, given vectors of sizes "
               << b.GetSize() << " and " << x.GetSize());
  // An empty matrix is never factorised, so this return must precede the test of factorised_.
  if (n_ == 0)
    return;
  if (!factorised_)
    RaiseError("Direct solver: Solve before a successful Setup");
  // Phase 33 does the forward and backward substitution. The interface takes a non-const
  // right-hand side, hence the cast below.
  int phase = 33, one = 1, error = 0, msglvl = 0;
  PardisoLayer::pardiso(handle_, &one, &one, &mtype_, &phase, &n_, values_.data(), ia_.data(),
                        ja_.data(), nullptr, &one, iparm_, &msglvl,
                        const_cast<T*>(b.GetPointer()), x.GetPointer(), &error);
  if (error != 0)
    RaiseError("Direct solver: the solve failed with error " << error);
}

template class PrimitiveDirectSolver<Double>;
template class PrimitiveDirectSolver<Complex>;

} // namespace Tessaron
