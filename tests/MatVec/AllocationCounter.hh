#ifndef TESSARON_TESTS_MATVEC_ALLOCATIONCOUNTER_HH
#define TESSARON_TESTS_MATVEC_ALLOCATIONCOUNTER_HH

#include <cstddef>

namespace Tessaron::Test {

//! Number of global operator new calls so far in this test program.
std::size_t AllocationCount();

} // namespace Tessaron::Test

#endif
