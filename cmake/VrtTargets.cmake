# Compiler settings shared by every target of ours, and the helpers that turn a
# source folder into a library and a test folder into one test executable.

set(VRT_WARNINGS -Wall -Wextra)
# GCC 12 reports false -Wrestrict overlaps inside libstdc++'s string
# concatenation (operator+ of a literal and a temporary string) once inlined
# at -O2; the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VRT_WARNINGS -Wno-restrict)
endif()
set(VRT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

add_library(vrt_options INTERFACE)
target_compile_options(vrt_options INTERFACE ${VRT_WARNINGS}
  # Raising sites record their source file below src/.
  "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/src/=")
target_include_directories(vrt_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vrt_options INTERFACE OpenMP::OpenMP_CXX Threads::Threads)
if(VRT_SANITIZE)
  target_compile_options(vrt_options INTERFACE ${VRT_SANITIZER_FLAGS})
  target_link_options(vrt_options INTERFACE ${VRT_SANITIZER_FLAGS})
endif()

# vrt_library(NAME DIR <folder below src> [RECURSE] DEPS <targets...>)
# Builds every .cc file of the folder into the static library vrt_<NAME>.
function(vrt_library NAME)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${ARG_DIR})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cc)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cc)
  endif()
  add_library(vrt_${NAME} STATIC ${sources})
  target_link_libraries(vrt_${NAME} PUBLIC vrt_options ${ARG_DEPS})
endfunction()

# vrt_test(NAME DIR <folder below tests> DEPS <targets...>)
# One GoogleTest executable per subsystem, its tests registered with CTest
# under the subsystem's label. Tests run in their own temporary folder.
function(vrt_test NAME)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}/*.cc)
  add_executable(test_${NAME} ${sources} ${CMAKE_SOURCE_DIR}/tests/TestMain.cc)
  target_link_libraries(test_${NAME} PRIVATE vrt_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${NAME}
    PROPERTIES LABELS ${NAME}
    ENVIRONMENT "VRT_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;VRT_PYTHON=${Python3_EXECUTABLE}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vrt_pytest(NAME SCRIPT <path below tests> [ARGS ...] [LABEL l])
# A Python reference check run by CTest with Debian's interpreter.
function(vrt_pytest NAME)
  cmake_parse_arguments(ARG "" "SCRIPT;LABEL" "ARGS" ${ARGN})
  add_test(NAME ${NAME} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/${ARG_SCRIPT} ${ARG_ARGS})
  set_tests_properties(${NAME} PROPERTIES LABELS "${ARG_LABEL}"
    ENVIRONMENT "VRT_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;VRT_BUILD=${CMAKE_BINARY_DIR}")
endfunction()
