/*
 * Gives the LAPACK matrix classes one common answer to operations they do not offer: each product
 * and the residual raise an error that names the operation, while Print returns a fixed text
 * instead of failing.
 */
#include "VELAX/external/lapack/LapackBaseMatrix.hh"

namespace Tessaron {

std::string LapackBaseMatrix::Print(char, char) const {
  return "LapackBaseMatrix: Print not yet implemented for any LAPACK Matrix";
}

// The arguments stay unnamed because nothing is read or written: here, as in the products below,
// the output vector is not touched before the error.
void LapackBaseMatrix::CompRes(SingleVector&, const SingleVector&, const SingleVector&) const {
  RaiseError("CompRes not implemented by any LAPACK Matrix");
}
void LapackBaseMatrix::Mult(const SingleVector&, SingleVector&) const {
  RaiseError("Mult not implemented by any LAPACK Matrix");
}
void LapackBaseMatrix::MultT(const SingleVector&, SingleVector&) const {
  RaiseError("MultT not implemented by any LAPACK Matrix");
}
void LapackBaseMatrix::MultAdd(const SingleVector&, SingleVector&) const {
  RaiseError("MultAdd not implemented by any LAPACK Matrix");
}
void LapackBaseMatrix::MultTAdd(const SingleVector&, SingleVector&) const {
  RaiseError("MultTAdd not implemented by any LAPACK Matrix");
}
void LapackBaseMatrix::MultSub(const SingleVector&, SingleVector&) const {
  RaiseError("MultSub not implemented by any LAPACK Matrix");
}

} // namespace Tessaron
