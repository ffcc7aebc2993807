#ifndef TESSARON_GENERAL_MATRIXTYPES_HH
#define TESSARON_GENERAL_MATRIXTYPES_HH

#include "General/Enum.hh"

//! Vocabularies of the matrices: the kinds of finite-element matrices and the
//! structure, entry type, storage and output format of vectors and matrices.
//! The tables are filled before main runs (General/Environment.cc), in every
//! program that links them, so the matrix and solver libraries name their
//! values without the tool's start-up.
//!
//! Enumerators are the table names in upper case with underscores at word
//! breaks; enumerations at namespace level whose names would clash carry a
//! short prefix. Every enumeration has `int` as its underlying type, so a value
//! read from a file can be held (and reported as unknown) without undefined
//! behaviour. The comment after each enumerator shows its name in the table.

namespace Tessaron {

enum FEMatrixType : int {
  NO_FE_MATRIX = 0,               // "none"
  SYSTEM = 1,                     // "system"
  STIFFNESS = 2,                  // "stiffness"
  DAMPING = 3,                    // "damping"
  DAMPING_AUX = 4,                // "damping_aux"
  CONVECTION = 5,                 // "convection"
  MASS = 6,                       // "mass"
  AUXILIARY = 7,                  // "auxiliary"
  STIFFNESS_UPDATE = 8,           // "stiffness_update"
  DAMPING_UPDATE = 9,             // "damping_update"
  MASS_UPDATE = 10,               // "mass_update"
  SYSTEM_HYSTFREE = 11,           // "system_hystfree"
  SYSTEM_FIXPOINT = 12,           // "system_fixpoint"
  SYSTEM_FD_JACOBIAN = 13,        // "system_fd_Jacobian"
  SYSTEM_DELTA_MAT_JACOBIAN = 14, // "system_deltaMat_Jacobian"
  BACKUP = 15,                    // "backup"
  GEOMETRIC_STIFFNESS = 16,       // "geometric_stiffness"
  SYSTEM_UPDATE = 17,             // "system_update"
};

enum MatrixStructureType : int {
  NO_STRUCTURE_TYPE = 0, // "noStructureType"
  SBM = 1,               // "SBM"
  SPARSE = 2,            // "sparse"
  DENSE = 3,             // "dense"
};

enum MatrixEntryType : int {
  NO_ENTRY_TYPE = 0,    // "noEntryType"
  INTEGER = 1,          // "integer"
  DOUBLE = 2,           // "double"
  COMPLEX = 3,          // "complex"
  UNSIGNED_INTEGER = 4, // entries of Vector<UInt>; has no name in the table
  F77_REAL8 = 5,        // "F77REAL8"
  F77_COMPLEX16 = 6,    // "F77COMPLEX16"
};

enum MatrixStorageType : int {
  NO_STORAGE_TYPE = 0,    // "noStorageType"
  SPARSE_SYM = 1,         // "sparseSym"
  SPARSE_NON_SYM = 2,     // "sparseNonSym"
  LAPACK_GB_MATRIX = 3,   // "lapackGBMatrix"
  DIAG = 4,               // "diag"
  VARIABLE_BLOCK_ROW = 5, // "variableBlockRow"
};

enum MatrixOutputFormat : int {
  MATRIX_MARKET = 1,  // "matrix-market"
  HARWELL_BOEING = 2, // "harwell-boeing"
  PLAIN = 3,          // "plain"
};

extern Enum<FEMatrixType> FEMatrixTypeEnum; // empty description
//! The number of FEMatrixType names minus one (17), set with the table.
extern unsigned int MAX_NUM_FE_MATRICES;
extern Enum<MatrixStructureType> MatrixStructureTypeEnum; // "MatrixStructureTypeEnum"
extern Enum<MatrixEntryType> MatrixEntryTypeEnum; // "MatrixEntryTypeEnum"
extern Enum<MatrixStorageType> MatrixStorageTypeEnum; // "MatrixStorageTypeEnum"
extern Enum<MatrixOutputFormat> MatrixOutputFormatEnum; // "MatrixOutputFormatEnum"

//! The stopping rule of the iterative solvers. It has no name table: the two
//! conversions are Enum2String / String2Enum of General/Environment.hh, which
//! spell 0 differently in each direction.
enum StopCritType : int {
  NO_STOP_CRIT_TYPE = 0, // no stopping criterion
  ABS_NORM = 1,          // absolute residual norm
  REL_NORM_RHS = 2,      // residual norm relative to the right-hand side
  REL_NORM_RES0 = 3,     // residual norm relative to the initial residual
};

} // namespace Tessaron

#endif
