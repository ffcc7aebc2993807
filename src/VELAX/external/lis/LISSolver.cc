/*
 * Runs an iterative solver of the Lis layer on a real compressed-row matrix. The constructor
 * starts the layer and reads the settings; Setup wraps the matrix arrays in layer objects, turns
 * the settings into one option string and builds the preconditioner; Solve copies the vectors in
 * and out and judges the final residual. The handles persist between calls, so the solution of one
 * solve can be the starting point of the next. Solve needs a completed Setup, and the matrix size
 * is fixed by the first one.
 */
#include "VELAX/external/lis/LISSolver.hh"

#include <cstdio>
#include <sstream>

#include "General/Exception.hh"
#include "General/SolverTypes.hh"
#include "MatVec/CRS_Matrix.hh"

namespace Tessaron {

using namespace lis;

namespace {

//! A layer error outside the solve: names the routine and its code.
void Check(int code, const char* routine) {
  if (code != LIS_SUCCESS)
    RaiseError("LIS routine " << routine << " failed with code " << code);
}

//! 17 significant digits, the shorter of fixed and exponent form.
std::string Precise(double v) {
  // The longest result has 24 characters (sign, 17 digits, point and an exponent such as e-308),
  // so 40 are enough. Rounding of the binary value shows: 0.1 prints as 0.10000000000000001.
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", 17, v);
  return text;
}

// Uses the stream's default of six significant digits for floating-point values: 1e-12 gives
// "1e-12", 0.123456789 gives "0.123457".
template <class V> std::string Text(const V& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

//! The second child of element name of xml, or null when it has fewer than
//! two children; more than two are refused.
ParamNode::SharedPtr MethodChild(const ParamNode::SharedPtr& xml, const char* name) {
  ParamNode::SharedPtr element = xml ? xml->Get(name, ParamNode::PASS) : nullptr;
  if (!element)
    return nullptr;
  const UInt count = element->GetNumChildren();
  if (count > 2)
    RaiseError("Expected 2 Childs of element solver got " << count << "!");
  if (count < 2)
    return nullptr;
  // The first child is passed over unread; the name of the second selects the method and its
  // children hold the keys.
  return element->GetChildren()[1];
}

//! The value of key in node, left at def when absent.
template <class V> V KeyOf(const ParamNode::SharedPtr& node, const char* key, V def) {
  node->GetValue(key, def, ParamNode::PASS);
  return def;
}

} // namespace

LISSolver::LISSolver(ParamPtr xmlNode, ParamPtr info) {
  // Stands outside the try block: if the start itself fails, there is nothing to finalise.
  Check(lis_initialize(-1, nullptr), "lis_initialize");
  try {
    Attach(std::move(xmlNode), info, "lis");
    // xmlNode has been moved from, so the settings are read through the member xml. Without it the
    // defaults of the class stay.
    if (xml) {
      if (xml->Has("maxIter"))
        maxIter = xml->Get("maxIter")->As<int>();
      if (xml->Has("tolerance"))
        tolerance = xml->Get("tolerance")->As<double>();
      if (xml->Has("minimalTolerance"))
        minimalTolerance = xml->Get("minimalTolerance")->As<double>();
      if (xml->Has("logging"))
        logging = xml->Get("logging")->As<bool>();
      if (xml->Has("zeroInitialValue"))
        zeroInitialValue = xml->Get("zeroInitialValue")->As<bool>();
    }
    ParamPtr header = infoNode->Get("header");
    header->Get("maxIter")->SetValue(maxIter);
    header->Get("tolerance")->SetValue(tolerance);
    header->Get("minimalTolerance")->SetValue(minimalTolerance);
    // With tolerance 1e-6 and minimalTolerance 1e-11, each residual that meets the second bound
    // has already met the first, so the range for accepting with a warning is empty.
    if (tolerance > minimalTolerance)
      header->SetWarning("minimal tolerance " + Precise(minimalTolerance) +
                         " ignored as below tolerance " + Precise(tolerance));
    for (const char* name : {"solver", "precond"})
      if (xml && xml->Has(name))
        header->Get(name)->CopyFrom(*xml->Get(name));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the layer is closed
    // here.
    lis_finalize();
    throw;
  }
}

LISSolver::~LISSolver() {
  // Codes are not examined here: a destructor cannot report them, and the
  // layer's destroying routines accept every handle they created.
  lis_vector_destroy(lisSol);
  lis_vector_destroy(lisRhs);
  // The arrays in lisMatrix belong to the caller's matrix. Unsetting detaches them first, so that
  // destroying the handle does not free them. lisMatrixCsr has arrays of its own and needs no such
  // step.
  if (lisMatrix) {
    lis_matrix_unset(lisMatrix);
    lis_matrix_destroy(lisMatrix);
  }
  lis_matrix_destroy(lisMatrixCsr);
  lis_precon_destroy(lisPrecon);
  lis_solver_destroy(lisSolver);
  lis_finalize();
}

std::string LISSolver::GetSolverOptions(const ParamPtr& xmlNode) const {
  ParamPtr method = MethodChild(xmlNode, "solver");
  // Without a method no -i enters the option string, and the choice is left to the layer.
  if (!method)
    return "";
  const LisSolverType type = LisSolverTypeEnum.Parse(method->GetName());
  std::string text = " -i " + Text(int(type));
  // The range test relies on the enumerators from LIS_CG to LIS_COCR being in order.
  if (type < LIS_CG || type > LIS_COCR)
    RaiseError("Could not obtain a valid solver");
  // Just the methods with a parameter of their own add an option: GMRES with restart 40 appends "
  // -restart 40", and an absent key is written as 0.
  switch (type) {
  case LIS_BI_CGSTABL:
    text += " -ell " + Text(KeyOf<UInt>(method, "degree", 0));
    break;
  case LIS_ORTHOMIN:
  case LIS_GMRES:
  case LIS_FGMRES:
    text += " -restart " + Text(KeyOf<UInt>(method, "restart", 0));
    break;
  case LIS_SOR:
    text += " -omega " + Text(KeyOf<double>(method, "omega", 0.0));
    break;
  case LIS_ID_RS:
    text += " -irestart " + Text(KeyOf<UInt>(method, "irestart", 0));
    break;
  default:
    break;
  }
  return text;
}

std::string LISSolver::GetPrecondOptions(const ParamPtr& xmlNode) const {
  ParamPtr method = MethodChild(xmlNode, "precond");
  if (!method)
    return "";
  const LisPrecondType type = LisPrecondTypeEnum.Parse(method->GetName());
  std::string text = " -p " + Text(int(type));
  switch (type) {
  case LIS_PRECOND_ILUK:
    text += " -ilu_fill " + Text(KeyOf<double>(method, "fill", 0.0));
    break;
  case LIS_PRECOND_SSOR:
    text += " -ssor_w " + Text(KeyOf<double>(method, "omega", 1.0));
    break;
  case LIS_PRECOND_HYBRID:
    // RaiseError leaves the function, so control does not run on into the next case.
    RaiseError("Hybrid preconditioner not supported right now...");
  case LIS_PRECOND_IS:
    text += " -is_alpha " + Text(KeyOf<double>(method, "alpha", 1.0)) + " -is_m " +
            Text(KeyOf<UInt>(method, "m", 3));
    break;
  case LIS_PRECOND_SAINV:
    text += " -sainv_drop " + Text(KeyOf<double>(method, "drop", 0.0));
    break;
  case LIS_PRECOND_SAAMG:
    text += " -saamg_unsym " + Text(int(KeyOf<bool>(method, "unsym", false))) + " -saamg_theta " +
            Text(KeyOf<double>(method, "theta", 0.0));
    break;
  case LIS_PRECOND_ILUC:
    // With neither key given this appends " -iluc_drop 0.05 -iluc_rate 5".
    text += " -iluc_drop " + Text(KeyOf<double>(method, "drop", 0.05)) + " -iluc_rate " +
            Text(KeyOf<double>(method, "fillInRate", 5.0));
    break;
  case LIS_PRECOND_ILUT:
    text += " -ilut_drop " + Text(KeyOf<double>(method, "drop", 0.05)) + " -ilut_rate " +
            Text(KeyOf<double>(method, "fillInRate", 5.0));
    break;
  default:
    break;
  }
  return text;
}

std::string LISSolver::BuildOptionString(const ParamPtr& xmlNode) {
  // With no xml settings the string is, apart from leading blanks, "-maxiter 10000 -tol 1e-12
  // -print none -initx_ones false -initx_zeros false". Both initx options are off so that the
  // iteration starts from the contents of lisSol.
  const std::string text = GetSolverOptions(xmlNode) + " " + GetPrecondOptions(xmlNode) + " " +
                           " -maxiter " + Text(maxIter) + " -tol " + Text(tolerance) +
                           " -print " + (logging ? "out" : "none") +
                           " -initx_ones false -initx_zeros false";
  infoNode->Get("config")->SetValue(text);
  return text;
}

void LISSolver::Setup(BaseMatrix& A) {
  // The matrix is checked before any layer object changes, so a refused
  // matrix leaves the last set-up usable.
  if (A.GetStorageType() == SPARSE_SYM)
    RaiseError("LIS solver cannot yet handle SCRS matrices. Please set sparseNonSym as storage type");
  if (A.GetEntryType() != DOUBLE)
    RaiseError("LIS solve for complex-valued matrices is currently broken on Windows built!");
  auto* crs = dynamic_cast<CRS_Matrix<Double>*>(&A);
  if (!crs)
    RaiseError("LIS solver needs a CRS matrix");
  if (A.GetNumCols() != A.GetNumRows())
    RaiseError("LIS solver only tested for quadratic matrices");
  // The vectors are created once and reused, so their length binds later matrices: after a first
  // set-up with 100 rows, one with 120 is refused.
  if (lisSol) {
    LIS_INT size = 0, global = 0;
    Check(lis_vector_get_size(lisSol, &size, &global), "lis_vector_get_size");
    if (size != LIS_INT(A.GetNumRows()))
      RaiseError("LIS solver: the matrix has " << A.GetNumRows() << " rows, the first set-up's had "
                 << size);
  }
  if (!lisMatrix)
    Check(lis_matrix_create(0, &lisMatrix), "lis_matrix_create");
  Check(lis_matrix_destroy(lisMatrixCsr), "lis_matrix_destroy");
  // Cleared at once, so that a failure in a later step does not leave the destructor a handle
  // already destroyed.
  lisMatrixCsr = nullptr;
  const UInt n = A.GetNumRows();
  Check(lis_matrix_set_size(lisMatrix, LIS_INT(n), 0), "lis_matrix_set_size");
  // Hands over the pointers without copying; size, arrays and assembly must come in this order.
  Check(lis_matrix_set_csr(LIS_INT(crs->GetNnz()), crs->GetRowPointer(), crs->GetColPointer(),
                           crs->GetDataPointer(), lisMatrix),
        "lis_matrix_set_csr");
  Check(lis_matrix_assemble(lisMatrix), "lis_matrix_assemble");
  // Duplicating takes the length from the assembled matrix, hence the place after
  // lis_matrix_assemble.
  if (!lisRhs) {
    Check(lis_vector_duplicate(lisMatrix, &lisRhs), "lis_vector_duplicate");
    Check(lis_vector_duplicate(lisRhs, &lisSol), "lis_vector_duplicate");
    lis_vector_set_all(0.0, lisRhs);
  }
  // The start vector is zeroed here and not in Solve. A second Solve after the same Setup
  // therefore begins with the previous solution, whatever zeroInitialValue says.
  if (zeroInitialValue || firstSetup)
    lis_vector_set_all(0.0, lisSol);
  Check(lis_matrix_duplicate(lisMatrix, &lisMatrixCsr), "lis_matrix_duplicate");
  // The type set on the duplicate is the target format of the conversion, so it has to be set
  // before lis_matrix_convert.
  lis_matrix_set_type(lisMatrixCsr, LIS_MATRIX_CSR);
  Check(lis_matrix_convert(lisMatrix, lisMatrixCsr), "lis_matrix_convert");
  // The solver and its options are made once and serve all later set-ups.
  if (!lisSolver) {
    const std::string options = BuildOptionString(xml);
    Check(lis_solver_create(&lisSolver), "lis_solver_create");
    const int code = lis_solver_set_option(options.c_str(), lisSolver);
    if (code != LIS_SUCCESS) {
      // Refused options leave no solver behind: a new set-up tries them again.
      lis_solver_destroy(lisSolver);
      lisSolver = nullptr;
      Check(code, "lis_solver_set_option");
    }
  }
  // The preconditioner depends on the matrix values and is rebuilt at every Setup. The solver gets
  // its matrix first because lis_precon_create reaches the matrix through the solver. While
  // lisPrecon is null, Solve refuses to run.
  Check(lis_precon_destroy(lisPrecon), "lis_precon_destroy");
  lisPrecon = nullptr;
  Check(lis_solver_set_matrix(lisMatrixCsr, lisSolver), "lis_solver_set_matrix");
  Check(lis_precon_create(lisSolver, &lisPrecon), "lis_precon_create");
  firstSetup = false;
}

void LISSolver::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  if (A.GetEntryType() != DOUBLE)
    RaiseError("LIS solve for complex-valued matrices is currently broken on Windows built!");
  if (!lisSolver || !lisPrecon)
    RaiseError("LIS solver: Solve called before a successful Setup");
  LIS_INT n = 0, global = 0;
  Check(lis_vector_get_size(lisRhs, &n, &global), "lis_vector_get_size");
  // A serves for checks alone; the kernel works with the handles from the last Setup.
  if (A.GetNumRows() != UInt(n) || b.GetSize() != UInt(n) || x.GetSize() != UInt(n))
    RaiseError("LIS solver: matrix rows " << A.GetNumRows() << ", right-hand side " << b.GetSize()
               << " and solution " << x.GetSize() << " entries do not match the set-up's " << n);
  for (UInt i = 0; i < UInt(n); ++i) {
    Double v = 0.0;
    b.GetEntry(i, v);
    // LIS_INS_VALUE overwrites instead of adding, so nothing of the previous right-hand side
    // remains.
    lis_vector_set_value(LIS_INS_VALUE, LIS_INT(i), v, lisRhs);
  }
  // The kernel routine takes a finished preconditioner, whereas lis_solve would build one at each
  // call.
  const int code = lis_solve_kernel(lisMatrix, lisRhs, lisSol, lisSolver, lisPrecon);
  if (code != LIS_SUCCESS)
    RaiseError("Solver returned error code: " << code << " ...aborting");
  // The incoming values of x are not used as a start. x is filled before the residual is judged,
  // so it holds the last iterate even when an error is raised below.
  for (UInt i = 0; i < UInt(n); ++i) {
    Double v = 0.0;
    lis_vector_get_value(lisSol, LIS_INT(i), &v);
    x.SetEntry(i, v);
  }
  LIS_INT solverNumber = 0, precondNumber = 0, iterations = 0;
  double seconds = 0.0, residual = 0.0;
  // Read back from the solver, so the info node also names the methods when the settings chose
  // none. All of this is recorded before the residual tests, which keeps the figures of a rejected
  // solve.
  lis_solver_get_solver(lisSolver, &solverNumber);
  lis_solver_get_precon(lisSolver, &precondNumber);
  lis_solver_get_time(lisSolver, &seconds);
  lis_solver_get_residualnorm(lisSolver, &residual);
  lis_solver_get_iter(lisSolver, &iterations);
  infoNode->Get("solver")->SetValue(LisSolverTypeEnum.ToString(LisSolverType(solverNumber)));
  infoNode->Get("precond")->SetValue(LisPrecondTypeEnum.ToString(LisPrecondType(precondNumber)));
  ParamPtr record = infoNode->Get("process")->Get("solve", ParamNode::APPEND);
  record->Get("timing")->SetValue(seconds);
  record->Get("residualNorm")->SetValue(residual);
  record->Get("iterations")->SetValue(int(iterations));

  // A NaN would fail both comparisons below and end in the last error; testing it first gives it a
  // message of its own.
  if (!IsFiniteNorm(residual))
    RaiseError("LIS returned the non-finite residual " << residual << " after " << iterations
               << " iterations");
  if (residual <= tolerance)
    return;
  // With the default bounds a residual of 5e-12 misses 1e-12 but meets 1e-11 and is accepted with
  // a warning, while 2e-11 raises the error below.
  if (residual <= minimalTolerance) {
    infoNode->Get("summary")->SetWarning("residual norm " + Precise(residual) + " exceeds target " +
                                         Precise(tolerance) + " but within minimal tolerance " +
                                         Precise(minimalTolerance) + " after " +
                                         Text(iterations) + " iterations");
    return;
  }
  RaiseError("after " << iterations << " iterations reached residual " << residual
             << " with target " << tolerance << " exceeding minminal tolerance " << minimalTolerance);
}

void LISSolver::SetNewMatrixPattern() {
  // Setup reads the row and column arrays afresh at each call; there is no separate path for a
  // changed pattern.
  RaiseError("SetNewMatrixPattern not implemented for LIS. GetRidOfZeros for NCIs will not work.");
}

} // namespace Tessaron
