/*
 * Computes eigenpairs near a shift by handing ARPACK an operator that applies the inverse of a
 * shifted matrix. A set-up call fixes the problem flags, and Build then makes the interface, the
 * driver, the inner solver and the preconditioner from them. A run sets the shift on the
 * interface, lets the driver iterate, fixes the order of the pairs and copies out values and
 * residuals, in that sequence. Value i and mode i belong together because both are looked up
 * through eigenOrder_, which the next run overwrites. The caller's matrices are held by plain
 * pointer, so they must outlive the runs and mode queries on them. The condition number takes a
 * path of its own, which replaces whatever problem was set up before.
 */
#include "VELAX/solver/ArpackEigenSolver.hh"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <utility>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/GenerateStdMatrixObject.hh"
#include "Utils/Timer.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/external/arpack/ArpackMatInterface.hh"
#include "VELAX/external/arpack/ArpackSolver.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generatesolver.hh"

namespace Tessaron {

namespace {

// The result refers to the caller's own matrix, not to a copy. A block matrix fails the cast and
// ends here with an error.
const StdMatrix& Narrow(const BaseMatrix& mat) {
  const StdMatrix* std = dynamic_cast<const StdMatrix*>(&mat);
  if (!std)
    RaiseError("No preconditioner available for SBM-matrices!");
  return *std;
}

//! Whether a_ij equals the conjugate of a_ji for every stored entry, up to
//! rounding relative to the larger modulus.
template <class T> bool HasHermitianValues(const CRS_Matrix<T>& m) {
  const UInt* rows = m.GetRowPointer();
  const UInt* cols = m.GetColPointer();
  const T* values = m.GetDataPointer();
  for (UInt i = 0; i < m.GetNumRows(); ++i)
    for (UInt k = rows[i]; k < rows[i + 1]; ++k) {
      // Starts at zero, so an entry without a stored counterpart is compared with zero instead of
      // being skipped.
      T transposed = T(0.0);
      m.TryGetMatrixEntry(cols[k], i, transposed);
      if constexpr (IsComplexV<T>)
        transposed = std::conj(transposed);
      // With 2.0 against 2.0 + 1e-13 the bound is about 2e-12 and the pair passes; a lone 1e-20
      // against 0 exceeds its bound of 1e-32 and fails. The strict comparison lets a pair of
      // stored zeros pass. A complex diagonal entry meets its own conjugate here, so it must be
      // practically real.
      if (std::abs(values[k] - transposed) > 1e-12 * std::max(std::abs(values[k]), std::abs(transposed)))
        return false;
    }
  return true;
}

//! Whether B of a pencil stored without symmetry can serve ARPACK as its
//! inner product; other storages keep the B-inner product as they always did.
bool NonHermitianB(const StdMatrix& B) {
  // True rules the B-inner product out. Only matrices that cast to CRS_Matrix have their values
  // examined, which costs one lookup per stored entry.
  if (const auto* real = dynamic_cast<const CRS_Matrix<Double>*>(&B))
    return !HasHermitianValues(*real);
  if (const auto* complex = dynamic_cast<const CRS_Matrix<Complex>*>(&B))
    return !HasHermitianValues(*complex);
  return false;
}

//! A complex matrix of the same storage, pattern and values.
std::unique_ptr<StdMatrix> ComplexCopy(const StdMatrix& src) {
  if (src.GetEntryType() == COMPLEX)
    return std::unique_ptr<StdMatrix>(GenerateStdMatrixObject(src));
  std::unique_ptr<StdMatrix> copy(GenerateStdMatrixObject(
      COMPLEX, src.GetStorageType(), src.GetNumRows(), src.GetNumCols(), src.GetNnz()));
  if (!copy)
    RaiseError("ArpackEigenSolver: no complex copy of a matrix of storage type "
               << int(src.GetStorageType()));
  // The new matrix has only its sizes so far; it takes over the pattern first, so that the
  // addition finds a place for each entry of src.
  copy->SetSparsityPattern(src);
  copy->Add(1.0, src);
  return copy;
}

//! The vector kind a result needs, refused clearly instead of a failed cast.
void RequireEntryType(const BaseVector& v, bool complex, const char* what) {
  if (v.GetEntryType() != (complex ? COMPLEX : DOUBLE))
    RaiseError("ArpackEigenSolver: the " << what << " vector must be "
               << (complex ? "complex" : "real") << " for this problem");
}

// Turns a frequency into an angular frequency: 50 becomes about 314.16.
constexpr Double TWO_PI = 2.0 * std::numbers::pi;

} // namespace

ArpackEigenSolver::ArpackEigenSolver(std::shared_ptr<SolStrategy> strat, ParamPtr xmlNode,
                                     ParamPtr solvers, ParamPtr preconds, ParamPtr info)
    : BaseEigenSolver(std::move(strat), std::move(xmlNode), std::move(solvers),
                      std::move(preconds), std::move(info)) {
  eigenSolverType = EIGEN_ARPACK;
  // Without the element, scaleB keeps the value it already has from the base class.
  if (xml->Has("scale_B"))
    scaleB = xml->Get("scale_B")->As<bool>();
  InitTimers();
}

// Users go before what they use: solver and preconditioner were set up on the interface's shifted
// matrix, and the driver was given a plain pointer to the interface.
ArpackEigenSolver::~ArpackEigenSolver() {
  solver_.reset();
  precond_.reset();
  if (matInterface_)
    matInterface_->Release();
  matInterface_.reset();
  arpackSolver_.reset();
}

// Returns either the caller's matrix or the copy owned by scaledB_. That copy lives until the next
// call, so a pointer from an earlier call must not be kept across it.
const StdMatrix* ArpackEigenSolver::ScaledB(const StdMatrix& B) {
  scaledB_.reset();
  if (!scaleB)
    return &B;
  const UInt n = B.GetNumRows();
  Complex sum = 0.0;
  for (UInt i = 0; i < n; ++i) {
    if (B.GetEntryType() == COMPLEX) {
      Complex d;
      B.GetDiagEntry(i, d);
      sum += d;
    } else {
      Double d;
      B.GetDiagEntry(i, d);
      sum += d;
    }
  }
  const Complex mean = sum * (1.0 / n);
  // The factor stays real even for a complex B, so that scaling cannot spoil Hermitian symmetry. A
  // mean diagonal of 4 gives 0.25; a mean of 2+2i has the reciprocal 0.25-0.25i and gives 0.25
  // too.
  const Double s = B.GetEntryType() == COMPLEX ? (1.0 / mean).real() : 1.0 / mean.real();
  // A zero mean makes the reciprocal non-finite and an infinite one makes it zero, so both tests
  // are needed. A matrix without rows ends here as well, since its mean is not a number.
  if (!std::isfinite(s) || s == 0.0)
    RaiseError("ArpackEigenSolver: scale_B needs a mass matrix with a non-zero finite mean "
               "diagonal");
  scaleFactorB = s;
  // Scales a copy, as the caller's B must keep its values.
  scaledB_.reset(GenerateStdMatrixObject(B));
  scaledB_->Scale(s);
  return scaledB_.get();
}

// The two matrices may differ, which the quadratic problem uses. Neither object is set up on a
// shifted matrix here; that follows when they are passed to SetShift or SetQuadraticShift.
void ArpackEigenSolver::MakeInner(const StdMatrix& solverMat, const StdMatrix& precondMat) {
  solver_.reset(GenerateSolver(solverMat, strategy, solverList, infoNode));
  precond_.reset(GeneratePrecondObject(precondMat, strategy->GetPrecondId(), precondList, infoNode));
}

// The driver stays, although it may still point to the interface released here, so a caller has to
// replace it before the next run.
void ArpackEigenSolver::ReleaseProblem() {
  // The solver and preconditioner go first: they were set up on the
  // interface's shifted matrix.
  solver_.reset();
  precond_.reset();
  // The interface holds plain pointers to the complex copies and therefore goes before them.
  matInterface_.reset();
  cplxMatA_.reset();
  cplxMatB_.reset();
  cplxMatC_.reset();
}

// For a quadratic problem B carries M and C carries the damping-like matrix of the linear term.
// The problem flags and problemType must be set beforehand, because the choice of arithmetic below
// reads them.
void ArpackEigenSolver::Build(Kind kind, const BaseMatrix& A, const BaseMatrix* B,
                              const BaseMatrix* C) {
  const StdMatrix& a = Narrow(A);
  const StdMatrix* b = B ? &Narrow(*B) : nullptr;
  const StdMatrix* c = C ? &Narrow(*C) : nullptr;
  // Comes after the three casts, so a refused block matrix leaves the operators of the previous
  // set-up in place.
  ReleaseProblem();
  arpackSolver_ = std::make_unique<ArpackSolver>(xml);
  matA_ = &a;
  matB_ = kind == Kind::GENERALIZED ? ScaledB(*b) : b;
  matC_ = c;
  const UInt n = a.GetNumRows();
  // The default is what remains when the settings have no "which"; a value given there replaces
  // it.
  which_ = kind == Kind::QUADRATIC ? "SI" : "LM";
  xml->GetValue("which", which_, ParamNode::INSERT);

  if (kind == Kind::QUADRATIC) {
    cplxMatA_ = ComplexCopy(a);
    cplxMatB_ = ComplexCopy(*b);
    cplxMatC_ = ComplexCopy(*c);
    matInterface_ = std::make_unique<ArpackMatInterface>(cplxMatA_.get(), cplxMatB_.get(),
                                                         cplxMatC_.get());
    // The linearisation doubles the unknowns: matrices with 1000 rows give ARPACK a problem of
    // size 2000.
    arpackSolver_->InitQuadratic(matInterface_.get(), static_cast<int>(2 * n), which_, 1);
    Double scaleFac = 1.0;
    xml->GetValue("scaleFac", scaleFac, ParamNode::INSERT);
    matInterface_->SetScaleFac(scaleFac);
    if (scaleFac != 1.0)
      std::cout << "       applied scaling factor      :  " << matInterface_->GetScaleFac() << "\n";
    std::cout << std::endl;
    // The preconditioner is set up on the complex Q(sigma), so it is made
    // for a complex matrix of the second matrix's storage.
    MakeInner(*cplxMatA_, *cplxMatB_);
    return;
  }

  // Bloch problems and real non-symmetric ones need complex arithmetic:
  // their eigenpairs are complex. Real matrices get complex copies then.
  const bool complexArith =
      complexEigenValues || a.GetEntryType() == COMPLEX || problemType == 2 || problemType == 5;
  // opA and opB are what the interface works on: the given matrices, or their complex copies where
  // complex arithmetic meets a real A.
  const StdMatrix* opA = &a;
  const StdMatrix* opB = matB_;
  if (complexArith && a.GetEntryType() != COMPLEX) {
    cplxMatA_ = ComplexCopy(a);
    opA = cplxMatA_.get();
    // Copies matB_ and not the argument, so that a scaling by scale_B carries over into the
    // complex matrix.
    if (matB_) {
      cplxMatB_ = ComplexCopy(*matB_);
      opB = cplxMatB_.get();
    }
  }
  if (kind == Kind::GENERALIZED)
    matInterface_ = std::make_unique<ArpackMatInterface>(opA, opB);
  else
    matInterface_ = std::make_unique<ArpackMatInterface>(opA);
  // ARPACK's B-inner product (BMAT 'G') needs a Hermitian positive
  // semi-definite B; a pencil whose B is not even Hermitian (a companion
  // linearisation, say) runs Arnoldi in the Euclidean one on
  // (A - sigma B)^-1 B instead.
  const bool euclidean = kind == Kind::GENERALIZED && NonHermitianB(*matB_);
  arpackSolver_->Init(matInterface_.get(), static_cast<int>(n), which_,
                      kind == Kind::GENERALIZED && !euclidean ? "G" : "I", 1, complexArith);
  // Taken from the operators in use, not from the matrices passed in: a Bloch problem with real
  // matrices thus gets a solver and preconditioner for complex entries.
  const StdMatrix& inner = kind == Kind::GENERALIZED ? *opB : *opA;
  MakeInner(inner, inner);
}

// Has to agree with the choice of arithmetic in Build, since it decides whether values and vectors
// are read from the driver as real or as complex. Before any set-up matA_ is null and the test
// skips it.
bool ArpackEigenSolver::HasComplexValues() const {
  return isQuadratic || complexEigenValues || (matA_ && matA_->GetEntryType() == COMPLEX) ||
         problemType == 2 || problemType == 5;
}

// Sets no shift; that is left to the run, which gets it as an argument.
void ArpackEigenSolver::SetupStandard(const BaseMatrix& A, bool isHermitian) {
  isGeneralized_ = false;
  sortEigenValues = false;
  SetProblemType(A, isHermitian);
  Build(Kind::STANDARD, A, nullptr, nullptr);
  WriteHeaderInfo();
}

void ArpackEigenSolver::SetupStandardFreq(const BaseMatrix& A, UInt num, double shift) {
  isQuadratic = false;
  complexEigenValues = false;
  isGeneralized_ = false;
  sortEigenValues = false;
  SetupAtFrequency(Kind::STANDARD, A, nullptr, num, shift);
}

// The callers set their flags first, as Build depends on them. The number and the frequency are
// kept for CalcEigenFrequencies.
void ArpackEigenSolver::SetupAtFrequency(Kind kind, const BaseMatrix& A, const BaseMatrix* B,
                                         UInt num, double shift) {
  SetProblemType(A, false);
  numFreq = num;
  freqShift = shift;
  Build(kind, A, B, nullptr);
  // The eigenvalue is the square of the angular frequency, so the shift is squared too: 50 gives
  // 314.16 squared, about 98696.
  const Double sigma = (TWO_PI * shift) * (TWO_PI * shift);
  matInterface_->SetShift(solver_.get(), precond_.get(), sigma, setupTimer, solveTimer);
  WriteHeaderInfo();
}

void ArpackEigenSolver::SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B,
                                         bool isHermitian) {
  isQuadratic = false;
  isGeneralized_ = true;
  sortEigenValues = false;
  SetProblemType(A, isHermitian);
  Build(Kind::GENERALIZED, A, &B, nullptr);
  WriteHeaderInfo();
}

void ArpackEigenSolver::SetupGeneralizedFreq(const BaseMatrix& A, const BaseMatrix& B, UInt num,
                                             double shift, bool sort, bool bloch) {
  isQuadratic = false;
  // Bloch problems raise this flag to force complex arithmetic even when A and B are real.
  complexEigenValues = bloch;
  isGeneralized_ = true;
  sortEigenValues = sort;
  SetupAtFrequency(Kind::GENERALIZED, A, &B, num, shift);
}

void ArpackEigenSolver::SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C,
                                       const BaseMatrix& M) {
  isQuadratic = true;
  complexEigenValues = false;
  isGeneralized_ = true;
  sortEigenValues = false;
  problemType = 3;
  // M goes into the second matrix slot and C into the third, unlike the order of this method's own
  // arguments.
  Build(Kind::QUADRATIC, K, &M, &C);
  WriteHeaderInfo();
}

void ArpackEigenSolver::SetupQuadraticFreq(const BaseMatrix& K, const BaseMatrix& C,
                                           const BaseMatrix& M, UInt num, double shift) {
  isQuadratic = true;
  complexEigenValues = false;
  isGeneralized_ = true;
  sortEigenValues = false;
  SetProblemType(K, false);
  numFreq = num;
  freqShift = shift;
  Build(Kind::QUADRATIC, K, &M, &C);
  // Here lambda itself, not its square, corresponds to the angular frequency, so the shift is not
  // squared: 50 gives about 314.16.
  matInterface_->SetQuadraticShift(solver_.get(), precond_.get(), TWO_PI * shift);
  WriteHeaderInfo();
}

// Needs an earlier set-up. When the problem is complex, vals must be a complex vector even though
// the shift is real.
void ArpackEigenSolver::CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N, double shift) {
  if (!arpackSolver_)
    RaiseError("ArpackEigenSolver: set up a problem before asking for eigenvalues");
  if (HasComplexValues()) {
    CalcEigenValuesComplexShift(vals, errs, N, Complex(shift, 0.0));
    return;
  }
  RequireEntryType(vals, false, "eigenvalue");
  // The interface and the driver must get the same shift: one builds the operator with it, the
  // other is told which shift the run belongs to.
  matInterface_->SetShift(solver_.get(), precond_.get(), shift, setupTimer, solveTimer);
  // The order has to be fixed before the results are collected, because both their number and
  // their sequence come from it.
  OrderEigenPairs(arpackSolver_->SolveSymmetric(static_cast<int>(N), shift));
  CollectResults(vals, errs, false);
  WriteHeaderInfo();
  WriteRunCounters();
}

void ArpackEigenSolver::CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                                    Complex shift) {
  if (!arpackSolver_)
    RaiseError("ArpackEigenSolver: set up a problem before asking for eigenvalues");
  RequireEntryType(vals, true, "eigenvalue");
  int k = 0;
  // The quadratic operator has its own shift and solve calls, since it acts on the linearisation
  // of twice the size.
  if (isQuadratic) {
    matInterface_->SetQuadraticShift(solver_.get(), precond_.get(), shift);
    k = arpackSolver_->SolveQuadratic(static_cast<int>(N), shift);
  } else {
    matInterface_->SetShift(solver_.get(), precond_.get(), shift, setupTimer, solveTimer);
    k = arpackSolver_->SolveComplex(static_cast<int>(N), shift);
  }
  OrderEigenPairs(k);
  CollectResults(vals, errs, true);
  WriteHeaderInfo();
  WriteRunCounters();
}

// The outputs take the size of what the run returned, not of what was asked for: ten requested and
// seven returned give vectors of seven. Residuals are real for complex eigenvalues too.
void ArpackEigenSolver::CollectResults(BaseVector& vals, BaseVector& errs, bool complexValues) {
  const UInt k = NumStored();
  vals.Resize(k);
  errs.Resize(k);
  for (UInt i = 0; i < k; ++i) {
    if (complexValues) {
      Complex v;
      arpackSolver_->GetComplexEigenValue(eigenOrder_[i], v);
      vals.SetEntry(i, v);
    } else {
      Double v;
      arpackSolver_->GetRealEigenValue(eigenOrder_[i], v);
      vals.SetEntry(i, v);
    }
    Double r;
    arpackSolver_->GetRelativeResidual(eigenOrder_[i], r);
    errs.SetEntry(i, r);
  }
}

void ArpackEigenSolver::CalcEigenFrequencies(BaseVector& freqs, BaseVector& errs) {
  const Double omega = TWO_PI * freqShift;
  // Must use the same rule as the frequency set-ups, as the run sets the shift afresh from this
  // value.
  const Double sigma = isQuadratic ? omega : omega * omega;
  CalcEigenValues(freqs, errs, numFreq, sigma);
  if (isQuadratic)
    return;
  // An eigenvalue of 98696 becomes 314.16 / (2 pi), about 50. A value with a negative real part
  // has no real frequency and stays in the vector as the raw eigenvalue. The residuals remain
  // those of the eigenvalues.
  for (UInt i = 0; i < freqs.GetSize(); ++i) {
    if (complexEigenValues) {
      Complex v;
      freqs.GetEntry(i, v);
      if (v.real() >= 0.0)
        freqs.SetEntry(i, std::sqrt(v) / TWO_PI);
    } else if (freqs.GetEntryType() == DOUBLE) {
      Double v;
      freqs.GetEntry(i, v);
      if (v >= 0.0)
        freqs.SetEntry(i, std::sqrt(v) / TWO_PI);
    }
  }
}

void ArpackEigenSolver::CalcEigenValuesInInterval(BaseVector&, BaseVector&, double, double) {
  RaiseError("Not implemented yet!");
}

void ArpackEigenSolver::CalcEigenValuesFromSettings(BaseVector&, BaseVector&) {
  RaiseError("Not implemented yet!");
}

// Does its own set-up instead of calling Build, because it fixes the part of the spectrum and the
// real symmetric mode whatever the settings say. The previous problem is gone afterwards, and
// matA_ refers to mat.
void ArpackEigenSolver::CalcConditionNumber(const BaseMatrix& mat, double& cond,
                                            Vector<double>& evs, Vector<double>& errs) {
  isQuadratic = false;
  isGeneralized_ = false;
  const StdMatrix& m = Narrow(mat);
  RequireRealSymmetric(m);
  ReleaseProblem();
  matA_ = &m;
  matB_ = matC_ = nullptr;
  matInterface_ = std::make_unique<ArpackMatInterface>(&m);
  arpackSolver_ = std::make_unique<ArpackSolver>(xml);
  // Asks for both ends of the spectrum of the inverse. For eigenvalues from 1 to 100 the inverse
  // runs from 0.01 to 1, so its two ends give 100 and 1.
  which_ = "BE";
  numFreq = 10;
  freqShift = 0.0;
  const int n = static_cast<int>(m.GetNumRows());

  setupTimer->Start();
  arpackSolver_->Init(matInterface_.get(), n, which_, "I", 1, false);
  MakeInner(m, m);
  // With shift 0 the inner system is the matrix itself, so a singular matrix is already a problem
  // for the inner solver here.
  matInterface_->SetShift(solver_.get(), precond_.get(), 0.0, setupTimer, solveTimer);
  setupTimer->Stop();

  CollectConditionRun(10, evs, errs);
  if (!HoldsBothEndsByModulus(evs))
    AddLargestModulus(n, evs, errs);
  cond = ModulusRatio(evs);
}

void ArpackEigenSolver::CollectConditionRun(int nev, Vector<double>& evs, Vector<double>& errs) {
  solveTimer->Start();
  const int k = arpackSolver_->SolveSymmetric(nev, 0.0);
  solveTimer->Stop();
  // Runs before the check for an empty result, so the stored order matches this run even when the
  // error is raised. After the check evs holds at least one value, which ModulusRatio relies on.
  OrderEigenPairs(k);
  if (k == 0)
    RaiseError("No convergence in search for eigenvalues");
  CollectResults(evs, errs, false);
}

// Symmetric storage is accepted as it is. Any other matrix must be a real CRS matrix whose values
// pass the symmetry test; a storage that fails the cast is refused without looking at its values.
void ArpackEigenSolver::RequireRealSymmetric(const StdMatrix& m) {
  if (m.GetEntryType() != DOUBLE || m.GetNumRows() != m.GetNumCols())
    RaiseError("ArpackEigenSolver::CalcConditionNumber: the symmetric eigensolver estimates the "
               "condition number of a real square matrix only");
  if (m.GetStorageType() == SPARSE_SYM)
    return;
  const auto* crs = dynamic_cast<const CRS_Matrix<Double>*>(&m);
  if (!crs || !HasHermitianValues(*crs))
    RaiseError("ArpackEigenSolver::CalcConditionNumber: the matrix is not symmetric; the symmetric "
               "eigensolver cannot estimate its condition number");
}

// Fewer than two values cannot show both ends, so they count as a no and lead to the extra run.
bool ArpackEigenSolver::HoldsBothEndsByModulus(const Vector<double>& evs) {
  // Shift-and-invert at 0 with both ends of the spectrum of A^-1 yields, for
  // a definite matrix, its smallest and its largest eigenvalues; for an
  // indefinite one (both signs) only those nearest 0 on either side.
  if (evs.GetSize() < 2)
    return false;
  // Comparing with the first sign is enough to find a mixture. Take the eigenvalues -100, -1, 2
  // and 50: their inverses are -0.01, -1, 0.5 and 0.02, whose extremes -1 and 0.5 belong to -1 and
  // 2, while -100 lies hidden near zero.
  for (UInt i = 1; i < evs.GetSize(); ++i)
    if ((evs[i] < 0.0) != (evs[0] < 0.0))
      return false;
  return true;
}

// Starts the driver anew on the same interface, which is possible because the first run's values
// are already copied into evs. Afterwards the stored order describes this second run only, so evs
// is longer than the number of modes that can be asked for.
void ArpackEigenSolver::AddLargestModulus(int n, Vector<double>& evs, Vector<double>& errs) {
  // The regular mode (products with A only) finds the largest moduli.
  arpackSolver_->Init(matInterface_.get(), n, "LM", "I", 0, false);
  Vector<double> largest, largestErrs;
  CollectConditionRun(2, largest, largestErrs);
  // The new values go behind the old ones: with ten present they land at 10 and 11. A value found
  // by both runs appears twice, which does not change the ratio.
  const UInt first = evs.GetSize();
  evs.Resize(first + largest.GetSize());
  errs.Resize(first + largest.GetSize());
  for (UInt i = 0; i < largest.GetSize(); ++i) {
    evs[first + i] = largest[i];
    errs[first + i] = largestErrs[i];
  }
}

// Needs at least one value. The values -1, 2 and -100 have moduli from 1 to 100 and give 100.
double ArpackEigenSolver::ModulusRatio(const Vector<double>& evs) {
  double smallest = std::abs(evs[0]), largest = smallest;
  for (UInt i = 1; i < evs.GetSize(); ++i) {
    smallest = std::min(smallest, std::abs(evs[i]));
    largest = std::max(largest, std::abs(evs[i]));
  }
  // The negated test also catches a smallest modulus that is not a number. The second one catches
  // a quotient that overflows, such as 1e10 over 1e-300.
  if (!(smallest > 0.0) || !std::isfinite(largest / smallest))
    RaiseError("ArpackEigenSolver::CalcConditionNumber: an eigenvalue of modulus " << smallest
               << "; the matrix is singular to working precision");
  return largest / smallest;
}

void ArpackEigenSolver::OrderEigenPairs(int k) {
  // A negative count from the driver is treated as no pairs at all.
  const UInt count = static_cast<UInt>(std::max(k, 0));
  eigenOrder_.Resize(count);
  for (UInt i = 0; i < count; ++i)
    eigenOrder_[i] = i;
  if (!sortEigenValues)
    return;
  std::vector<std::pair<Double, UInt>> keys(count);
  const bool complex = HasComplexValues();
  for (UInt i = 0; i < count; ++i) {
    Complex v;
    arpackSolver_->GetComplexEigenValue(i, v);
    // Complex problems sort by modulus, real ones by signed value: -5 comes before 2 in a real run
    // but after it in a complex one.
    keys[i] = {complex ? std::abs(v) : v.real(), i};
  }
  // Being stable, the sort leaves pairs with equal keys in the driver's order, for instance 3+4i
  // and 3-4i, both of modulus 5.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (UInt i = 0; i < count; ++i)
    eigenOrder_[i] = keys[i].second;
}

// Index counts in the order of the last run's values. The mode is a copy, so it stays valid after
// the next run.
void ArpackEigenSolver::GetEigenModeUnscaled(UInt index, Vector<Complex>& mode) {
  if (!arpackSolver_ || index >= NumStored())
    RaiseError("ArpackEigenSolver: mode " << index << " asked for, but the last run converged "
               << NumStored() << " eigenpairs");
  const UInt n = matA_->GetNumRows();
  mode.Resize(n);
  if (!HasComplexValues()) {
    const Double* x = arpackSolver_->GetRealEigenVector(eigenOrder_[index]);
    for (UInt k = 0; k < n; ++k)
      mode[k] = Complex(x[k], 0.0);
    return;
  }
  const Complex* z = arpackSolver_->GetComplexEigenVector(eigenOrder_[index]);
  // A quadratic vector has 2n entries, and its second half is the part returned here, so reading
  // starts at entry n.
  const Complex* u = isQuadratic ? z + n : z;
  for (UInt k = 0; k < n; ++k)
    mode[k] = u[k];
}

void ArpackEigenSolver::GetEigenMode(UInt index, Vector<Complex>& mode, bool) {
  GetEigenModeUnscaled(index, mode);
  // A vector x of unit length in the scaled matrix sB has the length 1/sqrt(s) in B itself;
  // multiplying by sqrt(s) makes it unit again. With s = 0.25 the entries are halved.
  const Double w = std::sqrt(scaleFactorB);
  for (UInt k = 0; k < mode.GetSize(); ++k)
    mode[k] *= w;
}

// Needs the driver, so the set-ups call it only after Build; the runs call it again to bring the
// entries up to date.
void ArpackEigenSolver::WriteHeaderInfo() {
  ParamPtr header = infoNode->Get("header");
  arpackSolver_->WriteInfo(header);
  header->Get("generalized")->SetValue(isGeneralized_);
  header->Get("quadratic")->SetValue(isQuadratic);
  header->Get("bloch")->SetValue(complexEigenValues);
}

void ArpackEigenSolver::WriteRunCounters() {
  // The options pointer may be null, which counts as not detailed. Detailed output appends a node
  // for the run; otherwise the node is requested with INSERT.
  const bool detailed = programOptions && programOptions->IsDetailed();
  ParamPtr node = infoNode->Get("arpack", detailed ? ParamNode::APPEND : ParamNode::INSERT);
  // The tool runs without a domain: there is no analysis position to name.
  node->Get("analysis_id", ParamNode::INSERT)->SetValue(std::string());
  node->Get("rci/solve_x", ParamNode::INSERT)->SetValue(arpackSolver_->rciSolveX_);
  node->Get("rci/solve_B_x", ParamNode::INSERT)->SetValue(arpackSolver_->rciSolveBX_);
  node->Get("rci/matvec_B_x", ParamNode::INSERT)->SetValue(arpackSolver_->rciMatvecBX_);
  node->Get("rci/total", ParamNode::INSERT)->SetValue(arpackSolver_->rciTotal_);
}

} // namespace Tessaron
