#ifndef TESSARON_GENERAL_SOLVERTYPES_HH
#define TESSARON_GENERAL_SOLVERTYPES_HH

#include "General/Enum.hh"

//! Vocabularies of the linear-algebra library: solution strategies,
//! reorderings, preconditioners, solvers, eigensolvers, the Lis wrapper
//! keywords and the parts of a complex number. Filled before main runs.
//!
//! Enumerators are the table names in upper case with underscores at word
//! breaks; enumerations at namespace level whose names would clash carry a
//! short prefix. Every enumeration has `int` as its underlying type, so a value
//! read from a file can be held (and reported as unknown) without undefined
//! behaviour. The comment after each enumerator shows its name in the table.

namespace Tessaron {

enum SolStrategyType : int {
  NO_STRATEGY = 0,        // "NoStrategy"
  STD_STRATEGY = 1,       // "StdStrategy"
  TWO_LEVEL_STRATEGY = 2, // "TwoLevelStrategy"
};

enum ReorderingType : int {
  NO_REORDERING = 0,     // "noReordering"
  METIS = 1,             // "Metis"
  SLOAN = 2,             // "Sloan"
  NESTED_DISSECTION = 3, // "nestedDissection"
  MINIMUM_DEGREE = 4,    // "minimumDegree"
};

enum PrecondType : int {
  NO_PRECOND = 0,           // "noPrecond"
  PRECOND_ID = 1,           // "Id"
  PRECOND_MG = 2,           // "MG"
  PRECOND_JACOBI = 3,       // "Jacobi"
  PRECOND_BLOCK_JACOBI = 4, // "BlockJacobi"
  PRECOND_SSOR = 5,         // "SSOR"
  PRECOND_ILU0 = 6,         // "ILU0"
  PRECOND_ILUTP = 7,        // "ILUTP"
  PRECOND_ILUK = 8,         // "ILUK"
  PRECOND_ILDL0 = 9,        // "ILDL0"
  PRECOND_ILDLK = 10,       // "ILDLK"
  PRECOND_ILDLTP = 11,      // "ILDLTP"
  PRECOND_ILDLCN = 12,      // "ILDLCN"
  PRECOND_IC0 = 13,         // "IC0"
  PRECOND_SBM_DIAG = 14,    // "SBMDiag"
  PRECOND_SBM_JACOBI = 15,  // "SBMJacobi"
  PRECOND_RICHARDSON = 17,  // "richardson"
  PRECOND_CG = 18,          // "cg"
  PRECOND_GMRES = 21,       // "gmres"
  PRECOND_MINRES = 22,      // "minres"
  PRECOND_SYMMLQ = 23,      // "symmlq"
  PRECOND_LAPACK_LU = 24,   // "lapackLU"
  PRECOND_LAPACK_LL = 25,   // "lapackLL"
  PRECOND_PARDISO = 26,     // "pardiso"
  PRECOND_DIRECT_LU = 27,   // "directLU"
  PRECOND_CHOLMOD = 28,     // "cholmod"
  PRECOND_DIRECT_LDL = 29,  // "directLDL"
  PRECOND_DIRECT_LDL2 = 30, // "directLDL2"
  PRECOND_DIAGSOLVER = 31,  // "diagsolver"
};

enum SolverType : int {
  NO_SOLVER = 0,        // "noSolver"
  RICHARDSON = 1,       // "richardson"
  CG = 2,               // "cg"
  GMRES = 5,            // "gmres"
  MINRES = 6,           // "minres"
  COCR = 7,             // "cocr"
  SYMMLQ = 8,           // "symmlq"
  LAPACK_LU = 9,        // "lapackLU"
  LAPACK_LL = 10,       // "lapackLL"
  PARDISO = 11,         // "pardiso"
  UMFPACK = 12,         // "umfpack"
  CHOLMOD = 13,         // "cholmod"
  LIS = 14,             // "lis"
  GINKGO = 15,          // "ginkgo"
  PETSC = 16,           // "petsc"
  SUPERLU = 17,         // "superlu"
  DIRECT_LDL = 18,      // "directLDL"
  DIRECT_LU = 19,       // "directLU"
  DIAGSOLVER = 20,      // "diagsolver"
  PHIST_LIN_SOLV = 21,  // "phist_linSolv"
  EXTERNAL_SOLVER = 22, // "externalSolver"
  DIRECT_LDL2 = 30,     // "directLDL2"
};

enum EigenSolverType : int {
  NO_EIGEN_SOLVER = 0, // "noEigenSolver"
  EIGEN_ARPACK = 1,    // "arpack"
  EIGEN_PHIST = 2,     // "phist"
  EIGEN_FEAST = 3,     // "feast"
  EIGEN_TIRN = 4,      // "tirn"
  EIGEN_QUADRATIC = 5, // "quadratic"
  EIGEN_EXTERNAL = 6,  // "external"
};

enum LisSolverType : int {
  LIS_NO_SOLVER = 0,     // "noSolver"
  LIS_CG = 1,            // "CG"
  LIS_BI_CG = 2,         // "BiCG"
  LIS_CGS = 3,           // "CGS"
  LIS_BI_CGSTAB = 4,     // "BiCGSTAB"
  LIS_BI_CGSTABL = 5,    // "BiCGSTABL"
  LIS_CP_BI_CG = 6,      // "CPBiCG"
  LIS_TFQMR = 7,         // "TFQMR"
  LIS_ORTHOMIN = 8,      // "Orthomin"
  LIS_GMRES = 9,         // "GMRES"
  LIS_JACOBI = 10,       // "Jacobi"
  LIS_GAUSS_SEIDEL = 11, // "GaussSeidel"
  LIS_SOR = 12,          // "SOR"
  LIS_BI_CG_SAVE = 13,   // "BiCGSave"
  LIS_CR = 14,           // "CR"
  LIS_BI_CR = 15,        // "BiCR"
  LIS_CRS = 16,          // "CRS"
  LIS_BI_CRSTAB = 17,    // "BiCRSTAB"
  LIS_GP_BI_CR = 18,     // "GPBiCR"
  LIS_BI_CRSAFE = 19,    // "BiCRSAFE"
  LIS_FGMRES = 20,       // "FGMRES"
  LIS_ID_RS = 21,        // "IDRs"
  LIS_IDR1 = 22,         // "IDR1"
  LIS_MINRES = 23,       // "minres"
  LIS_COCG = 24,         // "COCG"
  LIS_COCR = 25,         // "COCR"
};

enum LisPrecondType : int {
  LIS_PRECOND_NONE = 0,          // "none"
  LIS_PRECOND_JACOBI = 1,        // "jacobi"
  LIS_PRECOND_ILUK = 2,          // "iluk"
  LIS_PRECOND_SSOR = 3,          // "ssor"
  LIS_PRECOND_HYBRID = 4,        // "hybrid"
  LIS_PRECOND_IS = 5,            // "is"
  LIS_PRECOND_SAINV = 6,         // "sainv"
  LIS_PRECOND_SAAMG = 7,         // "saamg"
  LIS_PRECOND_ILUC = 8,          // "iluc"
  LIS_PRECOND_ILUT = 9,          // "ilut"
  LIS_PRECOND_BLOCK_JACOBI = 10, // "block_jacobi"
};

enum ComplexPart : int {
  INTEGER_PART = 0, // "INTEGER (does not belong into ComplexPart!)"
  REAL_PART = 1,    // "RealPart"
  IMAG_PART = 2,    // "ImaginaryPart"
  COMPLEX_PART = 3, // "Complex"
};

extern Enum<SolStrategyType> SolStrategyTypeEnum; // "Solution Strategy Types"
extern Enum<ReorderingType> ReorderingTypeEnum; // "Reordering Types"
extern Enum<PrecondType> PrecondTypeEnum; // "Preconditioner Types"
extern Enum<SolverType> SolverTypeEnum; // "Solver Types"
extern Enum<EigenSolverType> EigenSolverTypeEnum; // "EigenSolver Types"
extern Enum<LisSolverType> LisSolverTypeEnum; // "LIS Solver Types"
extern Enum<LisPrecondType> LisPrecondTypeEnum; // "LIS Preconditioner Types"
extern Enum<ComplexPart> ComplexPartEnum; // "Parts of a complex number"

} // namespace Tessaron

#endif
