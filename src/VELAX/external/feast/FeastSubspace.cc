#include "VELAX/external/feast/FeastSubspace.hh"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>

#include <unistd.h>

#include "Utils/NumericLibraries.hh"
#include "VELAX/external/suitesparse/PardisoLayer.hh"

extern "C" {
void zgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k,
            const std::complex<double>* alpha, const std::complex<double>* a, const int* lda,
            const std::complex<double>* b, const int* ldb, const std::complex<double>* beta,
            std::complex<double>* c, const int* ldc, std::size_t, std::size_t);
void zhegv_(const int* itype, const char* jobz, const char* uplo, const int* n,
            std::complex<double>* a, const int* lda, std::complex<double>* b, const int* ldb,
            double* w, std::complex<double>* work, const int* lwork, double* rwork, int* info,
            std::size_t, std::size_t);
void zggev_(const char* jobvl, const char* jobvr, const int* n, std::complex<double>* a,
            const int* lda, std::complex<double>* b, const int* ldb, std::complex<double>* alpha,
            std::complex<double>* beta, std::complex<double>* vl, const int* ldvl,
            std::complex<double>* vr, const int* ldvr, std::complex<double>* work,
            const int* lwork, double* rwork, int* info, std::size_t, std::size_t);
}

namespace Tessaron::FeastLayer {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, zgemm_);
VRT_LAZY_FUNCTION(LapackLibrary, zhegv_);
VRT_LAZY_FUNCTION(LapackLibrary, zggev_);

using Block = std::vector<Cx>; // n x m, column after column

//! One random stream for the process, so that every call, and every retry,
//! starts from a new subspace while a run of the program stays reproducible.
std::mt19937_64& Random() {
  static std::mt19937_64 generator(20260512);
  return generator;
}

void RandomBlock(Block& y, bool real, bool signs) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (Cx& v : y) {
    if (signs)
      v = Cx(u(Random()) < 0.0 ? -1.0 : 1.0, 0.0);
    else
      v = Cx(u(Random()), real ? 0.0 : u(Random()));
  }
}

//! y = M x (conjugate: y = M^H x) for m columns; M one of the pencil's value arrays.
void Multiply(const Pencil& p, const std::vector<Cx>& values, bool conjugate, const Cx* x, Cx* y,
              int m) {
  const std::size_t n = static_cast<std::size_t>(p.n);
  for (int c = 0; c < m; ++c) {
    const Cx* xc = x + c * n;
    Cx* yc = y + c * n;
    std::fill(yc, yc + n, Cx(0.0));
    for (std::size_t i = 0; i < n; ++i)
      for (int k = p.ia[i] - 1; k < p.ia[i + 1] - 1; ++k) {
        const std::size_t j = static_cast<std::size_t>(p.ja[k] - 1);
        if (conjugate)
          yc[j] += std::conj(values[k]) * xc[i];
        else
          yc[i] += values[k] * xc[j];
      }
  }
}

//! The factorisation of z B - A at one node.
class NodeFactor {
public:
  NodeFactor(const Pencil& p, Cx z) : p_(p), values_(p.a.size()) {
    for (std::size_t k = 0; k < values_.size(); ++k)
      values_[k] = z * p.b[k] - p.a[k];
    PardisoLayer::pardisoinit(pt_, &mtype_, iparm_);
    for (int phase : {11, 22}) {
      Call(phase, 1, nullptr, nullptr);
      if (error_ != 0)
        return;
    }
  }
  ~NodeFactor() {
    int phase = -1, one = 1, zero = 0, error = 0;
    PardisoLayer::pardiso(pt_, &one, &one, &mtype_, &phase, &p_.n, values_.data(), p_.ia.data(),
                          p_.ja.data(), nullptr, &one, iparm_, &zero, nullptr, nullptr, &error);
  }
  NodeFactor(const NodeFactor&) = delete;
  NodeFactor& operator=(const NodeFactor&) = delete;
  int Error() const { return error_; }
  //! The memory the factorisation holds: the factors as the layer reports
  //! them (its peak) and the copies of the values and the pattern.
  std::uint64_t Bytes() const {
    return std::uint64_t(std::max(iparm_[16], 0)) * 1024 +
           values_.size() * (2 * sizeof(Cx) + sizeof(int));
  }
  //! x = (z B - A)^-1 b, or (z B - A)^-H b, for m columns.
  int Solve(bool conjugateTranspose, int m, Cx* b, Cx* x) {
    iparm_[11] = conjugateTranspose ? 1 : 0;
    Call(33, m, b, x);
    return error_;
  }

private:
  void Call(int phase, int nrhs, Cx* b, Cx* x) {
    int one = 1, zero = 0;
    PardisoLayer::pardiso(pt_, &one, &one, &mtype_, &phase, &p_.n, values_.data(), p_.ia.data(),
                          p_.ja.data(), nullptr, &nrhs, iparm_, &zero, b, x, &error_);
  }
  const Pencil& p_;
  std::vector<Cx> values_;
  void* pt_[64];
  int iparm_[64];
  int mtype_ = 13;
  int error_ = 0;
};

//! The factorisations kept for the refinement loops may take this share of
//! the machine's memory; nodes beyond it are factorised anew in every loop,
//! one at a time. A bound by bytes, not by unknowns: the fill of a 3-D
//! problem grows far faster than its size.
std::uint64_t KeptFactorBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) / 4 : 0;
}

//! The factorisations of the nodes, made on first use and kept while the
//! kept ones fit the budget.
class NodeFactors {
public:
  NodeFactors(const Pencil& p, const Search& s)
      : p_(p), s_(s), budget_(KeptFactorBudget()), factors_(s.z.size()) {}
  //! Node e's factorisation, or null with error set (-1 memory, -2 solver).
  NodeFactor* Get(std::size_t e, int& error) {
    if (factors_[e])
      return factors_[e].get();
    if (transient_ < factors_.size())
      factors_[transient_].reset();
    transient_ = factors_.size();
    factors_[e] = std::make_unique<NodeFactor>(p_, s_.z[e]);
    if (const int code = factors_[e]->Error()) {
      error = code == -2 ? -1 : -2;
      factors_[e].reset();
      return nullptr;
    }
    const std::uint64_t bytes = factors_[e]->Bytes();
    if (keptBytes_ + bytes <= budget_)
      keptBytes_ += bytes;
    else
      transient_ = e;
    return factors_[e].get();
  }

private:
  const Pencil& p_;
  const Search& s_;
  std::uint64_t budget_, keptBytes_ = 0;
  std::vector<std::unique_ptr<NodeFactor>> factors_;
  //! The one factorisation beyond the budget, released before the next is made.
  std::size_t transient_ = std::size_t(-1);
};

//! Adds node e's terms of w (z B - A)^-1 B Y to Q (left: of conj(w) (z B - A)^-H B^H Y),
//! given BY (left: B^H Y). rhs and g are scratch blocks of BY's size: the
//! solve gets a copy of BY, which it may overwrite.
int AddNodeTerms(const Pencil& p, const Search& s, std::size_t e, NodeFactor& factor,
                 const Block& by, int m, bool left, Block& q, Block& rhs, Block& g) {
  const std::size_t size = by.size();
  std::copy(by.begin(), by.end(), rhs.begin());
  if (factor.Solve(left, m, rhs.data(), g.data()) != 0)
    return -2;
  const Cx w = left ? std::conj(s.w[e]) : s.w[e];
  if (s.half && p.realData) {
    // The mirrored node gives the conjugate contribution for real data.
    for (std::size_t k = 0; k < size; ++k)
      q[k] += 2.0 * (w * g[k]).real();
    return 0;
  }
  for (std::size_t k = 0; k < size; ++k)
    q[k] += w * g[k];
  if (s.half) {
    // The mirrored node conj(z) with weight conj(w): (conj(z) B - A)^-1 = (z B - A)^-H.
    std::copy(by.begin(), by.end(), rhs.begin());
    if (factor.Solve(true, m, rhs.data(), g.data()) != 0)
      return -2;
    for (std::size_t k = 0; k < size; ++k)
      q[k] += std::conj(w) * g[k];
  }
  return 0;
}

//! Q = sum over the contour of w (z B - A)^-1 B Y; with a left block also
//! QL = sum of conj(w) (z B - A)^-H B^H YL, node by node with the same
//! factorisation, so that a node beyond the kept budget is factorised once
//! for both sides.
int Filter(const Pencil& p, const Search& s, NodeFactors& factors, int m, const Block& y,
           Block& q, const Block* yl = nullptr, Block* ql = nullptr) {
  const std::size_t size = y.size();
  Block by(size), byl(yl ? size : 0), rhs(size), g(size);
  Multiply(p, p.b, false, y.data(), by.data(), m);
  std::fill(q.begin(), q.end(), Cx(0.0));
  if (yl) {
    Multiply(p, p.b, true, yl->data(), byl.data(), m);
    std::fill(ql->begin(), ql->end(), Cx(0.0));
  }
  for (std::size_t e = 0; e < s.z.size(); ++e) {
    int error = 0;
    NodeFactor* factor = factors.Get(e, error);
    if (!factor)
      return error;
    if (const int code = AddNodeTerms(p, s, e, *factor, by, m, false, q, rhs, g))
      return code;
    if (yl)
      if (const int code = AddNodeTerms(p, s, e, *factor, byl, m, true, *ql, rhs, g))
        return code;
  }
  return 0;
}

//! Orthonormal columns by modified Gram-Schmidt, twice; a column that
//! vanishes is replaced by a random one.
void Orthonormalise(Block& q, int n, int m) {
  const std::size_t N = static_cast<std::size_t>(n);
  for (int c = 0; c < m; ++c) {
    Cx* qc = q.data() + c * N;
    for (int pass = 0; pass < 2; ++pass) {
      for (int d = 0; d < c; ++d) {
        const Cx* qd = q.data() + d * N;
        Cx dot = 0.0;
        for (std::size_t i = 0; i < N; ++i)
          dot += std::conj(qd[i]) * qc[i];
        for (std::size_t i = 0; i < N; ++i)
          qc[i] -= dot * qd[i];
      }
      double norm = 0.0;
      for (std::size_t i = 0; i < N; ++i)
        norm += std::norm(qc[i]);
      norm = std::sqrt(norm);
      if (norm == 0.0 || !std::isfinite(norm)) {
        Block fresh(N);
        RandomBlock(fresh, false, false);
        std::copy(fresh.begin(), fresh.end(), qc);
        --pass;
        continue;
      }
      for (std::size_t i = 0; i < N; ++i)
        qc[i] /= norm;
    }
  }
}

//! C (m x k) = op(A) B with A n x m and B n x k (op: conjugate transpose), or A B.
void Gemm(bool conjA, int rows, int cols, int inner, const Cx* a, int lda, const Cx* b, int ldb,
          Cx* c, int ldc) {
  const Cx one(1.0), zero(0.0);
  zgemm_(conjA ? "C" : "N", "N", &rows, &cols, &inner, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);
}

double Norm(const Cx* v, std::size_t n) {
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    s += std::norm(v[i]);
  return std::sqrt(s);
}

//! Relative residuals ||A x - l B x|| / (||A x|| + |l| ||B x||) (left: with A^H, B^H, conj(l)).
void Residuals(const Pencil& p, const Block& x, const std::vector<Cx>& lambda, int m, bool left,
               std::vector<double>& res) {
  const std::size_t n = static_cast<std::size_t>(p.n);
  Block ax(x.size()), bx(x.size());
  Multiply(p, p.a, left, x.data(), ax.data(), m);
  Multiply(p, p.b, left, x.data(), bx.data(), m);
  res.assign(static_cast<std::size_t>(m), 0.0);
  for (int c = 0; c < m; ++c) {
    const Cx l = left ? std::conj(lambda[c]) : lambda[c];
    const Cx* a = ax.data() + c * n;
    const Cx* b = bx.data() + c * n;
    double r = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      r += std::norm(a[i] - l * b[i]);
    const double scale = Norm(a, n) + std::abs(l) * Norm(b, n);
    res[c] = scale > 0.0 ? std::sqrt(r) / scale : std::sqrt(r);
  }
}

void NormaliseColumns(Block& x, int n, int m) {
  for (int c = 0; c < m; ++c) {
    Cx* v = x.data() + static_cast<std::size_t>(c) * n;
    const double norm = Norm(v, static_cast<std::size_t>(n));
    if (norm > 0.0)
      for (int i = 0; i < n; ++i)
        v[i] /= norm;
  }
}

//! The reduced Hermitian problem: lambda ascending, X = Q V (B-orthonormal). -3 on failure.
int RayleighRitzHermitian(const Pencil& p, const Block& q, int m0, std::vector<Cx>& lambda,
                          Block& x) {
  const int n = p.n;
  Block aq(q.size()), bq(q.size()), ar(static_cast<std::size_t>(m0) * m0),
      br(static_cast<std::size_t>(m0) * m0);
  Multiply(p, p.a, false, q.data(), aq.data(), m0);
  Multiply(p, p.b, false, q.data(), bq.data(), m0);
  Gemm(true, m0, m0, n, q.data(), n, aq.data(), n, ar.data(), m0);
  Gemm(true, m0, m0, n, q.data(), n, bq.data(), n, br.data(), m0);
  std::vector<double> w(static_cast<std::size_t>(m0)), rwork(static_cast<std::size_t>(3 * m0));
  const int itype = 1;
  int info = 0;
  // The workspace LAPACK asks for: a smaller one than its blocked
  // reduction uses was read past its end.
  Cx query = 0.0;
  int lwork = -1;
  zhegv_(&itype, "V", "U", &m0, ar.data(), &m0, br.data(), &m0, w.data(), &query, &lwork, rwork.data(),
         &info, 1, 1);
  lwork = std::max({1, 2 * m0, static_cast<int>(query.real())});
  Block work(static_cast<std::size_t>(lwork));
  zhegv_(&itype, "V", "U", &m0, ar.data(), &m0, br.data(), &m0, w.data(), work.data(), &lwork,
         rwork.data(), &info, 1, 1);
  if (info != 0)
    return -3;
  lambda.assign(w.begin(), w.end());
  Gemm(false, n, m0, m0, q.data(), n, ar.data(), m0, x.data(), n);
  if (p.realData)
    for (Cx& v : x)
      v = Cx(v.real(), 0.0);
  return 0;
}

//! The reduced problem of the pencil (A, B), or of (A^H, B^H) with
//! conjugate: lambda and X = Q V (unit columns). -3 on failure.
int RayleighRitzGeneral(const Pencil& p, const Block& q, int m0, bool conjugate,
                        std::vector<Cx>& lambda, Block& x) {
  const int n = p.n;
  const std::size_t mm = static_cast<std::size_t>(m0) * m0;
  Block aq(q.size()), bq(q.size()), ar(mm), br(mm), vr(mm), vl(1);
  Multiply(p, p.a, conjugate, q.data(), aq.data(), m0);
  Multiply(p, p.b, conjugate, q.data(), bq.data(), m0);
  Gemm(true, m0, m0, n, q.data(), n, aq.data(), n, ar.data(), m0);
  Gemm(true, m0, m0, n, q.data(), n, bq.data(), n, br.data(), m0);
  Block alpha(static_cast<std::size_t>(m0)), beta(static_cast<std::size_t>(m0));
  std::vector<double> rwork(static_cast<std::size_t>(8 * m0));
  const int one = 1;
  int info = 0;
  // As for the Hermitian case: the workspace size LAPACK asks for.
  Cx query = 0.0;
  int lwork = -1;
  zggev_("N", "V", &m0, ar.data(), &m0, br.data(), &m0, alpha.data(), beta.data(), vl.data(), &one,
         vr.data(), &m0, &query, &lwork, rwork.data(), &info, 1, 1);
  lwork = std::max({1, 2 * m0, static_cast<int>(query.real())});
  Block work(static_cast<std::size_t>(lwork));
  zggev_("N", "V", &m0, ar.data(), &m0, br.data(), &m0, alpha.data(), beta.data(), vl.data(), &one,
         vr.data(), &m0, work.data(), &lwork, rwork.data(), &info, 1, 1);
  if (info != 0)
    return -3;
  lambda.resize(static_cast<std::size_t>(m0));
  for (int k = 0; k < m0; ++k)
    lambda[k] = std::abs(beta[k]) > 0.0 ? alpha[k] / beta[k]
                                        : Cx(std::numeric_limits<double>::infinity(), 0.0);
  Gemm(false, n, m0, m0, q.data(), n, vr.data(), m0, x.data(), n);
  NormaliseColumns(x, n, m0);
  return 0;
}

//! Left vectors ordered like the right ones: column k of y is the column of
//! unordered whose value mu is nearest conj(lambda[k]) and not taken yet.
void MatchLeft(const std::vector<Cx>& lambda, const std::vector<Cx>& mu, const Block& unordered,
               int n, Block& y) {
  const std::size_t m0 = lambda.size(), N = static_cast<std::size_t>(n);
  std::vector<bool> taken(m0, false);
  for (std::size_t k = 0; k < m0; ++k) {
    std::size_t best = m0;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < m0; ++j) {
      const double d = std::abs(std::conj(mu[j]) - lambda[k]);
      if (!taken[j] && (best == m0 || d < distance)) {
        best = j;
        distance = d;
      }
    }
    taken[best] = true;
    std::copy_n(unordered.data() + best * N, N, y.data() + k * N);
  }
}

//! Relative residual above which a Ritz pair is taken for spurious.
constexpr double SPURIOUS = 1e-3;

bool Inside(const Search& s, Cx l) {
  if (!std::isfinite(l.real()) || !std::isfinite(l.imag()))
    return false;
  if (s.emin < s.emax)
    return l.real() >= s.emin && l.real() <= s.emax;
  return WindingSum(s, l).real() > 0.5;
}

} // namespace

Cx WindingSum(const Search& s, Cx l) {
  Cx sum = 0.0;
  for (std::size_t e = 0; e < s.z.size(); ++e) {
    sum += s.w[e] / (s.z[e] - l);
    if (s.half)
      sum += std::conj(s.w[e]) / (std::conj(s.z[e]) - l);
  }
  return sum;
}

void RunSubspace(const Pencil& p, const Search& s, const Settings& set, Outcome& out) {
  const int n = p.n, m0 = set.m0;
  const std::size_t size = static_cast<std::size_t>(n) * m0;
  const bool twoSided = !p.hermitian && !p.complexSymmetric;
  out = Outcome();
  NodeFactors factors(p, s);
  Block y(size), yl(twoSided ? size : 0), q(size), ql(twoSided ? size : 0), x(size),
      xl(twoSided ? size : 0);
  RandomBlock(y, p.hermitian && p.realData, set.estimateOnly);

  if (set.estimateOnly) {
    // trace(P) ~ mean of y^H P y over random sign vectors.
    if ((out.info = Filter(p, s, factors, m0, y, q)) != 0)
      return;
    double trace = 0.0;
    for (int c = 0; c < m0; ++c)
      for (int i = 0; i < n; ++i)
        trace += (std::conj(y[c * std::size_t(n) + i]) * q[c * std::size_t(n) + i]).real();
    out.m = static_cast<int>(std::lround(std::max(0.0, trace / m0)));
    out.info = 5;
    if (set.print)
      std::cout << "FEAST: estimated number of eigenvalues inside the contour: " << out.m << "\n";
    return;
  }
  if (twoSided)
    RandomBlock(yl, false, false);

  const double tol = std::pow(10.0, -set.tolExponent);
  std::vector<Cx> lambda;
  std::vector<double> resR, resL;
  int previous = -1;
  for (int loop = 0;; ++loop) {
    out.loops = loop;
    if ((out.info = Filter(p, s, factors, m0, y, q, twoSided ? &yl : nullptr,
                           twoSided ? &ql : nullptr)) != 0)
      return;
    Orthonormalise(q, n, m0);
    int code = 0;
    if (p.hermitian) {
      code = RayleighRitzHermitian(p, q, m0, lambda, x);
    } else {
      // Right and left subspaces each get their own (one-sided) reduced
      // problem: an oblique projection of one onto the other loses accuracy
      // for non-normal matrices.
      code = RayleighRitzGeneral(p, q, m0, false, lambda, x);
      if (code == 0 && twoSided) {
        Orthonormalise(ql, n, m0);
        std::vector<Cx> mu;
        Block unordered(size);
        code = RayleighRitzGeneral(p, ql, m0, true, mu, unordered);
        if (code == 0)
          MatchLeft(lambda, mu, unordered, n, xl);
      }
    }
    if (code != 0) {
      out.info = code;
      return;
    }
    Residuals(p, x, lambda, m0, false, resR);
    if (twoSided)
      Residuals(p, xl, lambda, m0, true, resL);
    // Ritz pairs inside the contour are accepted at the tolerance of their
    // right residual (the left vectors are refined alongside); those with
    // a relative residual above SPURIOUS mix eigenvectors from both sides of
    // the contour and are no eigenpairs. The search ends when no pair is in
    // between and the accepted count is that of the previous loop.
    std::vector<int> inside;
    double eps = 0.0;
    int inTransit = 0, numInside = 0;
    for (int k = 0; k < m0; ++k) {
      if (!Inside(s, lambda[k]))
        continue;
      ++numInside;
      // The eigenvalues are the right Ritz values: their residuals decide.
      const double r = resR[k];
      if (r <= tol) {
        inside.push_back(k);
        eps = std::max(eps, r);
      } else if (r <= SPURIOUS) {
        ++inTransit;
        eps = std::max(eps, r);
      }
    }
    out.eps = eps;
    const int m = static_cast<int>(inside.size());
    if (set.print)
      std::cout << "FEAST: loop " << loop << ", " << numInside << " inside, " << m
                << " converged, residual " << eps << "\n";
    const bool settled = inTransit == 0 && m == previous;
    previous = m;
    bool stop = true;
    if (numInside == m0 && m0 < n)
      out.info = 3;
    else if ((numInside == 0 && loop > 0) || (m == 0 && settled && loop >= 3))
      out.info = 1;
    else if (m > 0 && settled)
      out.info = 0;
    else if (loop >= set.maxLoops)
      out.info = 2;
    else
      stop = false;
    if (stop) {
      out.m = out.info == 1 ? 0 : m;
      out.lambda.clear();
      out.x.assign(size, Cx(0.0));
      out.y.assign(twoSided || p.complexSymmetric ? size : 0, Cx(0.0));
      out.resRight.assign(static_cast<std::size_t>(m0), 0.0);
      out.resLeft.assign(static_cast<std::size_t>(m0), 0.0);
      for (int b = 0; b < out.m; ++b) {
        const int k = inside[b];
        out.lambda.push_back(lambda[k]);
        std::copy_n(x.data() + std::size_t(k) * n, n, out.x.data() + std::size_t(b) * n);
        out.resRight[b] = resR[k];
        if (twoSided) {
          std::copy_n(xl.data() + std::size_t(k) * n, n, out.y.data() + std::size_t(b) * n);
          out.resLeft[b] = resL[k];
        } else if (p.complexSymmetric) {
          for (int i = 0; i < n; ++i)
            out.y[std::size_t(b) * n + i] = std::conj(x[std::size_t(k) * n + i]);
          out.resLeft[b] = resR[k];
        }
      }
      return;
    }
    y = x;
    if (twoSided)
      yl = xl;
  }
}

} // namespace Tessaron::FeastLayer
