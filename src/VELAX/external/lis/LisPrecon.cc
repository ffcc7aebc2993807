// The preconditioners of the iterative-solver layer: point Jacobi and
// block Jacobi over diagonal blocks of BLOCK_JACOBI_SIZE consecutive
// unknowns (the last block takes the rest), each inverted by Gauss-Jordan
// elimination with partial pivoting; the suite's SSOR, ILU(k) and algebraic
// multigrid on a copy of the matrix; the threshold ILU (LisIlut.cc).

#include <cmath>
#include <utility>

#include "General/Exception.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Vector.hh"
#include "VELAX/external/lis/LisInternals.hh"
#include "VELAX/precond/ILUK_Precond.hh"
#include "VELAX/precond/MGPrecond.hh"
#include "VELAX/precond/SSORPrecond.hh"
#include "VELAX/utils/math/GaussJordan.hh"

namespace Tessaron::lis {

namespace {

// A matrix of 10 unknowns gives the blocks 0-3, 4-7 and 8-9.
inline constexpr LIS_INT BLOCK_JACOBI_SIZE = 4;

} // namespace

// Keeps the preconditioner together with the matrix it was built on, because Apply passes that
// matrix again. The matrix is declared first and therefore destroyed last. r and z are scratch
// space of the const Apply, so one object serves one call at a time.
struct SuitePrecon {
  std::unique_ptr<CRS_Matrix<Double>> matrix;
  std::unique_ptr<BasePrecond> precond;
  mutable Vector<Double> r, z;
};

namespace {

//! The suite's preconditioner for type (2 iluk, 3 ssor, 7 saamg) on a copy
//! of A; its set-up report and settings stay inside the layer.
int BuildSuitePrecon(const Csr& A, int type, const Options& o, PreconObject& M) {
  try {
    auto s = std::make_shared<SuitePrecon>();
    s->matrix = std::make_unique<CRS_Matrix<Double>>(UInt(A.n), A.ptr[A.n], A.ptr, A.index, A.value);
    s->matrix->ConvertToSubFormat(type == 7 ? LEX_DIAG_FIRST : LEX);
    auto xml = std::make_shared<ParamNode>(ParamNode::INSERT);
    auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
    CRS_Matrix<Double>& m = *s->matrix;
    if (type == 3) {
      xml->Get("omega")->SetValue(o.ssorOmega);
      s->precond = std::make_unique<SSORPrecond<Double>>(m, xml, info);
      s->precond->Setup(m);
    } else if (type == 2) {
      xml->Get("level")->SetValue(o.iluFill);
      s->precond = std::make_unique<ILUK_Precond<Double>>(m, xml, info);
      s->precond->Setup(m);
    } else {
      // A theta of zero or below leaves alpha unset in the node.
      if (o.saamgTheta > 0.0)
        xml->Get("alpha")->SetValue(o.saamgTheta);
      s->precond = std::make_unique<MGPrecond<Double>>(m, xml, info);
      s->precond->SetupAux(m, m, 0, {}, {});
    }
    s->r.Resize(UInt(A.n));
    s->z.Resize(UInt(A.n));
    // M takes the result only after the set-up went through; an Exception before this leaves
    // M.suite as it was.
    M.suite = std::move(s);
  } catch (const Exception&) {
    // Every suite Exception becomes this one code, whatever its cause; exceptions of other types
    // pass on to the caller.
    return LIS_BREAKDOWN;
  }
  return LIS_SUCCESS;
}

} // namespace

// The three excluded numbers are those that Apply hands to the suite, where the transposed flag is
// not passed on.
bool IsTransposablePrecond(int number) { return number != 2 && number != 3 && number != 7; }

int BuildPrecon(const Csr& A, const Options& o, PreconObject& M) {
  const int type = o.precond;
  M.type = type;
  M.n = A.n;
  if (type == 0)
    return LIS_SUCCESS;
  if (type == 2 || type == 3 || type == 7)
    return BuildSuitePrecon(A, type, o, M);
  if (type == 8 || type == 9)
    return BuildIlut(A, type == 9 ? o.ilutDrop : o.ilucDrop, type == 9 ? o.ilutRate : o.ilucRate, M);
  if (type != 1 && type != 10)
    return LIS_NOT_IMPLEMENTED;
  M.blockSize = type == 1 ? 1 : BLOCK_JACOBI_SIZE;
  const LIS_INT bs = M.blockSize;
  // Each block gets bs * bs places, the short last one too: n = 10 and bs = 4 reserve 3 * 16 = 48
  // values, of which the last block uses only 4 of its 16.
  M.inverse.assign(std::size_t(((A.n + bs - 1) / bs) * bs * bs), 0.0);
  for (LIS_INT first = 0; first < A.n; first += bs) {
    const LIS_INT m = std::min(bs, A.n - first);
    // Block first / bs starts at (first / bs) * bs * bs, which is first * bs: 32 for first = 8 and
    // bs = 4.
    double* block = M.inverse.data() + std::size_t(first) * bs;
    for (LIS_INT i = first; i < first + m; ++i)
      for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
        const LIS_INT j = LIS_INT(A.index[k]);
        // Couplings to other blocks are dropped and repeated entries add up. The row stride is m,
        // not bs, and Apply has to read the block the same way.
        if (j >= first && j < first + m)
          block[(i - first) * m + (j - first)] += A.value[k];
      }
    if (!InvertGaussJordan(std::size_t(m), block))
      return LIS_BREAKDOWN;
  }
  return LIS_SUCCESS;
}

void PreconObject::Apply(const double* r, double* z, bool transposed) const {
  if (type == 0) {
    std::copy(r, r + n, z);
    return;
  }
  if (suite) {
    std::copy(r, r + n, suite->r.GetPointer());
    suite->precond->Apply(*suite->matrix, suite->r, suite->z);
    std::copy(suite->z.GetPointer(), suite->z.GetPointer() + n, z);
    return;
  }
  if (!uPtr.empty()) {
    ApplyIlut(r, z, transposed);
    return;
  }
  // A 1 x 1 block is its own transpose, so the flag needs no look here.
  if (blockSize == 1) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
    for (LIS_INT i = 0; i < n; ++i)
      z[i] = inverse[std::size_t(i)] * r[i];
    return;
  }
  // Each block writes only its own part of z, so the threads do not meet. r and z must be
  // different arrays: z[first] is written while later rows of the block still read r[first].
  const LIS_INT bs = blockSize;
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (LIS_INT first = 0; first < n; first += bs) {
    const LIS_INT m = std::min(bs, n - first);
    const double* block = inverse.data() + std::size_t(first) * bs;
    for (LIS_INT i = 0; i < m; ++i) {
      double s = 0.0;
      // The inverse of the transposed block is the transposed inverse, so swapping i and j is
      // enough.
      for (LIS_INT j = 0; j < m; ++j)
        s += (transposed ? block[j * m + i] : block[i * m + j]) * r[first + j];
      z[first + i] = s;
    }
  }
}

} // namespace Tessaron::lis
