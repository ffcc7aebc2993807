# Outside libraries, all from Debian packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(ZLIB REQUIRED)
# Release builds link HDF5, Xerces and Boost from the static archives of their
# Debian development packages (position-independent): the loader then has
# fewer libraries to map and relocate at every start, and HDF5 brings none of
# its network libraries (its static archive has no remote-file driver).
# Sanitizer builds keep the shared libraries.
option(VRT_STATIC_LIBRARIES "Link HDF5, Xerces and Boost statically (not with sanitizers)" ON)
set(VRT_STATIC_LINK OFF)
if(VRT_STATIC_LIBRARIES AND NOT VRT_SANITIZE)
  set(VRT_STATIC_LINK ON)
endif()
if(VRT_STATIC_LINK)
  find_library(VRT_BOOST_PO_STATIC NAMES libboost_program_options.a)
  find_library(VRT_BOOST_IOSTREAMS_STATIC NAMES libboost_iostreams.a)
  if(VRT_BOOST_PO_STATIC AND VRT_BOOST_IOSTREAMS_STATIC)
    set(Boost_USE_STATIC_LIBS ON)
  endif()
endif()
find_package(Boost 1.74 REQUIRED COMPONENTS program_options iostreams)
find_package(XercesC REQUIRED)
set(HDF5_PREFER_PARALLEL OFF)
find_package(HDF5 REQUIRED COMPONENTS C HL)
set(VRT_STATIC_IO OFF)
if(VRT_STATIC_LINK)
  list(GET HDF5_C_LIBRARIES 0 hdf5_first)
  get_filename_component(hdf5_dir "${hdf5_first}" DIRECTORY)
  find_library(VRT_HDF5_STATIC NAMES libhdf5.a PATHS ${hdf5_dir} NO_DEFAULT_PATH)
  find_library(VRT_HDF5_HL_STATIC NAMES libhdf5_hl.a PATHS ${hdf5_dir} NO_DEFAULT_PATH)
  find_library(VRT_SZIP_LIB NAMES sz)
  find_library(VRT_XERCES_STATIC NAMES libxerces-c.a)
  # What the static Xerces calls: ICU's transcoders and curl's network access.
  find_library(VRT_ICUUC_LIB NAMES icuuc)
  find_library(VRT_CURL_GNUTLS_LIB NAMES curl-gnutls libcurl-gnutls.so.4)
  if(VRT_HDF5_STATIC AND VRT_HDF5_HL_STATIC AND VRT_SZIP_LIB AND VRT_XERCES_STATIC
     AND VRT_ICUUC_LIB AND VRT_CURL_GNUTLS_LIB)
    set(VRT_STATIC_IO ON)
    set(HDF5_C_LIBRARIES ${VRT_HDF5_STATIC} ${VRT_SZIP_LIB} ZLIB::ZLIB ${CMAKE_DL_LIBS} m)
    set(HDF5_LIBRARIES ${HDF5_C_LIBRARIES})
    set(HDF5_HL_LIBRARIES ${VRT_HDF5_HL_STATIC} ${HDF5_C_LIBRARIES})
    set_target_properties(XercesC::XercesC PROPERTIES
      IMPORTED_LOCATION "${VRT_XERCES_STATIC}" IMPORTED_LOCATION_RELEASE "${VRT_XERCES_STATIC}"
      IMPORTED_LOCATION_DEBUG "${VRT_XERCES_STATIC}"
      INTERFACE_LINK_LIBRARIES "${VRT_ICUUC_LIB};${VRT_CURL_GNUTLS_LIB};Threads::Threads")
    message(STATUS "HDF5 and Xerces: static archives")
  endif()
endif()
find_package(BLAS REQUIRED)
find_package(LAPACK REQUIRED)
# The OpenMP build of OpenBLAS runs its kernels on the program's OpenMP
# threads; the default build starts a thread pool of its own at load time,
# whose threads spin while the program reads its files.
set(VRT_OPENBLAS_OPENMP_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-openmp)
find_library(VRT_OPENBLAS_OPENMP NAMES openblas PATHS ${VRT_OPENBLAS_OPENMP_DIR} NO_DEFAULT_PATH)
find_library(VRT_LAPACK_OPENMP NAMES lapack PATHS ${VRT_OPENBLAS_OPENMP_DIR} NO_DEFAULT_PATH)
if(VRT_OPENBLAS_OPENMP AND VRT_LAPACK_OPENMP)
  set_target_properties(BLAS::BLAS PROPERTIES INTERFACE_LINK_LIBRARIES "${VRT_OPENBLAS_OPENMP}")
  set_target_properties(LAPACK::LAPACK PROPERTIES
    INTERFACE_LINK_LIBRARIES "${VRT_LAPACK_OPENMP};${VRT_OPENBLAS_OPENMP}")
  message(STATUS "OpenBLAS: the OpenMP build in ${VRT_OPENBLAS_OPENMP_DIR}")
endif()
# The numeric libraries. The program opens them on first use (src/Utils/
# NumericLibraries.cc), from the files found here; only the programs that call
# them directly (benchmark peers, tests of their data) link them.
find_library(VRT_METIS_LIB metis REQUIRED)
find_library(VRT_CHOLMOD_LIB cholmod REQUIRED)
find_library(VRT_UMFPACK_LIB umfpack REQUIRED)
find_library(VRT_SUITESPARSECONFIG_LIB suitesparseconfig REQUIRED)
find_library(VRT_ARPACK_LIB arpack REQUIRED)
if(VRT_LAPACK_OPENMP)
  set(VRT_LAPACK_LIB ${VRT_LAPACK_OPENMP})
else()
  list(GET LAPACK_LIBRARIES 0 VRT_LAPACK_LIB)
endif()

# vrt_runtime_file(<var> <library>): the file the loader opens at run time for
# a library the build found (a development link such as libfoo.so): its folder
# and its soname, so that a package update of the library keeps it valid.
function(vrt_runtime_file VAR LIB)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${LIB} OUTPUT_VARIABLE dump
                  ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND dump MATCHES "SONAME +([^ \n]+)")
    get_filename_component(dir ${LIB} DIRECTORY)
    set(${VAR} "${dir}/${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    get_filename_component(real ${LIB} REALPATH)
    set(${VAR} "${real}" PARENT_SCOPE)
  endif()
endfunction()

find_package(PkgConfig REQUIRED)
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
find_package(nlohmann_json REQUIRED)
find_package(nanoflann REQUIRED)
if(VRT_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()
