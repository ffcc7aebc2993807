#ifndef TESSARON_VELAX_PRECOND_BASEPRECOND_HH
#define TESSARON_VELAX_PRECOND_BASEPRECOND_HH

#include <memory>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/SolverTypes.hh"
#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"
#include "Utils/StdVector.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

//! The interface of every preconditioner, and through BaseSolver of every
//! solver: built once for a matrix (Setup), then applied as z = M^-1 r.
class BasePrecond {
public:
  using ParamPtr = std::shared_ptr<ParamNode>;

  virtual ~BasePrecond();

  //! The set-up and run timers in summary/precond_<name>_setup|run/timer of
  //! the information element, named after GetPrecondType.
  virtual void InitTimers();
  virtual void Setup(BaseMatrix& sysMat) = 0;
  //! Set-up with an auxiliary matrix (multigrid only); ignored here.
  virtual void SetupAux(BaseMatrix& sysMat, BaseMatrix& auxMat, int kind,
                        const StdVector<StdVector<UInt>>& edges, const StdVector<UInt>& nodes);
  virtual void Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) = 0;
  //! Writes the preconditioner as a matrix; the fall-back warns and zeroes it.
  virtual void Export(BaseMatrix& target);
  virtual PrecondType GetPrecondType() const { return NO_PRECOND; }

  ParamPtr GetInfoNode() const { return infoNode; }
  std::shared_ptr<Timer> GetSetupTimer() const { return setupTimer; }
  std::shared_ptr<Timer> GetRunTimer() const { return runTimer; }
  bool IsSetup() const { return isSetup; }

protected:
  BasePrecond() = default;
  BasePrecond(const BasePrecond&) = delete;
  BasePrecond& operator=(const BasePrecond&) = delete;

  //! The setting key of xml, inserted with def when missing; def without xml.
  template <class V> V Setting(const char* key, V def) const {
    if (xml)
      xml->GetValue(key, def, ParamNode::INSERT);
    return def;
  }

  bool isSetup = false;
  ParamPtr xml;
  ParamPtr infoNode;
  std::shared_ptr<Timer> setupTimer;
  std::shared_ptr<Timer> runTimer;
};

//! The identity: z = r, no set-up needed.
class IdPrecondStd : public BasePrecond {
public:
  IdPrecondStd(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix&) override {}
  void Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) override;
  PrecondType GetPrecondType() const override { return PRECOND_ID; }
};

//! The information child of a concrete preconditioner: appended when the
//! detailed program option is given, else inserted when missing.
ParamNode::SharedPtr PrecondInfoChild(const ParamNode::SharedPtr& info, const std::string& name);

//! Refuses a matrix that is not square of the size the preconditioner name
//! was built for.
void CheckPrecondMatrix(const char* name, UInt size, const BaseMatrix& A);
//! Refuses r and z whose sizes differ from that size.
void CheckPrecondVectors(const char* name, UInt size, const BaseVector& r, const BaseVector& z);

} // namespace Tessaron

#endif
