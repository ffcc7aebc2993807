/*
 * Carries vector-valued shape functions and their curls from local coordinates to the mapped
 * element. The public calls obtain the local matrix from the virtual CalcLocShFnc or
 * CalcLocCurlShFnc and pass it to MapCovariant or MapCurl, while the scalar-element calls raise an
 * error.
 */
#include "FeBasis/Elements/HCurl/HCurlElems.hh"

#include <cmath>

namespace Tessaron {

void FeHCurl::GetShFnc(Vector<double>&, const LocPoint&, const Elem*, UInt) {
  RaiseError("This GetShFnc is not implemented for HCurl elements");
}

void FeHCurl::GetShFnc(Matrix<double>&, const LocPoint&, const Elem*, UInt) {
  RaiseError("This GetShFnc is not implemented for HCurl elements");
}

void FeHCurl::GetGlobDerivShFnc(Matrix<double>&, const LocPointMapped&, const Elem*, UInt) {
  RaiseError("GetGlobDerivShFnc not allowed for HCurl space");
}

// Leaves out as it is; a derived class has to override this for the generic GetShFnc to have
// columns to map.
void FeHCurl::CalcLocShFnc(Matrix<double>&, const LocPointMapped&, const Elem*, UInt) {}

void FeHCurl::CalcLocCurlShFnc(Matrix<double>&, const LocPointMapped&, const Elem*, UInt) {}

void FeHCurl::GetShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp) {
  Matrix<double> local;
  CalcLocShFnc(local, lpm, elem, comp);
  MapCovariant(out, local, lpm);
}

void FeHCurl::GetCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp) {
  Matrix<double> local;
  CalcLocCurlShFnc(local, lpm, elem, comp);
  MapCurl(out, local, lpm);
}

void FeHCurl::MapCovariant(Matrix<double>& out, const Matrix<double>& local, const LocPointMapped& lpm) {
  const Matrix<double>& K = lpm.jacInv;
  const UInt dirs = K.GetNumRows(), dims = K.GetNumCols(), n = local.GetNumCols();
  // The size test is skipped without functions, so a local matrix with no columns passes and
  // yields an empty result.
  if (local.GetNumRows() != dirs && n > 0)
    RaiseError("HCurl mapping: the inverse Jacobian has " << dirs << " rows, the local functions "
               << local.GetNumRows() << " directions");
  out.Resize(dims, n);
  for (UInt i = 0; i < dims; ++i)
    for (UInt j = 0; j < n; ++j) {
      double sum = 0.0;
      // K is indexed [local][global], which applies its transpose. With a Jacobian of 2 along an
      // edge, K is 0.5 and a local value of 1 becomes 0.5, so the integral along the edge is
      // unchanged.
      for (UInt k = 0; k < dirs; ++k)
        sum += K[k][i] * local[k][j];
      out[i][j] = sum;
    }
}

void FeHCurl::MapCurl(Matrix<double>& out, const Matrix<double>& local, const LocPointMapped& lpm) {
  const Matrix<double>& J = lpm.jac;
  const UInt dims = J.GetNumRows(), dirs = J.GetNumCols(), n = local.GetNumCols();
  if (local.GetNumRows() != dirs && n > 0)
    RaiseError("HCurl curl mapping: the Jacobian has " << dirs << " columns, the local curls "
               << local.GetNumRows() << " directions");
  const double scale = 1.0 / std::fabs(lpm.jacDet);
  out.Resize(dims, n);
  for (UInt i = 0; i < dims; ++i)
    for (UInt j = 0; j < n; ++j) {
      double sum = 0.0;
      for (UInt k = 0; k < dirs; ++k)
        sum += J[i][k] * local[k][j];
      out[i][j] = sum * scale;
    }
}

} // namespace Tessaron
