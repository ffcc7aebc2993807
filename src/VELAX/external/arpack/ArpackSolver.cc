/*
 * Computes a few eigenpairs with ARPACK's reverse communication: ARPACK keeps the iteration and
 * asks for one operator application at a time, which the matrix interface carries out on slices of
 * the work array. Init or InitQuadratic describes the problem, a Solve call sizes the storage,
 * iterates, extracts the pairs and measures their residuals, and the getters then read the
 * results. numStored_ ties these together: it is zero from Init until a run has finished, so a
 * failed run leaves nothing to read. The matrix interface is borrowed and needs its shift set
 * before a shift-invert or buckling run.
 */
#include "VELAX/external/arpack/ArpackSolver.hh"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include <arpack/arpack.h>
#include <arpack/debug_c.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "Utils/NumericLibraries.hh"
#include "VELAX/external/arpack/ArpackMatInterface.hh"

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(ArpackLibrary, debug_c);
VRT_LAZY_FUNCTION(ArpackLibrary, dsaupd_c);
VRT_LAZY_FUNCTION(ArpackLibrary, dseupd_c);
VRT_LAZY_FUNCTION(ArpackLibrary, znaupd_c);
VRT_LAZY_FUNCTION(ArpackLibrary, zneupd_c);

using CComplex = double _Complex;

// std::complex<double> and double _Complex are both stored as the real part followed by the
// imaginary part, so arrays can be handed over without a copy.
CComplex* C(Complex* p) { return reinterpret_cast<CComplex*>(p); }

CComplex C(const Complex& z) {
  CComplex c;
  __real__ c = z.real();
  __imag__ c = z.imag();
  return c;
}

//! ARPACK's trace block: output unit, digits and the message levels of
//! every routine family, all on or all off.
void SetTrace(bool on) {
  if (on)
    debug_c(6, -3, 1, 2, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2);
  else
    debug_c(6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

//! IPARAM as ARPACK numbers it from 1: exact shifts, the iteration limit,
//! the block size and the mode.
std::vector<int> Iparam(unsigned maxIt, int blockSize, int mode) {
  // Fortran's IPARAM(k) sits at index k - 1. ARPACK also writes to this array: index 4 returns the
  // number of converged pairs, which both runs read afterwards.
  std::vector<int> iparam(21, 0);
  iparam[0] = 1;
  iparam[2] = static_cast<int>(maxIt);
  iparam[3] = blockSize;
  iparam[6] = mode;
  return iparam;
}

Double Modulus(Double v) { return std::abs(v); }
Double Modulus(const Complex& v) { return std::abs(v); }

} // namespace

ArpackSolver::ArpackSolver(std::shared_ptr<ParamNode> xml) {
  if (xml->Has("tolerance"))
    tolerance_ = xml->Get("tolerance")->As<Double>();
  if (xml->Has("maxIt"))
    maxIt_ = xml->Get("maxIt")->As<unsigned>();
  if (xml->Has("arnoldiFactor"))
    arnoldiFactor_ = xml->Get("arnoldiFactor")->As<Double>();
  if (xml->Has("which"))
    whichParam_ = xml->Get("which")->As<std::string>();
  if (xml->Has("logging"))
    logging_ = xml->Get("logging")->As<bool>();
  // Only a default; Init and InitQuadratic replace it with their own argument.
  which_ = whichParam_.empty() ? "LM" : whichParam_;
  SetTrace(logging_);
}

ArpackSolver::~ArpackSolver() = default;

void ArpackSolver::Init(ArpackMatInterface* matInterface, int size, const std::string& which,
                        const std::string& bmat, int computeMode, bool isComplex) {
  // Compute mode 1 is shift-and-invert, 2 is buckling, and every other number means regular mode.
  // The test comes before any member changes, so a refused call leaves the earlier description in
  // place.
  if (computeMode != 1 && computeMode != 2 && bmat != "I")
    RaiseError("ArpackSolver: the regular mode takes standard problems only (BMAT 'I', not '" << bmat
               << "')");
  computeMode_ = computeMode;
  bmat_ = bmat;
  matInterface_ = matInterface;
  size_ = size;
  which_ = which;
  // A provisional size from the problem dimension; SizeRun works it out again from the number of
  // wanted pairs.
  ncv_ = std::max(size + 1, static_cast<int>(size * arnoldiFactor_));
  isComplex_ = isComplex;
  if (isComplex_ && !complexValues_) {
    complexValues_ = std::make_unique<Vector<Complex>>();
    complexVectors_ = std::make_unique<Vector<Complex>>();
  }
  if (!isComplex_ && !realValues_) {
    realValues_ = std::make_unique<Vector<Double>>();
    realVectors_ = std::make_unique<Vector<Double>>();
  }
  numStored_ = 0;
}

// Here size is that of the linearisation, twice the size of the matrices. The fixed tolerance,
// iteration limit and silent trace replace what the constructor read from the parameters.
void ArpackSolver::InitQuadratic(ArpackMatInterface* matInterface, int size,
                                 const std::string& which, int computeMode) {
  computeMode_ = computeMode;
  size_ = size;
  matInterface_ = matInterface;
  which_ = which;
  tolerance_ = 1e-10;
  maxIt_ = 10000;
  ncv_ = 2 * size;
  isComplex_ = true;
  complexValues_ = std::make_unique<Vector<Complex>>();
  complexVectors_ = std::make_unique<Vector<Complex>>();
  numStored_ = 0;
  SetTrace(false);
}

// These accessors let the shared run pick its storage by entry type. They dereference without a
// test, so the type must match the last Init, which SolveShiftInvert checks first.
template <> Vector<Double>& ArpackSolver::Values<Double>() const { return *realValues_; }
template <> Vector<Complex>& ArpackSolver::Values<Complex>() const { return *complexValues_; }
template <> Vector<Double>& ArpackSolver::Vectors<Double>() const { return *realVectors_; }
template <> Vector<Complex>& ArpackSolver::Vectors<Complex>() const { return *complexVectors_; }

// Sets the number of wanted pairs and of Arnoldi vectors, then sizes the result arrays. The basis
// has at least two vectors more than the wanted pairs and may not exceed the problem size. With
// factor 2, nev = 10 gives 20 vectors; for a problem of size 15 that is too many, so the run drops
// to 7 pairs with 15 vectors.
void ArpackSolver::SizeRun(int nev, const Complex& shift) {
  if (!matInterface_)
    RaiseError("ArpackSolver: Init must describe the problem before a run");
  nev_ = nev;
  shift_ = shift;
  ncv_ = std::max(nev + 2, static_cast<int>(nev * arnoldiFactor_));
  if (ncv_ > size_) {
    nev_ = static_cast<int>(size_ * 0.5);
    ncv_ = size_;
    RaiseWarning("Number of eigenvalues (" << static_cast<unsigned>(nev) << ") has been reset to "
                 << static_cast<unsigned>(nev_) << " as the number of eigenvalues may only be"
                 << " 1/2 the number of unknowns of the system");
  }
  numStored_ = 0;
  // Negative counts are raised to zero, as the conversion to unsigned would turn them into huge
  // sizes.
  const UInt ncv = static_cast<UInt>(std::max(ncv_, 0));
  const UInt vectorEntries = static_cast<UInt>(size_) * static_cast<UInt>(std::max(nev_, 0));
  residuals_.Resize(ncv);
  if (isComplex_) {
    complexValues_->Resize(ncv);
    complexVectors_->Resize(vectorEntries);
  } else {
    realValues_->Resize(ncv);
    realVectors_->Resize(vectorEntries);
  }
}

void ArpackSolver::IterationLimit() const {
  RaiseError("Maximum number of iterations has been reached, but no solution"
             << "could be obtained which satisfies requested tolerance setting.\n"
             << "Increase maxIt (=" << maxIt_ << ") in xml file!");
}

// Drives one ARPACK run: aupd advances the iteration and leaves its request in ido, and serve
// answers it. ARPACK sets ido to 99 both on success and on error, so a true result only means it
// has stopped, and the caller must still look at info. False means that maxIt_ calls went by
// without a stop; the count here is of single requests, whereas the limit passed in IPARAM applies
// to ARPACK's own restarts.
template <class Aupd, class Serve>
bool ArpackSolver::ReverseCommunication(int& ido, Aupd aupd, Serve serve, const char* routine) {
  for (unsigned i = 0; i < maxIt_; ++i) {
    aupd();
    if (ido == 99)
      return true;
    // ARPACK asks for shifts only when IPARAM(1) is 0, and Iparam sets it to 1.
    if (ido == 3)
      RaiseError("User required shifts not yet implemented!\n"
                 << "ARPACK requested ido=3 in " << routine << "!");
    if (!serve(ido))
      RaiseError("ARPACK requested not implemented ido=" << ido << " in " << routine << "!");
  }
  return false;
}

template <class T> int ArpackSolver::SolveShiftInvert(int nev, const Complex& shift) {
  constexpr bool complex = IsComplexV<T>;
  const char* routine = complex ? "ZNAUPD" : "DSAUPD";
  if (complex != isComplex_)
    RaiseError("ArpackSolver: the run " << (complex ? "SolveComplex" : "SolveSymmetric")
               << " needs " << (complex ? "complex" : "real") << " result vectors from Init");
  SizeRun(nev, shift);
  const int n = size_, ncv = ncv_;
  const std::size_t N = static_cast<std::size_t>(n);
  // ARPACK needs at least ncv (ncv + 8) entries for real symmetric and 3 ncv^2 + 5 ncv for complex
  // problems. For ncv = 20 that is 560 and 1300; the complex case gets 4400.
  const int lworkl = complex ? 10 * ncv * (ncv + 2) : ncv * (ncv + 8);
  std::vector<T> temp(N), workd(3 * N), resid(N), workl(static_cast<std::size_t>(lworkl)),
      v(N * ncv), d(2 * static_cast<std::size_t>(ncv)), workev(complex ? 2 * ncv : 0);
  // Complex runs need ncv real work entries; N is enough because SizeRun keeps ncv within the
  // problem size.
  std::vector<Double> rwork(complex ? N : 0);
  const bool regular = computeMode_ != 1 && computeMode_ != 2;
  // The class's compute mode becomes ARPACK's own number: regular is 1, shift-and-invert 3,
  // buckling 4.
  std::vector<int> iparam = Iparam(maxIt_, 1, regular ? 1 : computeMode_ == 2 ? 4 : 3), ipntr(21, 0);
  std::vector<int> select(static_cast<std::size_t>(std::max(ncv, 1)), 0);
  rciTotal_ = rciSolveX_ = rciSolveBX_ = rciMatvecBX_ = 0;
  // ido must be 0 on the first call, and info = 0 lets ARPACK choose a random starting vector.
  // Between calls the iteration lives in these variables and arrays, so they must not be altered
  // or resized.
  int ido = 0, info = 0;
  const ArpackMatInterface& op = *matInterface_;
  // In buckling mode ARPACK's inner product is taken with A, not with B, so A stands in for the B
  // product.
  auto bProduct = [&](const T* x, T* y) {
    if (computeMode_ == 2)
      op.MultA(x, y);
    else
      op.MultB(x, y);
  };
  auto aupd = [&] {
    if constexpr (complex)
      znaupd_c(&ido, bmat_.c_str(), n, which_.c_str(), nev_, tolerance_, C(resid.data()), ncv,
               C(v.data()), n, iparam.data(), ipntr.data(), C(workd.data()), C(workl.data()),
               lworkl, rwork.data(), &info);
    else
      dsaupd_c(&ido, bmat_.c_str(), n, which_.c_str(), nev_, tolerance_, resid.data(), ncv,
               v.data(), n, iparam.data(), ipntr.data(), workd.data(), workl.data(), lworkl,
               &info);
    ++rciTotal_;
  };
  auto serve = [&](int request) {
    // IPNTR holds 1-based Fortran positions in WORKD, hence the - 1. x is the operand, y receives
    // the result, and z is where ARPACK keeps a ready B x for request 1.
    T* x = workd.data() + (ipntr[0] - 1);
    T* y = workd.data() + (ipntr[1] - 1);
    T* z = workd.data() + (ipntr[2] - 1);
    // In regular mode the operator is A itself and no solve takes place.
    if (regular && (request == -1 || request == 1)) {
      // Request -1 comes without a ready B x, so the product is formed in temp and then solved.
      op.MultA(x, y);
    } else if (request == -1 || (request == 1 && bmat_ == "I")) {
      // With BMAT 'I' ARPACK's B x (ipntr[2]) is x itself, whatever B is.
      bProduct(x, temp.data());
      op.SolveOP(temp.data(), y);
      ++rciSolveX_;
    } else if (request == 1) {
      // ARPACK already holds B x at z, which saves the matrix product.
      op.SolveOP(z, y);
      ++rciSolveBX_;
    } else if (request == 2) {
      bProduct(x, y);
      ++rciMatvecBX_;
    } else {
      return false;
    }
    return true;
  };
  const bool done = ReverseCommunication(ido, aupd, serve, routine);
  // Tested before the iteration limit, so that ARPACK's own error is reported first. A positive
  // info passes, and the pairs that did converge are still extracted.
  if (info < 0) {
    std::ostringstream params;
    for (std::size_t k = 0; k < iparam.size(); ++k)
      params << (k ? " " : "") << iparam[k];
    RaiseError("Error reported in Ritz value calculation: info=" << info << " iparam="
               << params.str() << "\n" << GetInfoText(info));
  }
  if (!done)
    IterationLimit();

  Vector<T>& vectors = Vectors<T>();
  // The eigenvectors are written straight into the result storage, which SizeRun sized for nev_
  // vectors of n entries.
  T* Z = vectors.GetPointer();
  // The regular mode of a standard problem needs BMAT 'I' here as well.
  const char* eupdBmat = regular ? "I" : "G";
  if constexpr (complex)
    zneupd_c(1, "A", select.data(), C(d.data()), C(Z), n, C(shift), C(workev.data()), eupdBmat, n,
             which_.c_str(), nev_, tolerance_, C(resid.data()), ncv, C(v.data()), n,
             iparam.data(), ipntr.data(), C(workd.data()), C(workl.data()), lworkl, rwork.data(),
             &info);
  else
    dseupd_c(1, "A", select.data(), d.data(), Z, n, shift.real(), eupdBmat, n, which_.c_str(), nev_,
             tolerance_, resid.data(), ncv, v.data(), n, iparam.data(), ipntr.data(),
             workd.data(), workl.data(), lworkl, &info);
  if (info != 0)
    RaiseError("error postprocessing arpack: info=" << info);

  // ARPACK never reports more than NEV converged pairs; the cap keeps every
  // read inside Z should it do so.
  const int nconv = std::clamp(iparam[4], 0, nev_);
  Vector<T>& values = Values<T>();
  for (int k = 0; k < nconv; ++k) {
    const T lambda = d[k];
    values[k] = lambda;
    // Vector k starts at k * N, as ARPACK stores the vectors one after another by columns.
    const T* zk = Z + static_cast<std::size_t>(k) * N;
    // WORKD is free once the pairs are extracted, so it serves as scratch: A z in the first N
    // entries, B z in the next N. The residual is |A z - lambda B z| / |lambda|, measured on the
    // original problem and not on the shifted operator.
    op.MultB(zk, workd.data() + N);
    op.MultA(zk, workd.data());
    Double sum = 0.0;
    for (std::size_t j = 0; j < N; ++j) {
      const Double r = Modulus(workd[j] - lambda * workd[N + j]);
      sum += r * r;
    }
    residuals_[k] = std::sqrt(sum) / Modulus(lambda);
  }
  // Set only at the end, so an exception on the way leaves the getters refusing every index.
  numStored_ = nconv;
  return nconv;
}

int ArpackSolver::SolveSymmetric(int nev, Double shift) {
  return SolveShiftInvert<Double>(nev, Complex(shift, 0.0));
}

int ArpackSolver::SolveComplex(int nev, const Complex& shift) {
  return SolveShiftInvert<Complex>(nev, shift);
}

int ArpackSolver::SolveQuadratic(int nev, const Complex& shift) {
  if (!isComplex_ || !complexValues_)
    RaiseError("ArpackSolver: SolveQuadratic needs InitQuadratic first");
  // More than 10 wanted pairs raise the iteration limit by 500 for every two of them: nev = 25
  // gives floor(12.5) * 500 = 6000 more. This must precede Iparam, which copies the limit. For nev
  // of zero or below the logarithm is minus infinity or NaN, and the test fails.
  const Double lg = std::log10(static_cast<Double>(nev));
  if (lg > 1.0)
    maxIt_ += static_cast<unsigned>(std::floor(5.0 * std::pow(10.0, lg - 1.0)) * 500.0);
  SizeRun(nev, shift);
  const int n2 = size_, ncv = ncv_;
  // N is the length of a linearised vector and n that of each of its halves.
  const std::size_t N = static_cast<std::size_t>(n2), n = N / 2;
  const int lworkl = ncv * (3 * ncv + 5);
  const std::size_t nev0 = static_cast<std::size_t>(std::max(nev_, 0));
  // The vectors go to a separate Z first, because only some of them are kept and their order
  // changes.
  std::vector<Complex> temp(N), workd(3 * N), resid(N), workl(static_cast<std::size_t>(lworkl)),
      v(N * ncv), d(2 * static_cast<std::size_t>(ncv)), workev(2 * static_cast<std::size_t>(ncv)),
      Z(N * nev0), az(N), bz(N), half(n);
  std::vector<Double> rwork(static_cast<std::size_t>(ncv));
  std::vector<int> iparam = Iparam(maxIt_, 0, 3), ipntr(21, 0);
  std::vector<int> select(static_cast<std::size_t>(std::max(ncv, 1)), 0);
  int ido = 0, info = 0;
  const ArpackMatInterface& op = *matInterface_;
  auto aupd = [&] {
    znaupd_c(&ido, "G", n2, which_.c_str(), nev_, tolerance_, C(resid.data()), ncv, C(v.data()),
             n2, iparam.data(), ipntr.data(), C(workd.data()), C(workl.data()), lworkl,
             rwork.data(), &info);
  };
  auto serve = [&](int request) {
    Complex* x = workd.data() + (ipntr[0] - 1);
    Complex* y = workd.data() + (ipntr[1] - 1);
    Complex* z = workd.data() + (ipntr[2] - 1);
    if (request == -1) {
      // The product goes to temp because SolveOPQuadratic overwrites the first half of its
      // operand; x stays as ARPACK left it.
      op.MultBQuadratic(x, temp.data());
      op.SolveOPQuadratic(temp.data(), y);
    } else if (request == 1) {
      // This overwrites part of ARPACK's B x at z as scratch.
      op.SolveOPQuadratic(z, y);
    } else if (request == 2) {
      op.MultBQuadratic(x, y);
    } else {
      return false;
    }
    return true;
  };
  const bool done = ReverseCommunication(ido, aupd, serve, "ZNAUPD");
  // Stricter than the shift-invert run: a positive info, such as 1 for the iteration limit, also
  // ends the run without results.
  if (info != 0)
    RaiseError("IPARAM(5) = " << iparam[4] << ". Error reported in ritz value calculation:\n"
               << GetInfoText(info));
  if (!done)
    IterationLimit();

  Vector<Complex>& vectors = *complexVectors_;
  // Slots of pairs that are dropped below then hold zeros.
  vectors.Init();
  zneupd_c(1, "A", select.data(), C(d.data()), C(Z.data()), n2, C(shift_), C(workev.data()), "G",
           n2, which_.c_str(), nev_, tolerance_, C(resid.data()), ncv, C(v.data()), n2,
           iparam.data(), ipntr.data(), C(workd.data()), C(workl.data()), lworkl, rwork.data(),
           &info);
  if (info != 0)
    RaiseError("error postprocessing arpack: info=" << info);

  // Keep Im(lambda) >= 0 (NaN dropped), ascending in Im, ties in ARPACK's order.
  const int nconv = std::clamp(iparam[4], 0, nev_);
  std::vector<int> kept;
  for (int j = 0; j < nconv; ++j)
    if (d[j].imag() >= 0.0)
      kept.push_back(j);
  // Imaginary parts 3, -3, 1 first leave indices 0 and 2, which sorting turns into 2 and 0. NaN
  // values are already gone, so the comparison is a valid ordering.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](int a, int b) { return d[a].imag() < d[b].imag(); });
  for (std::size_t b = 0; b < kept.size(); ++b) {
    const Complex lambda = d[kept[b]];
    (*complexValues_)[static_cast<UInt>(b)] = lambda;
    Complex* zb = vectors.GetPointer() + b * N;
    std::copy_n(Z.data() + static_cast<std::size_t>(kept[b]) * N, N, zb);
    // cA z = [-(C z1 + A z2); s z1], cB z = [B z1; s z2].
    op.MultCHalf(zb, az.data());
    op.MultAHalf(zb + n, half.data());
    for (std::size_t i = 0; i < n; ++i)
      az[i] = -(az[i] + half[i]);
    // ScaleHalf scales n entries from the pointer it is given, so the offset makes it act on the
    // second half.
    std::copy_n(zb, n, az.data() + n);
    op.ScaleHalf(az.data() + n);
    op.MultBHalf(zb, bz.data());
    std::copy_n(zb + n, n, bz.data() + n);
    op.ScaleHalf(bz.data() + n);
    Double sum = 0.0;
    for (std::size_t l = 0; l < N; ++l)
      sum += std::norm(az[l] - lambda * bz[l]);
    // Taken before the vector is rescaled below, so it refers to the length ARPACK returned.
    residuals_[static_cast<UInt>(b)] = std::sqrt(sum) / std::abs(lambda);
    // Unit second half u, then the phase that makes its first entry of
    // modulus above 1e-6 equal 0.5 - 0.5i. A zero u is left as it is.
    Double norm2 = 0.0;
    for (std::size_t l = n; l < N; ++l)
      norm2 += std::norm(zb[l]);
    if (norm2 == 0.0)
      continue;
    const Complex nu = std::sqrt(Complex(norm2, 0.0));
    // Both halves are divided by the same number, which keeps the vector an eigenvector and its
    // first half equal to lambda u.
    for (std::size_t l = 0; l < N; ++l)
      zb[l] /= nu;
    for (std::size_t l = n; l < N; ++l)
      if (std::abs(zb[l]) > 1e-6) {
        // The divisor is copied because the loop below also changes zb[l]. For an entry 0.6i it is
        // -0.6 + 0.6i, and the quotient is 0.5 - 0.5i. The division also changes the length, so u
        // no longer has norm one afterwards.
        const Complex phase = Complex(1.0, 1.0) * zb[l];
        for (std::size_t m = 0; m < N; ++m)
          zb[m] /= phase;
        // Only the first entry above the threshold fixes the phase.
        break;
      }
  }
  numStored_ = static_cast<int>(kept.size());
  return numStored_;
}

namespace {

void CheckIndex(UInt index, int stored, const char* what) {
  // A negative count is treated as zero, since converted to unsigned it would let every index
  // through.
  if (index >= static_cast<UInt>(std::max(stored, 0)))
    RaiseError("ArpackSolver: " << what << " " << index << " asked for, but the last run stored "
               << stored << " eigenpairs");
}

} // namespace

void ArpackSolver::GetRealEigenValue(UInt index, Double& value) const {
  CheckIndex(index, numStored_, "eigenvalue");
  if (isComplex_)
    RaiseError("ArpackSolver: the last run computed complex eigenvalues");
  value = (*realValues_)[index];
}

// Works after either kind of run: a real eigenvalue is returned with a zero imaginary part,
// whereas GetRealEigenValue refuses complex results.
void ArpackSolver::GetComplexEigenValue(UInt index, Complex& value) const {
  CheckIndex(index, numStored_, "eigenvalue");
  if (isComplex_)
    value = (*complexValues_)[index];
  else
    value = Complex((*realValues_)[index], 0.0);
}

const Double* ArpackSolver::GetRealEigenVector(UInt index) const {
  CheckIndex(index, numStored_, "eigenvector");
  if (isComplex_)
    RaiseError("ArpackSolver: the last run computed complex eigenvectors");
  // The pointer leads into the solver's own storage and holds only until the next run resizes or
  // overwrites it. The index is widened before multiplying so that large offsets do not overflow.
  return realVectors_->GetPointer() + std::size_t(index) * size_;
}

const Complex* ArpackSolver::GetComplexEigenVector(UInt index) const {
  CheckIndex(index, numStored_, "eigenvector");
  if (!isComplex_)
    RaiseError("ArpackSolver: the last run computed real eigenvectors");
  // After a quadratic run size_ is the doubled size, so the vector is [lambda u; u] and u starts
  // at entry size_ / 2.
  return complexVectors_->GetPointer() + std::size_t(index) * size_;
}

void ArpackSolver::GetRelativeResidual(UInt index, Double& value) const {
  CheckIndex(index, numStored_, "residual");
  value = residuals_[index];
}

std::string ArpackSolver::GetInfoText(int info) {
  switch (info) {
  case 0: return "No error";
  case 1:
    return "Maximum number of iterations taken.  All possible eigenvalues of OP has been found. "
           "IPARAM(5)  returns the number of wanted converged Ritz values";
  case 2: return "No longer an informational error. Deprecated startingwith release 2 of ARPACK.";
  case 3:
    return "No shifts could be applied during a cycle of theImplicitly restarted Arnoldi "
           "iteration. One possibilityis to increase the size of NCV relative to NEV";
  case -1: return "N must be positive";
  case -2: return "NEV must be positive";
  case -3: return "NCV-NEV >= 2 and less than or equal to N";
  case -4:
    return "The maximum number of Arnoldi update iterations allowedmust be greater than zero.";
  case -5: return "WHICH must be one of 'LM', 'SM', 'LA', 'SA' or 'BE'";
  case -6: return "BMAT must be one of 'I' or 'G'";
  case -7: return "Length of private work array WORKL is not sufficient.";
  case -8:
    return "Error return from trid. eigenvalue calculation; Informatinal error from LAPACK "
           "routine dsteqr.";
  case -9: return "Starting vector is zero.";
  case -10: return "IPARAM(7) must be 1,2,3,4,5";
  case -11: return "IPARAM(7) = 1 and BMAT = 'G' are incompatable.";
  case -12: return "IPARAM(1) must be equal to 0 or 1.";
  case -13: return "NEV and WHICH = 'BE' are incompatable.";
  case -9999:
    return "Could not build an Arnoldi factorization. IPARAM(5) returns the size of the current "
           "Arnoldi factorization. The user is advised to check that enough workspace and array "
           "storage has been allocated.";
  default: return "An unknown error occured";
  }
}

void ArpackSolver::WriteInfo(const std::shared_ptr<ParamNode>& node) const {
  // Reports the values in use: after a run these are the number of pairs and Arnoldi vectors as
  // SizeRun set them, which may be fewer pairs than were asked for.
  node->Get("frequencies")->SetValue(nev_);
  node->Get("type")->SetValue(which_);
  node->Get("shift")->SetValue(shift_);
  const char* mode = computeMode_ == 1 ? "shift_and_invert" : computeMode_ == 2 ? "buckling" : "regular";
  node->Get("computeMode")->SetValue(std::string(mode));
  node->Get("tol")->SetValue(tolerance_);
  node->Get("maxIter")->SetValue(maxIt_);
  node->Get("arnoldiVectors")->SetValue(ncv_);
  // Without a matrix interface the neutral scaling 1 is written.
  node->Get("scaling")->SetValue(matInterface_ ? matInterface_->GetScaleFac() : 1.0);
  node->Get("logging")->SetValue(logging_);
}

} // namespace Tessaron
