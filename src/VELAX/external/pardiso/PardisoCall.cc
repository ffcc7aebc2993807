/*
 * Drives PARDISO through one set of calling arguments that is kept between set-up and solve. A
 * set-up checks and borrows the matrix arrays, compares the pattern with a copy of the one
 * analysed last, and releases the old factors when a new analysis is due. The matrix type, the
 * defaults, the ordering and the fixed parameters follow in that order, then phases 11 and 22.
 * Solve runs phase 33 on the same borrowed arrays. The arrays are numbered from 0 between library
 * calls, and the checks and the pattern comparison count on that.
 */
#include "VELAX/external/pardiso/PardisoCall.hh"

#include <algorithm>
#include <climits>
#include <iostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "General/Exception.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/external/DirectOperands.hh"
#include "VELAX/external/suitesparse/PardisoLayer.hh"
#include "VELAX/utils/math/FiniteCheck.hh"

namespace Tessaron {

// Codes without a case, -5 among them, get the text for an unclassified error.
std::string GetPardisoErrorText(int error) {
  switch (error) {
  case 0: return "No error.";
  case -1: return "Input inconsistent.";
  case -2: return "Not enough memory. Try to switch to out-of-core mode if using MKL.";
  case -3: return "Reordering problem.";
  case -4: return "Zero pivot, numerical factorization or iterative refinement problem.";
  case -6: return "Preordering failed.";
  case -7: return "Diagonal matrix problem.";
  case -8: return "32-bit integer overflow problem.";
  case -9:
    return "Not enough memory for out-of-core. Try increasing MKL_PARDISO_OOC_MAX_CORE_SIZE in "
           "./pardiso_ooc.cfg.";
  case -100: return "Reached maximum number of Krylov-subspace iterations in iterative solver.";
  case -101: return "No sufficient convergence in Krylov-subspace iteration within 25 iterations.";
  case -102: return "Error in Krylov-subspace iteration.";
  case -103: return "Break-Down in Krylov-subspace iteration.";
  default: return "Unclassified (internal) error.";
  }
}

// INT_MAX is 2147483647: a count of 2147483646 entries still passes, since its last row pointer
// becomes 2147483647, while one entry more would overflow in the shift.
void CheckPardisoIndexRange(std::size_t n, std::size_t nnz, const char* className) {
  // After the shift the row pointers reach nnz + 1 and the columns n.
  if (n >= std::size_t(INT_MAX) || nnz >= std::size_t(INT_MAX))
    RaiseError(className << ": a matrix of " << n << " rows and " << nnz
               << " stored entries exceeds the 32-bit indices of the solver");
}

// The handle must start as all null pointers: HoldsMemory takes any other value as memory of the
// library.
template <class T>
PardisoCall<T>::PardisoCall(const char* className)
    : pt(64, nullptr), iparm(64, 0), dparm(64, 0.0), className_(className) {}

template <class T>
PardisoCall<T>::~PardisoCall() {
  if (!HoldsMemory())
    return;
  const int error = Release();
  if (error != 0) {
    ReportFailedRelease(error);
    // A destructor is noexcept by default, so an exception leaving this warning would end the
    // program.
    try {
      RaiseWarning(className_ << ": the library's memory could not be released: "
                   << GetPardisoErrorText(error));
    } catch (...) {
    }
  }
}

// One non-null slot is enough. An object that never ran a phase is therefore destroyed without a
// library call.
template <class T>
bool PardisoCall<T>::HoldsMemory() const {
  return std::any_of(pt.begin(), pt.end(), [](void* p) { return p != nullptr; });
}

template <class T>
int PardisoCall<T>::Release() {
  return RunPhase(-1, &dummy, &dummy);
}

template <class T>
void PardisoCall<T>::ReportFailedRelease(int error) {
  std::cout << "Error occured during cleanup: " << GetPardisoErrorText(error) << std::endl;
  if (domain == nullptr || !domain->GetInfoRoot())
    return;
  try {
    domain->GetInfoRoot()->ToFile("", false);
  } catch (...) {
    // The report above stands; a run-information file that cannot be
    // written must not end the clean-up.
  }
}

// The matrix is taken first because the pattern test reads the borrowed arrays; no IndexShift may
// be alive here, as the stored copy is numbered from 0. The copy is recorded before the analysis
// has run, which does no harm: ReleaseForAnalysis has cleared factorised, so after a failed
// analysis the next set-up analyses again.
template <class T>
bool PardisoCall<T>::BeginSetup(BaseMatrix& sysMat) {
  TakeMatrix(sysMat);
  // The library keeps the analysis of one pattern: another one, also of the
  // same size and count, is analysed again.
  const bool analyse = !factorised || newPattern || !IsAnalysedPattern();
  if (analyse) {
    ReleaseForAnalysis();
    analysedRowPtr_.assign(ia, ia + n + 1);
    analysedColInd_.assign(ja, ja + nnz);
  }
  return analyse;
}

// The lengths are compared first, which keeps the element comparisons inside the stored copies.
template <class T>
bool PardisoCall<T>::IsAnalysedPattern() const {
  return analysedRowPtr_.size() == std::size_t(n) + 1 && analysedColInd_.size() == nnz &&
         std::equal(ia, ia + n + 1, analysedRowPtr_.begin()) && std::equal(ja, ja + nnz, analysedColInd_.begin());
}

template <class T>
void PardisoCall<T>::ReleaseForAnalysis() {
  if (HoldsMemory()) {
    const int error = Release();
    if (error != 0)
      ReportFailedRelease(error);
  }
  // The factors are gone, whatever the library answered.
  factorised = false;
  // RunPhase passes perm whenever it is not empty, so a permutation of the former pattern must not
  // survive into the next analysis.
  perm.clear();
}

// All checks come before the first assignment to a member, so a refused matrix leaves the arrays
// and sizes borrowed earlier in place.
template <class T>
void PardisoCall<T>::TakeMatrix(BaseMatrix& sysMat) {
  auto* stdMat = dynamic_cast<StdMatrix*>(&sysMat);
  const MatrixEntryType e = sysMat.GetEntryType();
  if (e != DOUBLE && e != COMPLEX)
    RaiseError("Pardiso: Expected DOUBLE or COMPLEX entries, but got '"
               << MatrixEntryTypeEnum.ToString(e) << "'");
  // A matrix that is no StdMatrix gets NO_STORAGE_TYPE and is refused by the test below.
  const MatrixStorageType s = stdMat ? stdMat->GetStorageType() : NO_STORAGE_TYPE;
  if (s != SPARSE_SYM && s != SPARSE_NON_SYM)
    RaiseError("Pardiso: Expected a sparseSym or sparseNonSym matrix, " << "but got a '"
               << MatrixStorageTypeEnum.ToString(s) << "' matrix");
  // The storage type picks the class to cast to. The cast then fails when the entries are not of
  // type T, for example for a COMPLEX matrix handed to PardisoCall<Double>.
  SparseVELAXMatrix<T>* sparse = nullptr;
  if (s == SPARSE_NON_SYM)
    sparse = dynamic_cast<CRS_Matrix<T>*>(&sysMat);
  else
    sparse = dynamic_cast<SCRS_Matrix<T>*>(&sysMat);
  if (sparse == nullptr)
    RaiseError(className_ << ": this solver takes matrices of " << (IsComplexV<T> ? "complex" : "double")
               << " entries, not of " << MatrixEntryTypeEnum.ToString(e) << " entries");
  const UInt rows = sparse->GetNumRows();
  if (rows != sparse->GetNumCols())
    RaiseError(className_ << ": the matrix must be square, not " << rows << " x "
               << sparse->GetNumCols());
  if (sparse->GetRowPointer() == nullptr || sparse->GetColPointer() == nullptr)
    RaiseError(className_ << ": the matrix has no sparsity pattern yet");
  // With row starts counted from 0, the one after the last row is the number of stored entries.
  const UInt stored = sparse->GetRowPointer()[rows];
  CheckPardisoIndexRange(rows, stored, className_);
  RequireFiniteRows(rows, sparse->GetRowPointer(), sparse->GetColPointer(), sparse->GetDataPointer(), className_);
  // The suite's indices are unsigned 32-bit; below INT_MAX they read the
  // same as the signed integers of the library.
  ia = reinterpret_cast<int*>(sparse->GetRowPointer());
  ja = reinterpret_cast<int*>(sparse->GetColPointer());
  values = sparse->GetDataPointer();
  storageType = s;
  entryType = e;
  n = static_cast<int>(rows);
  nnz = stored;
}

// Needs storageType, so BeginSetup comes first. For complex entries symStruct outranks hermitian:
// sparseNonSym with both flags passes the checks and gives 3. Real entries ignore hermitian, and
// posDef counts only for sparseSym there: without it the type is -2, with it 2. Complex sparseSym
// reads posDef only together with hermitian; otherwise it is 6.
template <class T>
void PardisoCall<T>::ChooseMatrixType(bool posDef, bool hermitian, bool symStruct) {
  const bool sym = storageType == SPARSE_SYM;
  if constexpr (IsComplexV<T>) {
    if (sym && symStruct)
      RaiseError(className_ << ": a complex sparseSym matrix cannot be declared structurally "
                            "symmetric (symStruct): that matrix type reads the full pattern, "
                            "and the storage holds only the upper triangle");
    if (!sym && hermitian && !symStruct)
      RaiseError(className_ << ": a complex sparseNonSym matrix cannot be declared Hermitian "
                            "(hermitean): those matrix types read one triangle only; use "
                            "sparseSym storage");
  }
  mtype = 0;
  if constexpr (IsComplexV<T>) {
    if (symStruct)
      mtype = 3;
    else if (hermitian)
      mtype = posDef ? 4 : -4;
    else
      mtype = sym ? 6 : 13;
  } else {
    if (sym)
      mtype = posDef ? 2 : -2;
    else
      mtype = symStruct ? 1 : 11;
  }
  if (mtype == 0)
    RaisePlainError("Pardiso matrix type cannot be determined.");
}

template <class T>
void PardisoCall<T>::InitHandle() {
  PardisoLayer::pardisoinit(pt.GetPointer(), &mtype, iparm.GetPointer());
}

// Only NO_REORDERING sets iparm[4], which makes the library use perm. The identity counts from 1,
// so n = 3 gives 1, 2, 3 and no unknown moves. n must already be that of the current matrix.
template <class T>
void PardisoCall<T>::SetOrdering(ReorderingType ordering) {
  switch (ordering) {
  case NESTED_DISSECTION:
    iparm[1] = 2;
    iparm[4] = 0;
    return;
  case MINIMUM_DEGREE:
    iparm[1] = 0;
    iparm[4] = 0;
    return;
  case NO_REORDERING:
    iparm[1] = 0;
    iparm[4] = 1;
    perm.resize(n);
    for (int i = 0; i < n; ++i)
      perm[i] = i + 1;
    return;
  default:
    RaiseError("Re-ordering of type '" << ReorderingTypeEnum.ToString(ordering)
               << "' is not available with the " << className_);
  }
}

template <class T>
void PardisoCall<T>::SetFixedParameters(bool posDef) {
  iparm[0] = 1;
  iparm[20] = 1;
  // With posDef these two entries keep what they held before, so a caller that wants the library's
  // defaults there runs InitHandle first.
  if (!posDef) {
    iparm[10] = 1;
    iparm[12] = 1;
  }
  maxfct = 1;
  mnum = 1;
  nrhs = 1;
  msglvl = 0;
}

// The one place that runs a phase, with the handle, sizes and arrays taken from the members. It
// does not shift the indices itself: Solve makes its own IndexShift, while Analyse and
// FactoriseNumerically rely on the one their caller holds.
template <class T>
int PardisoCall<T>::RunPhase(int phase, void* b, void* x) {
  int error = 0;
  PardisoLayer::pardiso(pt.GetPointer(), &maxfct, &mnum, &mtype, &phase, &n, values, ia, ja,
                        perm.empty() ? nullptr : perm.data(), &nrhs, iparm.GetPointer(), &msglvl,
                        b, x, &error);
  return error;
}

// These phases have no vectors, so dummy stands in for b and x. Both timers stop before the error
// is looked at, so a phase that raises leaves no timer running.
template <class T>
void PardisoCall<T>::TimedPhase(int phase, Timer& timer, Timer* alsoTimed, const char* what) {
  timer.Restart();
  if (alsoTimed)
    alsoTimed->Start();
  const int error = RunPhase(phase, &dummy, &dummy);
  timer.Stop();
  if (alsoTimed)
    alsoTimed->Stop();
  if (error == 0)
    return;
  // The layer names the measure that found the matrix singular.
  const std::string singular = error == -4 ? PardisoLayer::DescribeSingularity(pt.GetPointer()) : std::string();
  if (singular.empty())
    RaiseError(what << ErrorText(error));
  RaiseError(what << ErrorText(error) << "\n" << className_ << ": " << singular);
}

template <class T>
std::string PardisoCall<T>::ErrorText(int error) const {
  // Memory and size limits: the layer's own account of the routine that met
  // them. The table's advice for -2 is for a library this layer is not.
  if (error == -2 || error == -8) {
    const std::string cause = PardisoLayer::DescribeFailure(pt.GetPointer());
    if (!cause.empty())
      return cause + ".";
    // Without a cause from the layer, -2 gets this short text, while -8 falls through to the
    // table.
    if (error == -2)
      return "Not enough memory.";
  }
  return GetPardisoErrorText(error);
}

template <class T>
void PardisoCall<T>::Analyse(Timer* alsoTimed) {
  TimedPhase(11, symbolicTimer, alsoTimed, "Error occured during symbolic factorization:\n");
}

template <class T>
void PardisoCall<T>::FactoriseNumerically(Timer* alsoTimed) {
  TimedPhase(22, numericTimer, alsoTimed, "Error occured during numerical factorization:\n");
}

template <class T>
void PardisoCall<T>::Solve(const BaseVector& rhs, BaseVector& sol) {
  if (!factorised)
    RaiseError("The matrix has not yet been factorised by Pardiso! " << "Call Setup() first");
  // Operands and right-hand side are checked before the shift, so a refusal here never touches the
  // index arrays.
  DirectOperands<T> v = NarrowOperands<T>(rhs, sol, UInt(n), className_);
  RequireFiniteRhs(v.b.GetPointer(), UInt(n), className_);
  int error = 0;
  {
    // The inner scope ends the shift right after the call, so the matrix is numbered from 0 again
    // before an error is raised.
    IndexShift shift(*this);
    error = RunPhase(33, const_cast<T*>(v.b.GetPointer()), v.x.GetPointer());
  }
  if (error != 0)
    RaiseError("Error occured during solution of linear system:\n" << ErrorText(error));
}

template <class T>
PardisoCall<T>::IndexShift::IndexShift(PardisoCall& call) : call_(call) {
  Add(1);
}

template <class T>
PardisoCall<T>::IndexShift::~IndexShift() {
  Add(-1);
}

// There are n + 1 row starts, hence i <= n. Row starts 0, 2, 3 with columns 0, 1, 1 become 1, 3, 4
// and 1, 2, 2, and the destructor takes the 1 off again. The arrays, n and nnz must not change in
// between, and two shifts alive at once would number from 2.
template <class T>
void PardisoCall<T>::IndexShift::Add(int delta) {
  int* ia = call_.ia;
  int* ja = call_.ja;
  const int n = call_.n;
  const std::size_t nnz = call_.nnz;
  for (int i = 0; i <= n; ++i)
    ia[i] += delta;
  for (std::size_t k = 0; k < nnz; ++k)
    ja[k] += delta;
}

// The header declares both instantiations extern and the member definitions stand here, so another
// entry type needs a line in both places.
template class PardisoCall<Double>;
template class PardisoCall<Complex>;

} // namespace Tessaron
