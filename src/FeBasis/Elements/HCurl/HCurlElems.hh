#ifndef TESSARON_FEBASIS_ELEMENTS_HCURL_HCURLELEMS_HH
#define TESSARON_FEBASIS_ELEMENTS_HCURL_HCURLELEMS_HH

#include "Domain/ElemMapping/LocPoint.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "FeBasis/Elements/BaseFE.hh"

namespace Tessaron {

//! Base of the HCurl (edge) elements: vector-valued shape functions with
//! continuous tangential components, and their curls. Functions given in
//! local coordinates are carried to the element covariantly (J^-T), curls
//! by J / |det J|. Matrices have one row per direction and one column per
//! function. Scalar-element operations are refused.
class FeHCurl : public BaseFE {
public:
  FeHCurl() = default;
  FeHCurl(const FeHCurl& other) = default;
  ~FeHCurl() override = default;

  std::string GetSpaceName() const override { return "HCurl"; }
  FeHCurl* AsHCurl() override { return this; }

  //! The scalar forms of the H1 elements; refused.
  virtual void GetShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1);
  virtual void GetShFnc(Matrix<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1);
  //! Functions at the mapped point: K^T times the local functions.
  virtual void GetShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1);
  //! Curls at the mapped point: J times the local curls, divided by |det J|.
  virtual void GetCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1);
  //! Refused: an HCurl element has no gradient of a scalar function.
  virtual void GetGlobDerivShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem,
                                 UInt comp = 1);

  //! Local functions and curls; nothing here.
  virtual void CalcLocShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1);
  virtual void CalcLocCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1);

protected:
  //! out = K^T local (covariant transformation).
  static void MapCovariant(Matrix<double>& out, const Matrix<double>& local, const LocPointMapped& lpm);
  //! out = J local / |det J|.
  static void MapCurl(Matrix<double>& out, const Matrix<double>& local, const LocPointMapped& lpm);
};

} // namespace Tessaron

#endif
