#ifndef TESSARON_PARAMHANDLING_WARNINGCOLOR_HH
#define TESSARON_PARAMHANDLING_WARNINGCOLOR_HH

#include <ostream>

namespace Tessaron {

//! Bright red text for the warnings that parameter trees print (written only
//! under the rules of the console colour manipulators).
std::ostream& ColorRed(std::ostream& os);

} // namespace Tessaron

#endif
