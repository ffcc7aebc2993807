#ifndef TESSARON_DOMAIN_RESULTS_RESULTINFO_HH
#define TESSARON_DOMAIN_RESULTS_RESULTINFO_HH

#include <memory>
#include <string>

#include "General/ResultTypes.hh"
#include "General/SolutionType.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class BaseFeFunction;

//! How writers present complex values.
enum ComplexFormat : int {
  REAL_IMAG = 0,       //!< real part and imaginary part
  AMPLITUDE_PHASE = 1, //!< amplitude and phase in degrees
};

//! What a result is: its quantity, name, degrees of freedom, unit, kind of
//! value and kind of entity. Always held by shared pointer and shared by the
//! value containers, finite-element functions and writer tables that use it.
struct ResultInfo : public ResultInfoEnums {
  SolutionType resultType = static_cast<SolutionType>(0);
  std::string resultName;
  //! One name per degree of freedom of one entity; its size is the number of
  //! degrees of freedom.
  StdVector<std::string> dofNames;
  std::string unit;
  ComplexFormat complexFormat = AMPLITUDE_PHASE;
  EntryType entryType = NO_DIM;
  EntityUnknownType definedOn = FREE;
  //! The function that carries this result, where one exists.
  std::weak_ptr<BaseFeFunction> feFunction;
};

//! Lower-case name of an entity kind ("node", "surfElement", ...); any other
//! value is refused.
void EntityUnknownTypeToString(EntityUnknownType type, std::string& out);

} // namespace Tessaron

#endif
