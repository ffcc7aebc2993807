#ifndef TESSARON_VELAX_EXTERNAL_PARDISO_PARDISOCALL_HH
#define TESSARON_VELAX_EXTERNAL_PARDISO_PARDISOCALL_HH

#include <string>
#include <vector>

#include "General/SolverTypes.hh"
#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"
#include "Utils/StdVector.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

//! The text of a PARDISO error code.
std::string GetPardisoErrorText(int error);

//! Refuses a matrix whose row pointers (n + 1 entries up to nnz) or column
//! indices would not fit 32-bit signed integers once numbered from 1.
void CheckPardisoIndexRange(std::size_t n, std::size_t nnz, const char* className);

//! The calling state that both PARDISO wrappers keep between Setup and Solve,
//! and the steps they share: hand-over of the matrix, choice of the matrix
//! type, ordering, fixed parameters and the phases. The matrix is not copied:
//! its own index arrays are numbered from 1 for the duration of each library
//! call and numbered from 0 again however the call ends, so the matrix must
//! outlive the state's use of it and nothing else may read it meanwhile.
//! T is Double or Complex.
template <class T>
class PardisoCall {
public:
  //! className names the wrapper in its messages.
  explicit PardisoCall(const char* className);
  //! Releases the library's memory; a failure is reported, never thrown.
  ~PardisoCall();
  PardisoCall(const PardisoCall&) = delete;
  PardisoCall& operator=(const PardisoCall&) = delete;

  //! The start of every Setup: the check and hand-over of sysMat (a
  //! non-finite entry is refused, naming the row), then whether the pattern
  //! is to be analysed (phase 11: before the first factorisation, after
  //! SetNewMatrixPattern, and whenever the row starts or the column indices
  //! differ from those analysed last). Before an analysis the handle
  //! gives back what it holds (phase -1) and perm is freed; a failed release
  //! is reported on standard output, the run information of the domain is
  //! written, and the set-up goes on.
  bool BeginSetup(BaseMatrix& sysMat);
  //! Chooses mtype from the entry type, the storage and the three flags.
  //! Combinations that would make the library read the other half of the
  //! stored matrix are refused.
  void ChooseMatrixType(bool posDef, bool hermitian, bool symStruct);
  //! pardisoinit: the library's defaults for mtype.
  void InitHandle();
  //! The fill-reducing ordering; noReordering passes the identity as perm.
  void SetOrdering(ReorderingType ordering);
  //! iparm[0], [20], and [10], [12] unless posDef; maxfct, mnum, nrhs, msglvl.
  void SetFixedParameters(bool posDef);
  //! Phase 11, timed by symbolicTimer (restarted) and alsoTimed (when
  //! given); raises the analysis error. The indices must be shifted.
  void Analyse(Timer* alsoTimed = nullptr);
  //! Phase 22, timed by numericTimer and alsoTimed; raises the
  //! factorisation error, for a matrix singular to working precision with
  //! a line that names the measure. The indices must be shifted.
  void FactoriseNumerically(Timer* alsoTimed = nullptr);
  //! Phase 33 with b and x (Vector<T> of n entries), the indices shifted
  //! around the call. Refused before a completed Setup, and for a
  //! right-hand side with NaN or an infinity.
  void Solve(const BaseVector& rhs, BaseVector& sol);

  //! Numbers the borrowed index arrays from 1 while it lives.
  class IndexShift {
  public:
    explicit IndexShift(PardisoCall& call);
    ~IndexShift();
    IndexShift(const IndexShift&) = delete;
    IndexShift& operator=(const IndexShift&) = delete;

  private:
    void Add(int delta);
    PardisoCall& call_;
  };

  // --- calling state --------------------------------------------------------
  int* ia = nullptr;
  int* ja = nullptr;
  T* values = nullptr;
  MatrixStorageType storageType = NO_STORAGE_TYPE;
  MatrixEntryType entryType = NO_ENTRY_TYPE;
  StdVector<void*> pt;
  StdVector<int> iparm;
  int mtype = 0;
  //! Parameters of the multilevel iterative mode; no call takes them.
  StdVector<double> dparm;
  int maxfct = 0, mnum = 0;
  int n = 0;
  int nrhs = 0;
  int msglvl = 0;
  double dummy = 0.0;
  bool factorised = false;
  //! The user permutation of noReordering, numbered from 1; empty otherwise.
  std::vector<int> perm;
  UInt nnz = 0;
  Timer numericTimer;
  Timer symbolicTimer;
  bool newPattern = false;

private:
  bool HoldsMemory() const;
  //! Whether the borrowed pattern is the one analysed last.
  bool IsAnalysedPattern() const;
  void ReleaseForAnalysis();
  //! Checks sysMat and borrows its arrays.
  void TakeMatrix(BaseMatrix& sysMat);
  //! Runs one phase with the borrowed arrays; returns the error code.
  int RunPhase(int phase, void* b, void* x);
  //! A phase without vectors, timed; raises what + the error text.
  void TimedPhase(int phase, Timer& timer, Timer* alsoTimed, const char* what);
  //! The text of a failed phase: the layer's cause for a memory or size
  //! limit, the PARDISO table's text otherwise.
  std::string ErrorText(int error) const;
  //! Phase -1; the error code.
  int Release();
  static void ReportFailedRelease(int error);

  const char* className_;
  //! The row starts and column indices (from 0) of the last analysis.
  std::vector<int> analysedRowPtr_;
  std::vector<int> analysedColInd_;
};

extern template class PardisoCall<Double>;
extern template class PardisoCall<Complex>;

} // namespace Tessaron

#endif
