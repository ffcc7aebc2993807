#ifndef TESSARON_FEBASIS_FESPACE_FEFUNCTION_HH
#define TESSARON_FEBASIS_FESPACE_FEFUNCTION_HH

#include <boost/signals2/connection.hpp>
#include <complex>
#include <memory>

#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "MatVec/Vector.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

//! A finite-element function with entries of type T (double or complex):
//! entry i of its coefficient vector belongs to equation i + 1; a negative
//! equation reads the entry of its master, equation 0 reads 0. Every
//! coefficient read is multiplied by the scale factor.
//!
//! A complex function built with a parser keeps its scale factor in step
//! with the frequency f: 1 for the field itself, i·2πf for its first and
//! −(2πf)² for its second time derivative.
template <class T>
class FeFunction : public BaseFeFunction {
public:
  //! mp may be null (no frequency-dependent scale factor then).
  explicit FeFunction(MathParser* mp);
  ~FeFunction() override;

  bool IsComplex() const override { return std::is_same_v<T, Complex>; }
  //! A new zero coefficient vector of the space's equation count; refused
  //! while the function id is unset (-1).
  void Finalize() override;
  void ReleaseParser() override;
  //! Checks the entry type and builds the interpolation operator before
  //! anything is replaced.
  void SetResultInfo(std::shared_ptr<ResultInfo> info) override;
  //! The coefficient vector; null before Finalize.
  virtual Vector<T>* GetSingleVector() { return solVec.get(); }

  BaseBOperator* GetIdentityOperator(UInt dim, UInt dofs) override;
  BiLinearForm* CreateMassIntegrator(UInt dim, UInt dofs, bool updatedGeo) override;
  LinearForm* CreateRhsIntegrator(UInt dim, UInt dofs, std::shared_ptr<CoefFunction> f,
                                  bool updatedGeo) override;

  const T& GetScaleFactor() const { return scaleFactor; }
  BaseBOperator* GetInterpolationOperator() const { return interpolOp.get(); }
  int GetTimeDerivOrder() const { return timeDerivOrder; }

protected:
  //! Follows the parser's frequency (complex functions only).
  void UpdateScaleFactor();
  //! Warns about node lists in Dirichlet conditions of a virtual-node space.
  void WarnNodeListConditions() const;

  std::unique_ptr<Vector<T>> solVec;
  std::unique_ptr<BaseBOperator> interpolOp;
  //! 0: the function owns its vector; 1, 2: first or second time derivative.
  int timeDerivOrder = 0;
  T scaleFactor = T(1);
  ThreadLocalStorage<StdVector<int>> eqnBuffers;
  //! Disconnected with the function, so the parser never calls a destroyed one.
  boost::signals2::scoped_connection scaleConnection;
};

} // namespace Tessaron

#endif
