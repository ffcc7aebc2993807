#ifndef TESSARON_DATAINOUT_RESULTHANDLER_RESULTASFEFUNCTION_HH
#define TESSARON_DATAINOUT_RESULTHANDLER_RESULTASFEFUNCTION_HH

#include <memory>
#include <set>
#include <string>

#include "General/SolutionType.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class SimInput;
template <class T>
class FeFunction;

//! Reads the nodal mesh result of a type at one step of a multi-sequence
//! step, on the union of the named regions, into a new finite-element
//! function on a new Lagrange H1 space of the reader's grid (the elements
//! follow the grid's order). T is double for real and complex<double> for
//! harmonic and eigenfrequency steps. An empty region set, a result not
//! defined on nodes and a T that does not match the step are refused.
template <class T>
std::shared_ptr<FeFunction<T>> GetResultAsFeFunction(SimInput& reader, UInt sequenceStep,
                                                     UInt stepNum, SolutionType resultType,
                                                     const std::set<std::string>& regions);

} // namespace Tessaron

#endif
