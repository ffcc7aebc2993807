#ifndef TESSARON_PARAMHANDLING_BUILDFEATURELIST_HH
#define TESSARON_PARAMHANDLING_BUILDFEATURELIST_HH

#include "DataInOut/ParamHandling/BuildFeature.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The features of this build in report order: the libraries it links carry
//! the versions they report; libraries it does not have are not enabled.
class BuildFeatureList : public StdVector<BuildFeature> {
public:
  BuildFeatureList();

  //! An enabled row has this licence class.
  bool HasEnabledLicence(int licence) const;
  //! No enabled row is commercial, closed source or GPL.
  bool IsDistributable() const;
};

} // namespace Tessaron

#endif
