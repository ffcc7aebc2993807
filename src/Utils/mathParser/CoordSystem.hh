#ifndef TESSARON_UTILS_MATHPARSER_COORDSYSTEM_HH
#define TESSARON_UTILS_MATHPARSER_COORDSYSTEM_HH

#include <string>

#include "MatVec/Vector.hh"

namespace Tessaron {

//! What the expression parser needs of a coordinate system: its dimension,
//! the conversion of a global Cartesian point into the system's own
//! coordinates, and the names of its components. The coordinate-system
//! classes of the domain implement (and extend) this interface.
class CoordSystem {
public:
  virtual ~CoordSystem() = default;

  //! 2 or 3.
  virtual UInt GetDim() const = 0;
  //! local: the point given in global Cartesian coordinates (globalPoint)
  //! in the system's own coordinates, with as many entries.
  virtual void Global2LocalCoord(Vector<double>& local,
                                 const Vector<double>& globalPoint) const = 0;
  //! Name of component i, counted from 1.
  virtual std::string GetDofName(UInt i) const = 0;
};

} // namespace Tessaron

#endif
