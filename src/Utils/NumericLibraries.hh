#ifndef TESSARON_UTILS_NUMERICLIBRARIES_HH
#define TESSARON_UTILS_NUMERICLIBRARIES_HH

// The numeric libraries, each opened on its first call (Utils/LazyLibrary.hh).
// The files are the ones the build found.

#include "Utils/LazyLibrary.hh"

namespace Tessaron {

//! BLAS and LAPACK through their Fortran interfaces (the LAPACK library and
//! the OpenBLAS it is built on; both are searched, LAPACK first).
const LazyLibrary& LapackLibrary();
//! ARPACK's C interface; loaded after LAPACK, whose routines it calls.
const LazyLibrary& ArpackLibrary();
//! SuiteSparse's CHOLMOD and UMFPACK; loaded after LAPACK.
const LazyLibrary& CholmodLibrary();
const LazyLibrary& UmfpackLibrary();
//! METIS's orderings.
const LazyLibrary& MetisLibrary();

} // namespace Tessaron

#endif
