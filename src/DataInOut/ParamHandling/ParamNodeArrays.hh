#ifndef TESSARON_PARAMHANDLING_PARAMNODEARRAYS_HH
#define TESSARON_PARAMHANDLING_PARAMNODEARRAYS_HH

#include <any>
#include <string>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! The vector and matrix value kinds of a parameter node: Vector<T> and
//! Matrix<T> of double and complex entries, held by value or pointed to.
namespace ParamNodeArrays {

//! True when value holds one of the matrix kinds (written verbatim).
bool IsMatrix(const std::any& value);

//! The XML text of a vector or matrix value: vectors as their bracketed list,
//! matrices as their XML element named tag. False for any other kind.
bool ToText(const std::any& value, const std::string& tag, UInt indentation,
            std::string& text);

} // namespace ParamNodeArrays
} // namespace Tessaron

#endif
