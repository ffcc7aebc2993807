#ifndef TESSARON_GENERAL_EXCITATION_EXCITATIONOBJECT_HH
#define TESSARON_GENERAL_EXCITATION_EXCITATIONOBJECT_HH

#include <memory>

namespace Tessaron {

//! Base of the polymorphic object that an excitation entry may own. Copying
//! an entry clones its object, so no object is ever owned by two entries.
class ExcitationObject {
public:
  virtual ~ExcitationObject() = default;
  virtual std::unique_ptr<ExcitationObject> Clone() const = 0;
};

} // namespace Tessaron

#endif
