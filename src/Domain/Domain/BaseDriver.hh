#ifndef TESSARON_DOMAIN_DOMAIN_BASEDRIVER_HH
#define TESSARON_DOMAIN_DOMAIN_BASEDRIVER_HH

#include "Domain/Domain/AnalysisId.hh"
#include "General/AnalysisTypes.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! The analysis driver as the domain hands it out. The conversion tool runs
//! no analysis, so this is the part of a driver that the rest of the system
//! asks for: the kind of analysis, the current analysis position, the wave
//! vector and, for a multiharmonic analysis, its harmonic blocks. Drivers of
//! a simulation derive from it; the base answers for a plain analysis and
//! refuses the multiharmonic queries.
class BaseDriver {
public:
  explicit BaseDriver(BasePDEEnums::AnalysisType type = BasePDEEnums::UNDEFINED)
      : analysisType_(type) {}
  virtual ~BaseDriver() = default;

  virtual BasePDEEnums::AnalysisType GetAnalysisType() const { return analysisType_; }
  void SetAnalysisType(BasePDEEnums::AnalysisType type) { analysisType_ = type; }
  //! The number of the current sequence step (0 when there is none); it
  //! keeps file names of different sequence steps apart.
  virtual unsigned GetActSequenceStep() const { return 0; }

  //! The current analysis position (nothing set in the base).
  virtual AnalysisId GetAnalysisId() const { return AnalysisId(); }
  //! Whether a wave vector applies, and the vector itself.
  virtual bool HasWaveVector() const { return false; }
  virtual const Vector<double>& GetWaveVector() const;

  //! Multiharmonic analysis: the odd number of harmonic blocks (block
  //! count / 2 holds harmonic 0), the block of harmonic h (h may be
  //! negative) and whether all harmonics couple with each other.
  virtual UInt GetNumHarmonicBlocks() const;
  virtual UInt GetHarmonicBlock(int harmonic) const;
  virtual bool IsFullHarmonicCoupling() const;

protected:
  BasePDEEnums::AnalysisType analysisType_;
};

} // namespace Tessaron

#endif
