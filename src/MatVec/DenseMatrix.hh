#ifndef TESSARON_MATVEC_DENSEMATRIX_HH
#define TESSARON_MATVEC_DENSEMATRIX_HH

#include <string>

#include "MatVec/VectorTypes.hh"

namespace Tessaron {

//! Abstract base of the dense matrices: their text forms.
class DenseMatrix {
public:
  virtual ~DenseMatrix() {}

  //! Text in a ToStringFormat code; an empty rowSeparator picks the format's
  //! default; precision above 0 switches to scientific notation.
  virtual std::string ToString(ToStringFormat format = ToStringFormat(2),
                               const std::string& rowSeparator = "",
                               int precision = -1) const = 0;
  //! The matrix as an XML element with dim1/dim2 attributes, rows indented.
  virtual std::string ToXmlString(const std::string& tag, int indent, bool withPart,
                                  const std::string& attributes) const = 0;
};

} // namespace Tessaron

#endif
