/*
 * Builds the name tables of the linear-algebra vocabularies, from solution strategies to the parts
 * of a complex number. Each list of value and name pairs is private to this file and feeds one
 * global table through MakeEnum. Within each list no value and no name occurs twice, so names and
 * values correspond one to one. The same name may appear in several lists with different numbers,
 * so a value has meaning only together with its enumeration.
 */
#include "General/SolverTypes.hh"

#include "General/EnumTables.hh"

namespace Tessaron {

namespace {

const std::pair<SolStrategyType, const char*> SolStrategyTypeRows[] = {
  {NO_STRATEGY, "NoStrategy"},
  {STD_STRATEGY, "StdStrategy"},
  {TWO_LEVEL_STRATEGY, "TwoLevelStrategy"},
};

const std::pair<ReorderingType, const char*> ReorderingTypeRows[] = {
  {NO_REORDERING, "noReordering"},
  {METIS, "Metis"},
  {SLOAN, "Sloan"},
  {NESTED_DISSECTION, "nestedDissection"},
  {MINIMUM_DEGREE, "minimumDegree"},
};

// Rows are not in numeric order: "SBMJacobi" stands second but has the value 15, so never index
// this array by value. The numbers also have gaps, and 16, 19 and 20 have no name.
const std::pair<PrecondType, const char*> PrecondTypeRows[] = {
  {NO_PRECOND, "noPrecond"},
  {PRECOND_SBM_JACOBI, "SBMJacobi"},
  {PRECOND_ID, "Id"},
  {PRECOND_RICHARDSON, "richardson"},
  {PRECOND_MG, "MG"},
  {PRECOND_CG, "cg"},
  {PRECOND_JACOBI, "Jacobi"},
  {PRECOND_GMRES, "gmres"},
  {PRECOND_BLOCK_JACOBI, "BlockJacobi"},
  {PRECOND_MINRES, "minres"},
  {PRECOND_SSOR, "SSOR"},
  {PRECOND_SYMMLQ, "symmlq"},
  {PRECOND_ILU0, "ILU0"},
  {PRECOND_LAPACK_LU, "lapackLU"},
  {PRECOND_ILUTP, "ILUTP"},
  {PRECOND_LAPACK_LL, "lapackLL"},
  {PRECOND_ILUK, "ILUK"},
  {PRECOND_PARDISO, "pardiso"},
  {PRECOND_ILDL0, "ILDL0"},
  {PRECOND_DIRECT_LU, "directLU"},
  {PRECOND_ILDLK, "ILDLK"},
  {PRECOND_CHOLMOD, "cholmod"},
  {PRECOND_ILDLTP, "ILDLTP"},
  {PRECOND_DIRECT_LDL, "directLDL"},
  {PRECOND_ILDLCN, "ILDLCN"},
  {PRECOND_DIRECT_LDL2, "directLDL2"},
  {PRECOND_IC0, "IC0"},
  {PRECOND_DIAGSOLVER, "diagsolver"},
  {PRECOND_SBM_DIAG, "SBMDiag"},
};

// Many names recur from the preconditioner list with other numbers: "cg" is 2 here and 18 there,
// "lapackLU" 9 and 24. Only "directLDL2" is 30 in both, so casting between the two enumerations
// gives wrong kinds. The values 3, 4 and 23 to 29 have no row.
const std::pair<SolverType, const char*> SolverTypeRows[] = {
  {NO_SOLVER, "noSolver"},
  {LIS, "lis"},
  {RICHARDSON, "richardson"},
  {GINKGO, "ginkgo"},
  {CG, "cg"},
  {PETSC, "petsc"},
  {GMRES, "gmres"},
  {SUPERLU, "superlu"},
  {MINRES, "minres"},
  {DIRECT_LDL, "directLDL"},
  {COCR, "cocr"},
  {DIRECT_LU, "directLU"},
  {SYMMLQ, "symmlq"},
  {DIAGSOLVER, "diagsolver"},
  {LAPACK_LU, "lapackLU"},
  {PHIST_LIN_SOLV, "phist_linSolv"},
  {LAPACK_LL, "lapackLL"},
  {EXTERNAL_SOLVER, "externalSolver"},
  {PARDISO, "pardiso"},
  {DIRECT_LDL2, "directLDL2"},
  {UMFPACK, "umfpack"},
  {CHOLMOD, "cholmod"},
};

const std::pair<EigenSolverType, const char*> EigenSolverTypeRows[] = {
  {NO_EIGEN_SOLVER, "noEigenSolver"},
  {EIGEN_ARPACK, "arpack"},
  {EIGEN_PHIST, "phist"},
  {EIGEN_FEAST, "feast"},
  {EIGEN_TIRN, "tirn"},
  {EIGEN_QUADRATIC, "quadratic"},
  {EIGEN_EXTERNAL, "external"},
};

// The values run from 0 to 25 without a gap, but the rows are not sorted by them: "BiCGSave" (13)
// precedes "CG" (1). Most names differ in case from the general solver list, as in "CG" and "cg",
// while "minres" is spelled the same in both.
const std::pair<LisSolverType, const char*> LisSolverTypeRows[] = {
  {LIS_NO_SOLVER, "noSolver"},
  {LIS_BI_CG_SAVE, "BiCGSave"},
  {LIS_CG, "CG"},
  {LIS_CR, "CR"},
  {LIS_BI_CG, "BiCG"},
  {LIS_BI_CR, "BiCR"},
  {LIS_CGS, "CGS"},
  {LIS_CRS, "CRS"},
  {LIS_BI_CGSTAB, "BiCGSTAB"},
  {LIS_BI_CRSTAB, "BiCRSTAB"},
  {LIS_BI_CGSTABL, "BiCGSTABL"},
  {LIS_GP_BI_CR, "GPBiCR"},
  {LIS_CP_BI_CG, "CPBiCG"},
  {LIS_BI_CRSAFE, "BiCRSAFE"},
  {LIS_TFQMR, "TFQMR"},
  {LIS_FGMRES, "FGMRES"},
  {LIS_ORTHOMIN, "Orthomin"},
  {LIS_ID_RS, "IDRs"},
  {LIS_GMRES, "GMRES"},
  {LIS_IDR1, "IDR1"},
  {LIS_JACOBI, "Jacobi"},
  {LIS_MINRES, "minres"},
  {LIS_GAUSS_SEIDEL, "GaussSeidel"},
  {LIS_COCG, "COCG"},
  {LIS_SOR, "SOR"},
  {LIS_COCR, "COCR"},
};

// These names are lower case, so "jacobi", "iluk" and "ssor" differ in spelling from "Jacobi",
// "ILUK" and "SSOR" in the general preconditioner list.
const std::pair<LisPrecondType, const char*> LisPrecondTypeRows[] = {
  {LIS_PRECOND_NONE, "none"},
  {LIS_PRECOND_JACOBI, "jacobi"},
  {LIS_PRECOND_ILUK, "iluk"},
  {LIS_PRECOND_SSOR, "ssor"},
  {LIS_PRECOND_HYBRID, "hybrid"},
  {LIS_PRECOND_IS, "is"},
  {LIS_PRECOND_SAINV, "sainv"},
  {LIS_PRECOND_SAAMG, "saamg"},
  {LIS_PRECOND_ILUC, "iluc"},
  {LIS_PRECOND_ILUT, "ilut"},
  {LIS_PRECOND_BLOCK_JACOBI, "block_jacobi"},
};

// The whole first string, with its remark in brackets, is the name of value 0.
const std::pair<ComplexPart, const char*> ComplexPartRows[] = {
  {INTEGER_PART, "INTEGER (does not belong into ComplexPart!)"},
  {REAL_PART, "RealPart"},
  {IMAG_PART, "ImaginaryPart"},
  {COMPLEX_PART, "Complex"},
};

} // namespace

// Each table takes its rows from the array of the same enumeration above, which must be defined
// before it.
Enum<SolStrategyType> SolStrategyTypeEnum = MakeEnum("Solution Strategy Types", SolStrategyTypeRows);
Enum<ReorderingType> ReorderingTypeEnum = MakeEnum("Reordering Types", ReorderingTypeRows);
Enum<PrecondType> PrecondTypeEnum = MakeEnum("Preconditioner Types", PrecondTypeRows);
Enum<SolverType> SolverTypeEnum = MakeEnum("Solver Types", SolverTypeRows);
Enum<EigenSolverType> EigenSolverTypeEnum = MakeEnum("EigenSolver Types", EigenSolverTypeRows);
Enum<LisSolverType> LisSolverTypeEnum = MakeEnum("LIS Solver Types", LisSolverTypeRows);
Enum<LisPrecondType> LisPrecondTypeEnum = MakeEnum("LIS Preconditioner Types", LisPrecondTypeRows);
Enum<ComplexPart> ComplexPartEnum = MakeEnum("Parts of a complex number", ComplexPartRows);

} // namespace Tessaron
