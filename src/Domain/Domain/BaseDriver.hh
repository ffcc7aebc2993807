#ifndef TESSARON_DOMAIN_DOMAIN_BASEDRIVER_HH
#define TESSARON_DOMAIN_DOMAIN_BASEDRIVER_HH

#include "General/AnalysisTypes.hh"

namespace Tessaron {

//! The analysis driver as the domain hands it out. The conversion tool runs
//! no analysis, so this is the part of a driver that readers and writers
//! ask for: the kind of analysis. Drivers of a simulation derive from it.
class BaseDriver {
public:
  explicit BaseDriver(BasePDEEnums::AnalysisType type = BasePDEEnums::UNDEFINED)
      : analysisType_(type) {}
  virtual ~BaseDriver() = default;

  virtual BasePDEEnums::AnalysisType GetAnalysisType() const { return analysisType_; }
  void SetAnalysisType(BasePDEEnums::AnalysisType type) { analysisType_ = type; }

protected:
  BasePDEEnums::AnalysisType analysisType_;
};

} // namespace Tessaron

#endif
