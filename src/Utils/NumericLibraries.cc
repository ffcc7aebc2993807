/*
 * Gives the program one LazyLibrary object per numeric library, built when its accessor is first
 * called; building it only records names, and the file is opened at the first symbol lookup.
 */
#include "Utils/NumericLibraries.hh"

// The build passes each library's file (its folder and its soname).
#ifndef VRT_LAPACK_FILE
#define VRT_LAPACK_FILE "liblapack.so.3"
#endif
#ifndef VRT_ARPACK_FILE
#define VRT_ARPACK_FILE "libarpack.so.2"
#endif
#ifndef VRT_CHOLMOD_FILE
#define VRT_CHOLMOD_FILE "libcholmod.so.3"
#endif
#ifndef VRT_UMFPACK_FILE
#define VRT_UMFPACK_FILE "libumfpack.so.5"
#endif
#ifndef VRT_METIS_FILE
#define VRT_METIS_FILE "libmetis.so.5"
#endif

namespace Tessaron {

const LazyLibrary& LapackLibrary() {
  static const LazyLibrary library("LAPACK", VRT_LAPACK_FILE);
  return library;
}

const LazyLibrary& ArpackLibrary() {
  // Calling LapackLibrary() here completes that object first, so it is destroyed after this one
  // and the stored pointer stays valid.
  static const LazyLibrary library("ARPACK", VRT_ARPACK_FILE, &LapackLibrary());
  return library;
}

const LazyLibrary& CholmodLibrary() {
  static const LazyLibrary library("CHOLMOD", VRT_CHOLMOD_FILE, &LapackLibrary());
  return library;
}

const LazyLibrary& UmfpackLibrary() {
  static const LazyLibrary library("UMFPACK", VRT_UMFPACK_FILE, &LapackLibrary());
  return library;
}

const LazyLibrary& MetisLibrary() {
  // No library to load first, so looking up a METIS function does not open LAPACK.
  static const LazyLibrary library("METIS", VRT_METIS_FILE);
  return library;
}

} // namespace Tessaron
