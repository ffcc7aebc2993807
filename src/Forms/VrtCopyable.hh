#ifndef TESSARON_FORMS_VRTCOPYABLE_HH
#define TESSARON_FORMS_VRTCOPYABLE_HH

namespace Tessaron {

//! The clonable root of operators and forms: the parallel element loops give
//! every thread its own copy.
class VrtCopyable {
public:
  virtual ~VrtCopyable() = default;
  //! A new copy of the object, owned by the caller.
  virtual VrtCopyable* Clone() const = 0;
};

} // namespace Tessaron

#endif
