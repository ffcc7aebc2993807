/*
 * Solves the quadratic eigenvalue problem (lambda^2 M + lambda C + K) x = 0 by turning it into a
 * generalised one, A z = lambda B z, of twice the size with z = [x; lambda x]. SetupQuadratic
 * checks the three matrices, picks real or complex arithmetic and has Linearise build A and B,
 * which it hands to an inner eigensolver chosen by the settings. The eigenvalue and mode requests
 * are then passed on to that inner solver, so SetupQuadratic has to come first. The other set-up
 * entry points only raise errors.
 */
#include "VELAX/solver/QuadraticEigenSolver.hh"

#include <ctime>
#include <iostream>
#include <utility>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "Utils/Timer.hh"
#include "VELAX/solver/generateEigensolver.hh"

namespace Tessaron {

namespace {

//! Seconds of processor time since start, as the timing lines print them.
float SecondsSince(std::clock_t start) {
  // The cast applies to the tick difference before the division, so fractions of a second survive:
  // with 1000000 ticks per second, 500000 ticks give 0.5.
  return static_cast<float>(std::clock() - start) / CLOCKS_PER_SEC;
}

//! mat as the concrete class the linearisation needs, else an error naming it.
template <class M> const M& Narrow(const BaseMatrix& mat, const char* name) {
  // The pointer form of dynamic_cast returns null on a mismatch, which allows an error naming the
  // matrix instead of a bad_cast.
  const M* concrete = dynamic_cast<const M*>(&mat);
  if (!concrete)
    RaiseError("QuadraticEigenSolver: " << name << " is not of the storage and entry type of "
                                         "the other matrices");
  return *concrete;
}

//! The compressed-row arrays of a full matrix.
template <class T> struct Rows {
  // These pointers are borrowed from the matrix, which must outlive the struct. Row i occupies the
  // positions ptr[i] up to, but not including, ptr[i + 1].
  const UInt* ptr;
  const UInt* col;
  const T* val;
};

template <class T> Rows<T> RowsOf(const CRS_Matrix<T>& m) {
  return {m.GetRowPointer(), m.GetColPointer(), m.GetDataPointer()};
}

//! One row of a companion matrix, columns ascending.
template <class T> struct RowEntries {
  // Append does not sort, so callers have to add the columns in ascending order; the merge in
  // OnUnionPattern relies on it.
  std::vector<UInt> col;
  std::vector<T> val;
  void Append(UInt column, T value) {
    col.push_back(column);
    val.push_back(value);
  }
};

//! Appends the entries of row i of X times sign, columns shifted by offset.
template <class T> void AppendRow(const Rows<T>& X, UInt i, T sign, UInt offset, RowEntries<T>& row) {
  // Keeps the column order of X. Two blocks can share a row if the left one is appended first and
  // the right one is shifted by n.
  for (UInt p = X.ptr[i]; p < X.ptr[i + 1]; ++p)
    row.Append(X.col[p] + offset, sign * X.val[p]);
}

//! The matrices of rows a and b, both on the union of their patterns (the
//! other's entries stored as zeros): an inner eigensolver shifts A - sigma B,
//! which needs one pattern.
template <class T>
std::pair<std::unique_ptr<CRS_Matrix<T>>, std::unique_ptr<CRS_Matrix<T>>>
OnUnionPattern(const std::vector<RowEntries<T>>& a, const std::vector<RowEntries<T>>& b) {
  const UInt rows = UInt(a.size());
  StdVector<UInt> ptr(rows + 1), col;
  StdVector<T> valA, valB;
  UInt nnz = 0;
  // The sum of both lengths is an upper bound, reached when no column is shared; the arrays are
  // cut to the true count k after the merge.
  for (UInt i = 0; i < rows; ++i)
    nnz += UInt(a[i].col.size() + b[i].col.size());
  col.Resize(nnz);
  valA.Resize(nnz);
  valB.Resize(nnz);
  UInt k = 0;
  for (UInt i = 0; i < rows; ++i) {
    ptr[i] = k;
    std::size_t p = 0, q = 0;
    const RowEntries<T>& ra = a[i];
    const RowEntries<T>& rb = b[i];
    while (p < ra.col.size() || q < rb.col.size()) {
      // Merges two sorted rows. A side is taken if the other is used up or its column is not the
      // larger one, so equal columns take both. Columns {0, 2} of a and {1, 2} of b give 0, 1, 2,
      // with a zero in valA at column 1 and one in valB at column 0. The tests for a used-up row
      // come first to keep the indices in range.
      const bool takeA = q == rb.col.size() || (p < ra.col.size() && ra.col[p] <= rb.col[q]);
      const bool takeB = p == ra.col.size() || (q < rb.col.size() && rb.col[q] <= ra.col[p]);
      // Must be read before the next two lines, which advance p and q.
      col[k] = takeA ? ra.col[p] : rb.col[q];
      valA[k] = takeA ? ra.val[p++] : T(0.0);
      valB[k] = takeB ? rb.val[q++] : T(0.0);
      ++k;
    }
  }
  ptr[rows] = k;
  col.Resize(k);
  valA.Resize(k);
  valB.Resize(k);
  auto A = std::make_unique<CRS_Matrix<T>>(rows, rows, k);
  A->SetFromCSR(ptr, col, valA);
  auto B = std::make_unique<CRS_Matrix<T>>(rows, rows, k);
  B->SetFromCSR(ptr, col, valB);
  return {std::move(A), std::move(B)};
}

} // namespace

QuadraticEigenSolver::QuadraticEigenSolver(std::shared_ptr<SolStrategy> strat, ParamPtr xmlNode,
                                           ParamPtr solvers, ParamPtr preconds, ParamPtr info,
                                           ParamPtr eigenSolverList)
    : BaseEigenSolver(std::move(strat), std::move(xmlNode), std::move(solvers),
                      std::move(preconds), std::move(info)) {
  // The id names the entry of the eigensolver list from which the inner solver is generated. This
  // object owns that solver through generalisedEigenSolver.
  const std::string innerId = xml->Get("generalisedEigenSolver")->Get("id")->As<std::string>();
  xml->GetValue("linearisation", linearisation, ParamNode::INSERT);
  generalisedEigenSolver.reset(GenerateEigenSolver(strategy, eigenSolverList, solverList,
                                                   precondList, infoNode, innerId));
}

QuadraticEigenSolver::~QuadraticEigenSolver() = default;

// This and the overrides that follow, up to GetEigenModeUnscaled, only raise an error; a quadratic
// problem is set up through SetupQuadratic.
void QuadraticEigenSolver::SetupQuadraticFreq(const BaseMatrix&, const BaseMatrix&,
                                              const BaseMatrix&, UInt, double) {
  RaiseError("old interface - do not use");
}

void QuadraticEigenSolver::SetupGeneralizedFreq(const BaseMatrix&, const BaseMatrix&, UInt,
                                                double, bool, bool) {
  RaiseError("old interface - deprecated - do not use");
}

void QuadraticEigenSolver::SetupStandardFreq(const BaseMatrix&, UInt, double) {
  RaiseError("old interface - deprecated - do not use");
}

void QuadraticEigenSolver::SetupStandard(const BaseMatrix&, bool) {
  RaiseError("QuadraticEigenSolver is for quadratic EVPs only");
}

void QuadraticEigenSolver::CalcEigenFrequencies(BaseVector&, BaseVector&) {
  RaiseError("obsolete - should be removed from interface");
}

void QuadraticEigenSolver::GetEigenModeUnscaled(UInt, Vector<Complex>&) {
  RaiseError("not implemented yet");
}

void QuadraticEigenSolver::SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C,
                                          const BaseMatrix& M) {
  const std::clock_t start = std::clock();
  bool realK = false, symK = false, realC = false, symC = false, realM = false, symM = false;
  ClassifyMatrix(realK, symK, K);
  ClassifyMatrix(realC, symC, C);
  ClassifyMatrix(realM, symM, M);
  const UInt n = K.GetNumRows();
  if (K.GetNumCols() != n || C.GetNumRows() != n || C.GetNumCols() != n || M.GetNumRows() != n ||
      M.GetNumCols() != n)
    RaiseError("QuadraticEigenSolver: K, C and M must be square and of one size, but they are "
               << K.GetNumRows() << " x " << K.GetNumCols() << ", " << C.GetNumRows() << " x "
               << C.GetNumCols() << " and " << M.GetNumRows() << " x " << M.GetNumCols());
  const bool allSymmetric = symK && symC && symM;
  // Real arithmetic is used only if all three matrices are real. One complex matrix selects
  // Complex for all, and Narrow then raises an error for any matrix whose entries are still
  // Double.
  if (realK && realC && realM)
    Linearise<Double>(K, C, M, allSymmetric);
  else
    Linearise<Complex>(K, C, M, allSymmetric);
  SetProblemType(*linearisedA, false);
  // The inner solver is given references, so the pair is kept in members that live on after this
  // call. Another SetupQuadratic replaces both.
  generalisedEigenSolver->SetupGeneralized(*linearisedA, *linearisedB, false);
  std::cout << "\nTime needed for the linearisation: " << SecondsSince(start) << " sec\n\n";
}

template <class T>
void QuadraticEigenSolver::Linearise(const BaseMatrix& K, const BaseMatrix& C,
                                     const BaseMatrix& M, bool allSymmetric) {
  if (linearisation != "firstCompanion" && linearisation != "secondCompanion")
    RaiseError("This case should not be possible according to the xml-schema");
  // Full matrices of both triangles; M is narrowed first, then C, then K.
  std::unique_ptr<CRS_Matrix<T>> fullM, fullC, fullK;
  const CRS_Matrix<T>* m;
  const CRS_Matrix<T>* c;
  const CRS_Matrix<T>* k;
  // Symmetric storage holds one triangle, while the companion rows need complete ones, so the
  // matrices are expanded into temporaries owned by this function. In the other case the pointers
  // refer directly to the caller's matrices, each of which has to be a CRS_Matrix<T>.
  if (allSymmetric) {
    fullM = std::make_unique<CRS_Matrix<T>>(Narrow<SCRS_Matrix<T>>(M, "M"));
    fullC = std::make_unique<CRS_Matrix<T>>(Narrow<SCRS_Matrix<T>>(C, "C"));
    fullK = std::make_unique<CRS_Matrix<T>>(Narrow<SCRS_Matrix<T>>(K, "K"));
    m = fullM.get(), c = fullC.get(), k = fullK.get();
  } else {
    m = &Narrow<CRS_Matrix<T>>(M, "M");
    c = &Narrow<CRS_Matrix<T>>(C, "C");
    k = &Narrow<CRS_Matrix<T>>(K, "K");
  }
  const UInt n = K.GetNumRows();
  const Rows<T> rk = RowsOf(*k), rc = RowsOf(*c), rm = RowsOf(*m);
  const T one(1.0), minus(-1.0);
  const bool first = linearisation == "firstCompanion";

  std::vector<RowEntries<T>> rowsA(2 * n), rowsB(2 * n);
  for (UInt i = 0; i < n; ++i) {
    // First form: A = [0 I; -K -C] and B = [I 0; 0 M]. The upper rows state that the second half
    // of z is lambda x, the lower ones are the quadratic equation. For the 1 x 1 case K = 2, C =
    // 3, M = 1 this gives A = [0 1; -2 -3] and B = I, with the eigenvalues -1 and -2, the roots of
    // lambda^2 + 3 lambda + 2.
    if (first) {
      rowsA[i].Append(n + i, one);
      rowsB[i].Append(i, one);
      AppendRow(rk, i, minus, 0, rowsA[n + i]);
      // Has to follow the K block, because its columns start at n and the row must stay ascending.
      AppendRow(rc, i, minus, n, rowsA[n + i]);
      AppendRow(rm, i, one, n, rowsB[n + i]);
    } else {
      // Second form: A = [-K 0; 0 -I] and B = [C M; -I 0]. The same numbers give A = [-2 0; 0 -1]
      // and B = [3 1; -1 0], whose determinant condition is again lambda^2 + 3 lambda + 2 = 0.
      AppendRow(rk, i, minus, 0, rowsA[i]);
      AppendRow(rc, i, one, 0, rowsB[i]);
      AppendRow(rm, i, one, n, rowsB[i]);
      rowsA[n + i].Append(n + i, minus);
      rowsB[n + i].Append(i, minus);
    }
  }
  auto [A, B] = OnUnionPattern(rowsA, rowsB);
  linearisedA = std::move(A);
  linearisedB = std::move(B);
}

// Runs the request at once, between starting and stopping the timer in the run information, and
// also prints the processor time it took.
template <class F> void QuadraticEigenSolver::TimedPassOn(F&& request) {
  std::shared_ptr<Timer> timer = infoNode->Get("QuadraticEigenSolver/timer")->AsTimer();
  timer->Start();
  const std::clock_t start = std::clock();
  request();
  std::cout << "Time needed to solve the Eigenvalue problem: " << SecondsSince(start) << " sec\n";
  timer->Stop();
}

void QuadraticEigenSolver::CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N,
                                           double shift) {
  TimedPassOn([&] { generalisedEigenSolver->CalcEigenValues(vals, errs, N, shift); });
}

// Passed on directly, without the timer or the printed line of the other eigenvalue requests.
void QuadraticEigenSolver::CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                                       Complex shift) {
  generalisedEigenSolver->CalcEigenValuesComplexShift(vals, errs, N, shift);
}

void QuadraticEigenSolver::CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs,
                                                     double min, double max) {
  TimedPassOn([&] { generalisedEigenSolver->CalcEigenValuesInInterval(vals, errs, min, max); });
}

void QuadraticEigenSolver::CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) {
  TimedPassOn([&] { generalisedEigenSolver->CalcEigenValuesFromSettings(vals, errs); });
}

// The inner solver works on the doubled system, where a right eigenvector has the form [x; lambda
// x], so x is its first half. Nothing is cut or rescaled here.
void QuadraticEigenSolver::GetEigenMode(UInt index, Vector<Complex>& mode, bool right) {
  generalisedEigenSolver->GetEigenMode(index, mode, right);
}

void QuadraticEigenSolver::CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&, Vector<double>&) {
  RaiseError("QuadraticEigenSolver::CalcConditionNumber: the quadratic eigensolver estimates no condition "
             "number");
}

} // namespace Tessaron
