/*
 * Checks libraries that are opened at run time: a lookup that fails must raise an error naming the
 * library or function, and the configured numeric libraries must hold the listed functions.
 * Accessor functions hand out the LazyLibrary objects, and a LazyFunction takes such an accessor
 * and looks its function up when it is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Utils/NumericLibraries.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

// Used for its type alone, through decltype, so the test needs no link to the function. The two
// trailing sizes are the lengths of the character arguments transa and transb.
extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n,
                       const int* k, const double* alpha, const double* a, const int* lda,
                       const double* b, const int* ldb, const double* beta, double* c,
                       const int* ldc, std::size_t, std::size_t);

namespace {

const LazyLibrary& MissingLibrary() {
  static const LazyLibrary library("Example", "libvrt-no-such-library.so.0");
  return library;
}

const LazyLibrary& RuntimeLibrary() {
  static const LazyLibrary library("C runtime", "libc.so.6");
  return library;
}

const LazyLibrary& DependentOnMissing() {
  // The last argument is the library that must be opened first. The C runtime itself would load
  // and has strlen, so a failure can come only from the missing one.
  static const LazyLibrary library("Dependent", "libc.so.6", &MissingLibrary());
  return library;
}

const LazyFunction<decltype(::dgemm_)> lazyDgemm(LapackLibrary, "dgemm_");

} // namespace

TEST(LazyLibrary, MissingLibraryOrFunctionNamesItAtEveryCall) {
  const std::string missing = "The Example library 'libvrt-no-such-library.so.0' could not be "
                              "loaded: ";
  for (int call = 0; call < 2; ++call) {
    // rfind(missing, 0) == 0 means that the message starts with this text; the loader's own reason
    // follows and may vary.
    EXPECT_EQ(MessageOf([] { MissingLibrary().Symbol("f"); }).rfind(missing, 0), 0u);
    EXPECT_EQ(MessageOf([] { DependentOnMissing().Symbol("strlen"); }).rfind(missing, 0), 0u)
        << "a library is not opened before the one it must follow";
    EXPECT_EQ(MessageOf([] { RuntimeLibrary().Symbol("vrt_no_such_function"); })
                  .rfind("The C runtime library 'libc.so.6' has no function "
                         "'vrt_no_such_function': ", 0),
              0u);
  }
  // Creating the lazy function must not raise, since it happens outside MessageOf; the error
  // belongs to the call.
  const LazyFunction<int()> absent(RuntimeLibrary, "vrt_no_such_function");
  EXPECT_NE(MessageOf([&] { absent(); }).find("'vrt_no_such_function'"), std::string::npos);
  EXPECT_NE(MessageOf([&] { absent(); }).find("'vrt_no_such_function'"), std::string::npos)
      << "a failed lookup is not kept as a null function";
}

// The files the build configured must load and hold the functions the code
// calls (a wrong file would only show when a solver first runs).
TEST(LazyLibrary, ConfiguredNumericLibrariesHoldTheirFunctions) {
  const std::vector<std::pair<const LazyLibrary& (*)(), const char*>> cases = {
      {LapackLibrary, "dgemm_"},          {LapackLibrary, "zggev_"},
      {LapackLibrary, "dgbtrf_"},         {LapackLibrary, "openblas_get_config"},
      {ArpackLibrary, "dsaupd_c"},        {ArpackLibrary, "zneupd_c"},
      {CholmodLibrary, "cholmod_solve2"}, {UmfpackLibrary, "umfpack_zi_wsolve"},
      {MetisLibrary, "METIS_NodeND"},
  };
  for (const auto& [library, function] : cases)
    EXPECT_NE(library().Symbol(function), nullptr) << library().GetFile() << " " << function;
}

// A call through the lazy function reaches the library: a 2 x 2 product by hand.
TEST(LazyLibrary, LapackProductThroughTheLazyFunction) {
  const int n = 2;
  const double one = 1.0, zero = 0.0;
  const double a[4] = {1, 3, 2, 4}; // column-major [[1, 2], [3, 4]]
  const double b[4] = {5, 7, 6, 8}; // [[5, 6], [7, 8]]
  double c[4] = {};
  // By columns: 1*5 + 2*7 = 19, 3*5 + 4*7 = 43, 1*6 + 2*8 = 22, 3*6 + 4*8 = 50.
  lazyDgemm("N", "N", &n, &n, &n, &one, a, &n, b, &n, &zero, c, &n, 1, 1);
  EXPECT_EQ(c[0], 19.0);
  EXPECT_EQ(c[1], 43.0);
  EXPECT_EQ(c[2], 22.0);
  EXPECT_EQ(c[3], 50.0);
}
