#ifndef TESSARON_DOMAIN_DOMAIN_BASEDRIVER_HH
#define TESSARON_DOMAIN_DOMAIN_BASEDRIVER_HH

#include "General/AnalysisTypes.hh"

namespace Tessaron {

//! The position of the current analysis: step (negative when unset), time
//! and frequency (-1 when unset).
struct AnalysisId {
  int step = -1;
  double time = -1.0;
  double freq = -1.0;
};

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
  //! Where the analysis stands; unset everywhere unless a driver runs one.
  virtual AnalysisId GetAnalysisId() const { return AnalysisId(); }
  //! The number of the current sequence step (0 when there is none); it
  //! keeps file names of different sequence steps apart.
  virtual unsigned GetActSequenceStep() const { return 0; }

protected:
  BasePDEEnums::AnalysisType analysisType_;
};

} // namespace Tessaron

#endif
