#ifndef TESSARON_VELAX_SOLVER_DIRECTSOLVERSUPPORT_HH
#define TESSARON_VELAX_SOLVER_DIRECTSOLVERSUPPORT_HH

// Steps the own direct solvers share around their factorisations.

#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/IterativeRefinement.hh"

namespace Tessaron {

//! Writes fillFactor and memoryMB (through the factorisation-cost warning)
//! into process/setup of the solver's information element; with the
//! detailed program option every set-up gets an element of its own.
void ReportDirectSetup(BaseDirectSolver& solver, Double factorEntries, Double fillFactor, bool isComplex);

//! steps of iterative refinement after a direct solve. steps is the
//! solver's own count: it is 0 while the refinement's correction solves run
//! through the same solver, so that they do not refine again. A refined x
//! that still leaves ||b - A x|| above sqrt(eps) ||b|| did not come from a
//! usable factor: who warns that the matrix is singular to working
//! precision, once per factorisation (singularWarned, which the pivot check
//! of the factorisation may have set already).
void RefineDirectSolve(BaseSolver& solver, IterativeRefinement& refinement, UInt& steps, const BaseMatrix& A,
                       BaseVector& x, const BaseVector& b, UInt verbosity, const char* who, bool& singularWarned);

} // namespace Tessaron

#endif
