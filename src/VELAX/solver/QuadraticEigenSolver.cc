#include "VELAX/solver/QuadraticEigenSolver.hh"

#include <ctime>
#include <iostream>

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
  return static_cast<float>(std::clock() - start) / CLOCKS_PER_SEC;
}

//! mat as the concrete class the linearisation needs, else an error naming it.
template <class M> const M& Narrow(const BaseMatrix& mat, const char* name) {
  const M* concrete = dynamic_cast<const M*>(&mat);
  if (!concrete)
    RaiseError("QuadraticEigenSolver: " << name << " is not of the storage and entry type of "
                                         "the other matrices");
  return *concrete;
}

//! The compressed-row arrays of a full matrix.
template <class T> struct Rows {
  const UInt* ptr;
  const UInt* col;
  const T* val;
  UInt Nnz(UInt n) const { return ptr[n]; }
};

template <class T> Rows<T> RowsOf(const CRS_Matrix<T>& m) {
  return {m.GetRowPointer(), m.GetColPointer(), m.GetDataPointer()};
}

//! Appends the entries of row i of X times sign, columns shifted by offset.
template <class T>
void AppendRow(const Rows<T>& X, UInt i, T sign, UInt offset, StdVector<UInt>& col,
               StdVector<T>& val, UInt& k) {
  for (UInt p = X.ptr[i]; p < X.ptr[i + 1]; ++p, ++k) {
    col[k] = X.col[p] + offset;
    val[k] = sign * X.val[p];
  }
}

} // namespace

QuadraticEigenSolver::QuadraticEigenSolver(std::shared_ptr<SolStrategy> strat, ParamPtr xmlNode,
                                           ParamPtr solvers, ParamPtr preconds, ParamPtr info,
                                           ParamPtr eigenSolverList)
    : BaseEigenSolver(std::move(strat), std::move(xmlNode), std::move(solvers),
                      std::move(preconds), std::move(info)) {
  const std::string innerId = xml->Get("generalisedEigenSolver")->Get("id")->As<std::string>();
  xml->GetValue("linearisation", linearisation, ParamNode::INSERT);
  generalisedEigenSolver.reset(GenerateEigenSolver(strategy, eigenSolverList, solverList,
                                                   precondList, infoNode, innerId));
}

QuadraticEigenSolver::~QuadraticEigenSolver() = default;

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
  if (realK && realC && realM)
    Linearise<Double>(K, C, M, allSymmetric);
  else
    Linearise<Complex>(K, C, M, allSymmetric);
  SetProblemType(*linearisedA, false);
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

  const UInt nnzA = first ? n + rk.Nnz(n) + rc.Nnz(n) : rk.Nnz(n) + n;
  const UInt nnzB = first ? n + rm.Nnz(n) : rc.Nnz(n) + rm.Nnz(n) + n;
  StdVector<UInt> ptrA(2 * n + 1), colA(nnzA), ptrB(2 * n + 1), colB(nnzB);
  StdVector<T> valA(nnzA), valB(nnzB);
  UInt a = 0, b = 0;
  auto single = [](StdVector<UInt>& col, StdVector<T>& val, UInt& pos, UInt column, T value) {
    col[pos] = column;
    val[pos++] = value;
  };
  for (UInt i = 0; i < n; ++i) {
    ptrA[i] = a;
    ptrB[i] = b;
    if (first) {
      single(colA, valA, a, n + i, one);
      single(colB, valB, b, i, one);
    } else {
      AppendRow(rk, i, minus, 0, colA, valA, a);
      AppendRow(rc, i, one, 0, colB, valB, b);
      AppendRow(rm, i, one, n, colB, valB, b);
    }
  }
  for (UInt i = 0; i < n; ++i) {
    ptrA[n + i] = a;
    ptrB[n + i] = b;
    if (first) {
      AppendRow(rk, i, minus, 0, colA, valA, a);
      AppendRow(rc, i, minus, n, colA, valA, a);
      AppendRow(rm, i, one, n, colB, valB, b);
    } else {
      single(colA, valA, a, n + i, minus);
      single(colB, valB, b, i, minus);
    }
  }
  ptrA[2 * n] = a;
  ptrB[2 * n] = b;
  auto A = std::make_unique<CRS_Matrix<T>>(2 * n, 2 * n, nnzA);
  A->SetFromCSR(ptrA, colA, valA);
  auto B = std::make_unique<CRS_Matrix<T>>(2 * n, 2 * n, nnzB);
  B->SetFromCSR(ptrB, colB, valB);
  linearisedA = std::move(A);
  linearisedB = std::move(B);
}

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

void QuadraticEigenSolver::GetEigenMode(UInt index, Vector<Complex>& mode, bool right) {
  generalisedEigenSolver->GetEigenMode(index, mode, right);
}

void QuadraticEigenSolver::CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&, Vector<double>&) {
  RaiseError("QuadraticEigenSolver::CalcConditionNumber: the quadratic eigensolver estimates no condition "
             "number");
}

} // namespace Tessaron
