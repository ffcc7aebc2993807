/*
 * Builds the report rows in the constructor from version macros of the headers, calls into the
 * linked libraries and the build configuration. A row made without a version starts disabled and
 * is switched on by SetVersion or by writing enabled directly, so a row that is only added stands
 * for something this build lacks. The licence queries look at enabled rows alone, so enabling a
 * row here can change the result of IsDistributable.
 */
#include "DataInOut/ParamHandling/BuildFeatureList.hh"

#include <cstdlib>
#include <sstream>

#include <boost/version.hpp>
#include <hdf5.h>
#include <metis.h>
#include <muParser.h>
#include <nanoflann.hpp>
#include <nlohmann/json.hpp>
#include <suitesparse/SuiteSparse_config.h>
#include <xercesc/util/XercesVersion.hpp>
#include <zlib.h>

#include "DataInOut/ParamHandling/BuildConfig.hh"
#include "Utils/NumericLibraries.hh"
#include "Utils/ThreadLocalStorage.hh"

// Answered by OpenBLAS itself (not the generic BLAS interface): the build
// that LAPACK is loaded with.
extern "C" char* openblas_get_config(void);

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, openblas_get_config);

// Only an unset variable gives "-"; one that is set but empty gives an empty string.
std::string EnvOrDash(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "-";
}

//! The OpenMP version of the _OPENMP date the compiler announces.
std::string OpenMPVersion() {
  // _OPENMP is a yyyymm date. One that is not listed is reported as the bare number, so a newer
  // compiler still gets a version text.
  switch (_OPENMP) {
  case 200505: return "2.5";
  case 200805: return "3.0";
  case 201107: return "3.1";
  case 201307: return "4.0";
  case 201511: return "4.5";
  case 201811: return "5.0";
  case 202011: return "5.1";
  case 202111: return "5.2";
  default: return std::to_string(_OPENMP);
  }
}

//! The thread-count settings: the environment and the program's own count.
std::string ThreadDetails() {
  std::ostringstream out;
  out << "OMP_NUM_THREADS=" << EnvOrDash("OMP_NUM_THREADS") << ", "
      << "VRT_NUM_THREADS=" << numThreads;
  return out.str();
}

//! "OpenBLAS 0.3.21 DYNAMIC_ARCH ..." -> "0.3.21".
std::string OpenBlasVersion() {
  // Extraction splits at whitespace: the first word is the library's name, the second its version.
  // With fewer than two words the result is empty.
  std::istringstream config(openblas_get_config());
  std::string name, version;
  config >> name >> version;
  return version;
}

//! "2.3.3 (Release)" -> "2.3.3".
std::string MuParserVersion() {
  mu::Parser parser;
  std::istringstream text(parser.GetVersion(mu::pviBRIEF));
  std::string version;
  text >> version;
  return version;
}

} // namespace

BuildFeatureList::BuildFeatureList() {
  // Returns a pointer to the row stored in the list, so later edits reach the report. Use it
  // before the next add, as the calls below do, because a growing list may move its rows.
  auto add = [this](const BuildFeature& row) { return Push_back(row); };

  BuildFeature* openmp = add(BuildFeature("OpenMP", "USE_OPENMP", 2));
  openmp->SetVersion(OpenMPVersion());
  // The text is fixed at this point; later changes to the environment or to numThreads do not show
  // in this row.
  openmp->details = ThreadDetails();
  add(BuildFeature("cuda", "USE_CUDA", 2));
  add(BuildFeature("mpi", "USE_MPI", 1));
  add(BuildFeature("PETSc", "USE_PETSC", 6));
  BuildFeature* arpack = add(BuildFeature("ARPACK", "USE_ARPACK", 6));
  // With an empty version macro the row stays disabled, because SetVersion would enable it even
  // for an empty text.
  if (VRT_ARPACK_VERSION[0] != '\0')
    arpack->SetVersion(VRT_ARPACK_VERSION);
  add(BuildFeature("EIGEN", "USE_EIGEN", 2));
  add(BuildFeature("FEAST", "USE_FEAST", 6));
  add(BuildFeature("MKL", "USE_MKL", 9));
  BuildFeature* openblas = add(BuildFeature("OpenBLAS", "USE_OPENBLAS", 6));
  openblas->SetVersion(OpenBlasVersion());
  openblas->note = "BLAS and LAPACK";
  add(BuildFeature("Accelerate", "USE_ACCELERATE", 2));
  add(BuildFeature("Netlib", "USE_NETLIB", 6));
  add(BuildFeature("PARDISO", "USE_PARDISO", 5)); // class 9 comes with the MKL, absent here
  add(BuildFeature("SuiteSparse", "USE_SUITESPARSE", 8))
      ->SetVersion(SUITESPARSE_MAIN_VERSION, SUITESPARSE_SUB_VERSION, SUITESPARSE_SUBSUB_VERSION);
  add(BuildFeature("LIS", "USE_LIS", 6));
  // The six-argument constructor enables the row by itself, so no SetVersion call follows.
  add(BuildFeature("nlohmann_json", "",
                   std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
                       std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
                       std::to_string(NLOHMANN_JSON_VERSION_PATCH),
                   12, "", ""));
  add(BuildFeature("Ginkgo", "USE_GINKGO", 6));
  add(BuildFeature("SuperLU", "USE_SUPERLU", 2));
  add(BuildFeature("phist_cg", "USE_PHIST_CG", 1));
  add(BuildFeature("phist_ev", "USE_PHIST_EV", 1));
  add(BuildFeature("METIS", "USE_METIS", 11))
      ->SetVersion(METIS_VER_MAJOR, METIS_VER_MINOR, METIS_VER_SUBMINOR);
  add(BuildFeature("CGAL", "USE_CGAL", 8));
  // The macro packs minor and patch into four bits each, with major above them: 0x142 gives 1, 4
  // and 2.
  add(BuildFeature("nanoflann", "USE_NANOFLANN", 6))
      ->SetVersion(NANOFLANN_VERSION >> 8, (NANOFLANN_VERSION >> 4) & 0xF, NANOFLANN_VERSION & 0xF);
  // Enabled directly because there is no version to report; version stays empty.
  add(BuildFeature("XPRT", "USE_EXPRESSION_TEMPLATES", 1))->enabled = true;
  add(BuildFeature("GiDpost", "USE_GIDPOST", 2));
  add(BuildFeature("VTK", "USE_ENSIGHT", 6));
  add(BuildFeature("CGNS", "USE_CGNS", 7));
  add(BuildFeature("Xerces", "USE_XERCES", 11))
      ->SetVersion(XERCES_VERSION_MAJOR, XERCES_VERSION_MINOR, XERCES_VERSION_REVISION);
  add(BuildFeature("libxml2", "USE_LIBXML2", 12));
  add(BuildFeature("SimInOutHDF5", "USE_SIMINOUT_HDF5", 12))->SetVersion(VRT_VERSION);
  add(BuildFeature("SCPIP", "USE_SCPIP", 5));
  add(BuildFeature("SNOPT", "USE_SNOPT", 4));
  add(BuildFeature("IPOPT", "USE_IPOPT", 13));
  add(BuildFeature("Python", "USE_EMBEDDED_PYTHON", 2));
  add(BuildFeature("SGP", "USE_SGP", 12));
  add(BuildFeature("SGPP", "USE_SGPP", 4));
  add(BuildFeature("vrttool", "BUILD_VRTTOOL", 3))->enabled = true;
  // The configuration decides here, and the row carries no version even when enabled.
  add(BuildFeature("tests", "BUILD_TESTING", 3))->enabled = VRT_BUILD_TESTS_ON;
  add(BuildFeature("benchmarks", "BUILD_BENCHMARKS", 3))->enabled = VRT_BUILD_BENCH_ON;
  // BOOST_VERSION is a decimal number, major * 100000 + minor * 100 + patch: 107400 gives 1, 74
  // and 0.
  add(BuildFeature("boost", "", 10))
      ->SetVersion(BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100);
  // zlibVersion() is answered by the library in use at run time, whereas the macros above describe
  // the headers compiled against.
  add(BuildFeature("zlib", "", zlibVersion(), 2, "", ""));
  add(BuildFeature("muparser", "", MuParserVersion(), 6, "", ""));
  unsigned major = 0, minor = 0, release = 0;
  // Also asks the library at run time. It returns the parts through unsigned pointers, hence the
  // casts to int for SetVersion.
  H5get_libversion(&major, &minor, &release);
  add(BuildFeature("hdf5", "", 6))
      ->SetVersion(static_cast<int>(major), static_cast<int>(minor), static_cast<int>(release));
}

bool BuildFeatureList::HasEnabledLicence(int licence) const {
  // Disabled rows do not count: PARDISO is listed with class 5 but never enabled by the
  // constructor, so it does not make a fresh list closed source.
  for (const BuildFeature& row : *this)
    if (row.enabled && row.licence == licence)
      return true;
  return false;
}

bool BuildFeatureList::IsDistributable() const {
  // The constructor enables SuiteSparse with class 8, which is LICENCE_GPL, so a freshly built
  // list is not distributable.
  return !HasEnabledLicence(BuildFeature::LICENCE_COMMERCIAL) &&
         !HasEnabledLicence(BuildFeature::LICENCE_CLOSED) &&
         !HasEnabledLicence(BuildFeature::LICENCE_GPL);
}

} // namespace Tessaron
