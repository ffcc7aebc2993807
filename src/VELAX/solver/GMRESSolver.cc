/*
 * Solves linear systems by restarted GMRES with the preconditioner applied from the right, for
 * plain vectors and block vectors alike. Solve puts the residual into the first basis vector and
 * hands it to Cycle, which builds a Krylov basis, corrects x and uses that vector up as scratch
 * space. Solve therefore recomputes the true residual after each cycle, both to restart from it
 * and to confirm convergence. Configure must have sized the basis, rotations and Hessenberg
 * storage before a cycle runs.
 */
#include "VELAX/solver/GMRESSolver.hh"

#include <cmath>
#include <iostream>

#include "General/Exception.hh"
#include "MatVec/BlockedSum.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/solver/SolverVectors.hh"

namespace Tessaron {

namespace {

// Real types are returned as they are because std::conj of a double yields a std::complex, which
// would not fit T.
template <class T> T Conj(const T& v) {
  if constexpr (IsComplexV<T>)
    return std::conj(v);
  else
    return v;
}

template <class T> Vector<T>& Narrow(BaseVector& v) { return dynamic_cast<Vector<T>&>(v); }

//! The contiguous parts of a work vector: itself, or the blocks of a block
//! vector in block order.
template <class T> std::vector<T*> Segments(BaseVector& v) {
  // These raw pointers refer to the vector's own storage, so they have to be rebuilt whenever the
  // vector is replaced.
  if (auto* single = dynamic_cast<Vector<T>*>(&v))
    return {single->GetPointer()};
  auto& blocks = dynamic_cast<SBM_Vector&>(v);
  std::vector<T*> parts(blocks.GetSize());
  for (UInt b = 0; b < blocks.GetSize(); ++b)
    parts[b] = Narrow<T>(blocks.GetSubVector(b)).GetPointer();
  return parts;
}

//! Sum over the segments of ReduceSum(len[s], term(s, k)), in segment order.
template <class R, class F>
R SegmentSum(const std::vector<UInt>& len, const F& term) {
  R sum = R(0.0);
  for (std::size_t s = 0; s < len.size(); ++s)
    sum += ReduceSum<R>(len[s], [&](UInt k) { return term(s, k); });
  return sum;
}

//! Modified Gram-Schmidt of y against v_1 .. v_i, one pass over y per basis
//! vector: the update by v_j and the product with v_{j+1} (or, after the
//! last, the squared norm) share a loop. Vectors are given as segments of
//! lengths len. h[j] receives the coefficients; returns ||y||^2 after the
//! orthogonalisation.
template <class T>
Double Orthogonalise(const std::vector<T*>& y, const std::vector<const std::vector<T*>*>& basis,
                     const std::vector<UInt>& len, std::vector<T>& h) {
  // The basis must not be empty and h needs one entry per basis vector. Three vectors take four
  // passes: a product, two combined update-and-product passes, then an update with the norm.
  const UInt count = UInt(basis.size());
  const auto& first = *basis[0];
  h[0] = SegmentSum<T>(len, [&](std::size_t s, UInt k) { return y[s][k] * Conj(first[s][k]); });
  for (UInt j = 0; j + 1 < count; ++j) {
    const auto& v = *basis[j];
    const auto& next = *basis[j + 1];
    const T coef = h[j];
    h[j + 1] = SegmentSum<T>(len, [&](std::size_t s, UInt k) {
      // The update must precede the product: modified Gram-Schmidt projects the already reduced y,
      // and each entry may be visited only once.
      y[s][k] -= coef * v[s][k];
      return y[s][k] * Conj(next[s][k]);
    });
  }
  const auto& last = *basis[count - 1];
  const T coef = h[count - 1];
  return SegmentSum<Double>(len, [&](std::size_t s, UInt k) {
    y[s][k] -= coef * last[s][k];
    return std::norm(y[s][k]);
  });
}

} // namespace

template <class T>
GMRESSolver<T>::GMRESSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "gmres");
}

template <class T>
void GMRESSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void GMRESSolver<T>::Setup(BaseMatrix& A) {
  Configure(A);
}

template <class T>
void GMRESSolver<T>::Configure(const BaseMatrix& A) {
  RequireXml();
  const UInt nA = ScalarColumns(A);
  UInt mNew = Setting("maxKrylovDim", UInt(50));
  console_ = Setting("consoleConvergence", false);
  if (nA < mNew) {
    RaiseWarning("maxKrylovDim = " << mNew << " exceeds matrix " << " dimension = " << nA
                 << ". Using " << nA << " instead.");
    mNew = nA;
  }
  // Cycle runs steps 1 to m_ - 1, so a dimension of 1 would give none. A one-column matrix is
  // clamped to 1 above and ends here too.
  if (mNew < 2)
    RaiseError("gmres solver: a Krylov dimension of " << mNew
               << " leaves no Arnoldi step in a cycle; it must be at least 2");
  if (c_.size() < mNew) {
    c_.assign(mNew, 0.0);
    s_.assign(mNew, T(0.0));
  }
  if (!w_ || nA != n_ || w_->GetEntryType() != A.GetEntryType() || A.GetStructureType() == SBM)
    w_ = NewVectorLike(A);
  if (g_.GetSize() < mNew + 1)
    g_.Resize(mNew + 1);
  // The size test comes before V_[1] is read, since an empty V_ has no such element. Block vectors
  // are renewed every time, as the total size says nothing about the block layout.
  const bool rebuild = m_ != mNew || V_.size() != mNew + 1 || !V_[1] || n_ != nA ||
                       V_[1]->GetEntryType() != A.GetEntryType() || A.GetStructureType() == SBM;
  m_ = mNew;
  n_ = nA;
  hessenberg_.assign(std::size_t(m_ + 1) * (m_ + 1), T(0.0));
  if (rebuild) {
    V_.clear();
    V_.resize(m_ + 1);
    segments_.assign(m_ + 1, {});
    // Numbering starts at 1 as in the algorithm; V_[0] stays null.
    for (UInt i = 1; i <= m_; ++i) {
      V_[i] = NewVectorLike(A);
      segments_[i] = Segments<T>(*V_[i]);
    }
    lengths_.clear();
    if (auto* blocks = dynamic_cast<SBM_Vector*>(V_[1].get()))
      for (UInt b = 0; b < blocks->GetSize(); ++b)
        lengths_.push_back(blocks->GetSubVector(b).GetSize());
    else
      lengths_.push_back(nA);
  }
}

// Expects the residual in V_[1] and its nonzero norm in beta. Returns the number of Arnoldi steps
// used; converged reflects only the running estimate, not a recomputed residual.
template <class T>
UInt GMRESSolver<T>::Cycle(const BaseMatrix& A, BaseVector& x, Double beta, Double threshold,
                           bool& converged) {
  converged = false;
  V_[1]->ScalarDiv(T(beta));
  g_.Init();
  g_[1] = T(beta);
  UInt k = m_ - 1;
  for (UInt i = 1; i <= m_ - 1; ++i) {
    precond->Apply(A, *V_[i], *w_);
    BaseVector& next = *V_[i + 1];
    A.Mult(*w_, next);
    // A penalty system runs on W A: the estimate |g| is then the weighed
    // residual norm the stopping rule asks for.
    Weigh(next);
    basis_.resize(i);
    coefs_.resize(i);
    for (UInt j = 1; j <= i; ++j)
      basis_[j - 1] = &segments_[j];
    const Double sub = std::sqrt(Orthogonalise(segments_[i + 1], basis_, lengths_, coefs_));
    for (UInt j = 1; j <= i; ++j)
      H(j, i) = coefs_[j - 1];
    H(i + 1, i) = T(sub);
    // With a zero norm there is no next direction; the vector stays unscaled and the loop ends
    // below.
    if (sub != 0.0)
      next.ScalarDiv(T(sub));
    for (UInt j = 1; j + 1 <= i; ++j) {
      // The old value is kept because the next line overwrites it while the line after still needs
      // it.
      const T t = H(j, i);
      H(j, i) = c_[j] * t + s_[j] * H(j + 1, i);
      H(j + 1, i) = c_[j] * H(j + 1, i) - Conj(s_[j]) * t;
    }
    rotation_.ComputeGivensRotation(H(i, i), H(i + 1, i), c_[i], s_[i], H(i, i));
    H(i + 1, i) = T(0.0);
    // g_[i + 1] must be set before g_[i] is overwritten. With beta = 5 and a first column (3, 4),
    // c = 0.6 and s = 0.8 give g = (3, -4), so the residual estimate is 4.
    g_[i + 1] = -Conj(s_[i]) * g_[i];
    g_[i] = c_[i] * g_[i];
    if (sub == 0.0 || threshold >= std::abs(g_[i + 1])) {
      // A zero subdiagonal means the Krylov space is invariant: the update
      // of this cycle is exact.
      converged = true;
      k = i;
      break;
    }
  }
  // Back substitution with the upper triangle, in place in g.
  for (UInt j = k; j >= 1; --j) {
    T sum = g_[j];
    for (UInt l = j + 1; l <= k; ++l)
      sum -= H(j, l) * g_[l];
    g_[j] = sum / H(j, j);
  }
  // The first basis vector doubles as the accumulator, so it is scaled before the others are
  // added.
  BaseVector& update = *V_[1];
  update.ScalarMult(g_[1]);
  for (UInt j = 2; j <= k; ++j)
    update.Add(g_[j], *V_[j]);
  // The basis spans the preconditioned unknown; one application to the finished combination maps
  // it back to a correction of x.
  precond->Apply(A, update, *w_);
  x.Add(*w_);
  return k;
}

template <class T>
void GMRESSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  RequirePrecond();
  CheckOperands(A, b, x);
  Configure(A);
  BaseVector& v1 = *V_[1];
  A.CompRes(v1, x, b);
  const Double tol = Setting("tol", 1e-6);
  Double r0Norm = 0.0;
  const Double threshold = InitStoppingCriterion(tol, b, v1, r0Norm, false);
  Weigh(v1);
  // This limits restart cycles, not Arnoldi steps; the default allows a single cycle.
  const int maxIter = Setting("maxIter", 1);
  Double beta = r0Norm;
  UInt total = 0, k = 0;
  int cycles = 0;
  // A zero initial residual skips the loop, which would otherwise divide by beta.
  bool converged = beta == 0.0;
  const bool refused = RefuseNonFinite(beta);
  if (!refused)
    while (!converged && cycles < maxIter) {
      ++cycles;
      bool cycleConverged = false;
      k = Cycle(A, x, beta, threshold, cycleConverged);
      A.CompRes(v1, x, b);
      Weigh(v1);
      beta = v1.NormL2();
      total += k;
      if (console_)
        PrintResidual(int(total), beta);
      // The estimate can drift from the true residual through rounding, so both must agree;
      // otherwise another cycle starts from the recomputed residual.
      if (cycleConverged && (threshold >= beta || beta == 0.0))
        converged = true;
      if (!IsFiniteNorm(beta))
        break;
    }
  ParamNode::SharedPtr solver = infoNode->Get("process")->Get("solver", ParamNode::APPEND);
  const bool single = maxIter == 1;
  // With maxIter above 1, cycles of 49 and 12 steps are reported as numIter 2 and numGlobalIter
  // 61; with maxIter 1 both hold the step count.
  solver->Get("numIter")->SetValue(int(single ? k : UInt(cycles)));
  solver->Get("numGlobalIter")->SetValue(int(single ? k : total));
  solver->Get("finalNorm")->SetValue(beta);
  solver->Get("solutionIsOkay")->SetValue(converged);
}

template class GMRESSolver<Double>;
template class GMRESSolver<Complex>;

} // namespace Tessaron
