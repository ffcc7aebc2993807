/*
 * Answers PARDISO-style calls with SuiteSparse factorisations. pardiso checks its pointers and
 * turns exceptions into error codes, while RunPhase checks the settings and acts on the phase: 11
 * analyses, 22 factorises, 33 solves and -1 releases. The state between calls is one heap Handle
 * in pt[0], created by phase 11, so 11 must come before 22 and 22 before 33. The Describe
 * functions read failure texts and routine names from that handle.
 */
#include "VELAX/external/suitesparse/PardisoLayer.hh"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "VELAX/external/suitesparse/LayerFactor.hh"

namespace Tessaron::PardisoLayer {

namespace {

//! How a matrix type is read and which library factorises it.
struct TypeInfo {
  bool complex = false;
  Half half = Half::FULL;
  bool hermitian = false;
  bool cholesky = false;
};

// Types 2 and 4 go to Cholesky, which needs just the upper triangle; -2, 6 and -4 are mirrored
// because LU works on the full matrix. An unknown type returns false and leaves t unchanged.
bool DescribeType(int mtype, TypeInfo& t) {
  switch (mtype) {
  case 1: case 11: t = {false, Half::FULL, false, false}; return true;
  case 3: case 13: t = {true, Half::FULL, false, false}; return true;
  case 2: t = {false, Half::UPPER, false, true}; return true;
  case 4: t = {true, Half::UPPER, true, true}; return true;
  case -2: t = {false, Half::MIRRORED, false, false}; return true;
  case 6: t = {true, Half::MIRRORED, false, false}; return true;
  case -4: t = {true, Half::MIRRORED, true, false}; return true;
  default: return false;
  }
}

//! The state behind pt[0]: the copy, the factorisation and what was analysed.
struct Handle {
  int mtype = 0;
  int n = 0;
  TypeInfo type;
  LayerMatrix matrix;
  std::unique_ptr<LayerFactor> factor;
  FactorStats stats;
  // Set only by a successful phase 22; phase 33 is refused without it.
  bool factorised = false;
  //! The caller asked at the analysis for the factor entries or the MFlop.
  bool reportNnz = false;
  bool reportFlops = false;
  //! The library routines of the last analysis (LayerFactor::Routines).
  std::string routines;
};

//! The defaults of pardisoinit; also used when the caller passes iparm[0] = 0.
void FillDefaults(int mtype, int* iparm) {
  std::fill(iparm, iparm + 64, 0);
  TypeInfo t;
  const bool known = DescribeType(mtype, t);
  iparm[0] = 1;
  iparm[1] = 2;
  iparm[10] = known && !t.cholesky ? 1 : 0;
  // A negative entry is the request that Report answers with the number of factor entries.
  iparm[17] = -1;
}

int ClampToInt(double v) {
  // Written as a negated test so that NaN also gives 0.
  if (!(v >= 0))
    return 0;
  // Capped before the cast, since converting a double outside the int range is undefined; 3e9
  // gives INT_MAX.
  return v >= double(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

int Kilobytes(double bytes) { return ClampToInt(bytes / 1024.0); }

//! The entries that change how the arrays are read must keep their defaults.
bool SupportedParameters(const int* iparm) {
  // Solve casts iparm[11] straight to Transpose, so its range of 0 to 2 has to be enforced here.
  return iparm[5] == 0 && iparm[27] == 0 && iparm[34] == 0 && iparm[36] == 0 &&
         (iparm[1] == 0 || iparm[1] == 2 || iparm[1] == 3) && (iparm[4] == 0 || iparm[4] == 1) &&
         iparm[7] >= 0 && iparm[11] >= 0 && iparm[11] <= 2;
}

//! perm (1-based) as a 0-based pivot order; false unless a permutation of 1..n.
bool TakePermutation(int n, const int* perm, std::vector<int>& order) {
  if (perm == nullptr)
    return false;
  order.assign(n, 0);
  std::vector<char> seen(n, 0);
  // n values in range without a repeat must form a permutation: 3, 1, 2 gives 2, 0, 1, while 3, 1,
  // 3 fails at the second 3.
  for (int k = 0; k < n; ++k) {
    const int j = perm[k] - 1;
    if (j < 0 || j >= n || seen[j])
      return false;
    seen[j] = 1;
    order[k] = j;
  }
  return true;
}

// The old factor is dropped first, and each error return leaves it null, so phases 22 and 33
// answer -1 until an analysis succeeds.
int Analyse(Handle& h, int n, const void* a, const int* ia, const int* ja, const int* perm,
            const int* iparm, int msglvl) {
  h.factorised = false;
  h.factor.reset();
  h.n = n;
  h.stats = FactorStats{};
  if (int code = h.matrix.Build(n, ia, ja, h.type.half, h.type.complex, h.type.hermitian))
    return code;
  AnalysisOptions options;
  options.scaling = iparm[10] != 0;
  options.ordering = iparm[1] == 0 ? Ordering::MINIMUM_DEGREE : Ordering::NESTED_DISSECTION;
  // A given order takes precedence over the choice in iparm[1].
  if (iparm[4] == 1) {
    options.ordering = Ordering::GIVEN;
    if (!TakePermutation(n, perm, options.perm))
      return -1;
  }
  h.matrix.Gather(a);
  h.factor = h.type.cholesky ? MakeCholmodFactor() : MakeUmfpackFactor();
  const int code = h.factor->Analyse(h.matrix, options, h.stats);
  if (code != 0) {
    // Saved before the factor goes, so DescribeRoutines can still name the library after a failed
    // analysis.
    h.routines = h.factor->Routines();
    h.factor.reset();
    return code;
  }
  h.routines = h.factor->Routines();
  // The layer's matrix copy lives as long as the handle's analysis, so it is added to the
  // library's own figure.
  h.stats.analysisPermanentBytes += h.matrix.MemoryBytes();
  if (msglvl > 0)
    std::printf("PardisoLayer: analysis of type %d, n = %d, %d stored entries, %s, %s\n", h.mtype,
                n, h.matrix.SourceNnz(), h.routines.c_str(),
                options.ordering == Ordering::GIVEN             ? "given order"
                : options.ordering == Ordering::MINIMUM_DEGREE ? "minimum degree"
                                                                : "nested dissection");
  return 0;
}

int Factorise(Handle& h, const void* a, int msglvl) {
  // Cleared before the attempt, so a failure after an earlier success blocks phase 33 instead of
  // solving with outdated factors. The texts are cleared too, so they describe this attempt.
  h.factorised = false;
  h.stats.singular.clear();
  h.stats.failure.clear();
  h.matrix.Gather(a);
  const int code = h.factor->Factorise(h.matrix, h.stats);
  if (code != 0)
    return code;
  h.factorised = true;
  if (msglvl > 0)
    std::printf("PardisoLayer: factorisation with %.0f factor entries, %.3g MFlop, %.0f KB\n",
                h.stats.factorNnz, h.stats.flops / 1e6, h.stats.factorBytes / 1024);
  return 0;
}

int Solve(Handle& h, int nrhs, const int* iparm, int* iparmOut, const void* b, void* x) {
  const int width = h.type.complex ? 2 : 1;
  // Counted in doubles: with n = 100 complex unknowns the stride is 200, so right-hand side k = 3
  // starts at double 600.
  const std::size_t stride = std::size_t(h.n) * width;
  const int maxSteps = iparm[7];
  int taken = 0;
  for (int k = 0; k < nrhs; ++k) {
    int steps = 0;
    const int code = h.factor->Solve(h.matrix, static_cast<Transpose>(iparm[11]),
                                     static_cast<const double*>(b) + k * stride,
                                     static_cast<double*>(x) + k * stride, maxSteps, steps);
    if (code != 0)
      return code;
    // The largest count over the right-hand sides is reported: 1, 3 and 2 steps give 3.
    taken = std::max(taken, steps);
  }
  iparmOut[6] = taken;
  return 0;
}

//! Writes the statistics into iparm after an analysis or factorisation.
void Report(Handle& h, int* iparm) {
  // The answer overwrites the request: -1 may become 5000 after phase 11. The handle therefore
  // remembers it, or phase 22 would no longer see a negative entry and would leave the old count
  // in place.
  h.reportNnz = h.reportNnz || iparm[17] < 0;
  h.reportFlops = h.reportFlops || iparm[18] < 0;
  iparm[14] = Kilobytes(h.stats.analysisPeakBytes);
  iparm[15] = Kilobytes(h.stats.analysisPermanentBytes);
  iparm[16] = Kilobytes(h.stats.factorBytes);
  if (h.reportNnz)
    iparm[17] = ClampToInt(h.stats.factorNnz);
  if (h.reportFlops)
    iparm[18] = ClampToInt(h.stats.flops / 1e6);
}

int RunPhase(void** pt, int maxfct, int mnum, int mtype, int phase, const int* n, const void* a,
             const int* ia, const int* ja, const int* perm, const int* nrhs, int* iparm,
             int msglvl, const void* b, void* x) {
  Handle* h = static_cast<Handle*>(pt[0]);
  // Handled before the other checks, so a release needs neither iparm nor n. Nulling pt[0] makes a
  // second release harmless.
  if (phase == -1) {
    delete h;
    pt[0] = nullptr;
    return 0;
  }
  if (maxfct != 1 || mnum != 1 || iparm == nullptr || n == nullptr)
    return -1;
  int defaults[64];
  // Settings are read through this pointer, which may lead to the local defaults, while results
  // still go to the caller's iparm.
  const int* settings = iparm;
  if (iparm[0] == 0) {
    FillDefaults(mtype, defaults);
    settings = defaults;
  }
  if (!SupportedParameters(settings))
    return -1;
  TypeInfo type;
  if (!DescribeType(mtype, type))
    return -1;
  if (phase == 11) {
    if (a == nullptr)
      return -1;
    // A repeated analysis reuses the handle. A new one is stored in pt[0] before any work, so
    // phase -1 can release it even when the analysis fails.
    if (h == nullptr) {
      h = new Handle;
      pt[0] = h;
    }
    h->mtype = mtype;
    h->type = type;
    h->reportNnz = h->reportFlops = false;
    const int code = Analyse(*h, *n, a, ia, ja, perm, settings, msglvl);
    Report(*h, iparm);
    return code;
  }
  // The later phases work on the analysed matrix: same type, size and count.
  if (h == nullptr || h->factor == nullptr || h->mtype != mtype || h->n != *n)
    return -1;
  // Only the number of entries is compared with the analysed pattern, not the columns; a new
  // pattern with the same count needs phase 11 first.
  if (phase == 22) {
    if (a == nullptr || ia == nullptr || ia[*n] - 1 != h->matrix.SourceNnz())
      return -1;
    const int code = Factorise(*h, a, msglvl);
    Report(*h, iparm);
    return code;
  }
  if (phase == 33) {
    if (!h->factorised || nrhs == nullptr || *nrhs < 1 || b == nullptr || x == nullptr)
      return -1;
    return Solve(*h, *nrhs, settings, iparm, b, x);
  }
  return -1;
}

} // namespace

// Overwrites pt without releasing anything, so a handle already held there must go through phase
// -1 first.
void pardisoinit(void* pt[64], const int* mtype, int iparm[64]) {
  std::fill(pt, pt + 64, nullptr);
  FillDefaults(*mtype, iparm);
}

void pardiso(void* pt[64], const int* maxfct, const int* mnum, const int* mtype, const int* phase,
             const int* n, const void* a, const int* ia, const int* ja, int* perm,
             const int* nrhs, int iparm[64], const int* msglvl, void* b, void* x, int* error) {
  if (error == nullptr)
    return;
  if (pt == nullptr || maxfct == nullptr || mnum == nullptr || mtype == nullptr || phase == nullptr) {
    *error = -1;
    return;
  }
  // No exception leaves this function: exhausted memory becomes -2 and anything else -5.
  try {
    *error = RunPhase(pt, *maxfct, *mnum, *mtype, *phase, n, a, ia, ja, perm, nrhs, iparm,
                      msglvl == nullptr ? 0 : *msglvl, b, x);
  } catch (const std::bad_alloc&) {
    *error = -2;
    // The layer's own arrays (its copy of the matrix, the workspaces).
    if (Handle* h = static_cast<Handle*>(pt[0]))
      h->stats.failure = "Not enough memory: the layer could not allocate its copy of the matrix "
                         "or its workspace (n = " + std::to_string(h->n) + ", " +
                         std::to_string(h->matrix.SourceNnz()) + " stored entries)";
  } catch (...) {
    *error = -5;
  }
}

// Empty once a factorisation has succeeded; after a failed analysis or factorisation it gives the
// text recorded for memory or size limits, if there is one.
std::string DescribeFailure(void* const pt[64]) {
  const Handle* h = pt == nullptr ? nullptr : static_cast<const Handle*>(pt[0]);
  if (h == nullptr || h->factorised)
    return std::string();
  return h->stats.failure;
}

std::string DescribeRoutines(void* const pt[64]) {
  const Handle* h = pt == nullptr ? nullptr : static_cast<const Handle*>(pt[0]);
  return h == nullptr ? std::string() : h->routines;
}

std::string DescribeSingularity(void* const pt[64]) {
  const Handle* h = pt == nullptr ? nullptr : static_cast<const Handle*>(pt[0]);
  // A failed phase 22 leaves factorised false, which lets its text through until the next attempt
  // clears it.
  if (h == nullptr || h->factorised)
    return std::string();
  return h->stats.singular;
}

} // namespace Tessaron::PardisoLayer
