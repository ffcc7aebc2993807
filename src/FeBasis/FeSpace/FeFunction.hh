#ifndef TESSARON_FEBASIS_FESPACE_FEFUNCTION_HH
#define TESSARON_FEBASIS_FESPACE_FEFUNCTION_HH

#include <boost/signals2/connection.hpp>
#include <complex>
#include <map>
#include <memory>
#include <set>

#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "MatVec/Vector.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

class BaseResult;
class DenseMatrix;
class EntityIterator;
class SingleVector;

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

  // ---- values (FeFunctionEval.cc) -------------------------------------------
  using CoefFunction::GetAvgElemValue;
  using CoefFunction::GetScalar;
  using CoefFunction::GetVector;
  //! The coefficient of every equation of the element, in the space's order.
  void GetElemSolution(Vector<T>& out, const Elem* elem);
  //! The plain mean of the element's coefficients (NaN without any).
  void GetAvgElemValue(T& out, const Elem* elem) override;
  void GetScalar(T& out, const LocPointMapped& lp) override;
  void GetVector(Vector<T>& out, const LocPointMapped& lp) override;
  //! The values at one entity; a node without equations is interpolated in
  //! an element of the function's regions. out must be a Vector<T>.
  virtual void GetEntitySolution(SingleVector& out, const EntityIterator& it);
  //! One row per dof, one column per shape function; copies give 0. out
  //! must be a Matrix<T>.
  virtual void GetElemSolutionByDof(DenseMatrix& out, const EntityIterator& it);
  //! Fills a Result<T> over its own entity list, dof values entity by entity.
  virtual void ExtractResult(std::shared_ptr<BaseResult> result);
  //! Takes the values of another function on the lists both have.
  virtual void MapFromFeFunction(std::shared_ptr<BaseFeFunction> other);

  // ---- conditions, loads, data, geometry (FeFunctionSystem.cc) -----------------
  //! Copies the external data into the coefficient vector.
  virtual void ApplyExternalData();
  //! Adds every load to the right-hand side of the algebraic system.
  virtual void ApplyLoads();
  //! Adds every load through the space's mapping, equation by equation.
  virtual void ApplyEqnLoads();
  //! Hands every inhomogeneous Dirichlet value to the algebraic system.
  virtual void ApplyBCs();
  //! Hands the geometry of the equations to the algebraic system.
  virtual void SetAlgSysGeometry();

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
  //! The coefficient of an equation: 0 for none, the master's for a copy,
  //! times the scale factor.
  T Coefficient(int eqn) const;
  //! The coefficient vector; refused before Finalize.
  Vector<T>& Coefficients() const;
  //! The value at a node that carries no equation, from an element of the
  //! function's regions that holds it; false (and zeros) when none does.
  bool InterpolateAtNode(Vector<T>& out, UInt node);
  //! The interpolation operator at a point of elem with its coefficients.
  void Interpolate(Vector<T>& out, const LocPointMapped& lp, const Elem* elem);
  //! Maps a coefficient function on lists onto this space.
  void MapOntoSpace(const EntityLists& lists, std::shared_ptr<CoefFunction> coef, std::map<int, T>& vals,
                    bool reuse, const std::set<UInt>& dofs, bool updatedGeo);

  std::unique_ptr<Vector<T>> solVec;
  std::unique_ptr<BaseBOperator> interpolOp;
  //! 0: the function owns its vector; 1, 2: first or second time derivative.
  int timeDerivOrder = 0;
  T scaleFactor = T(1);
  ThreadLocalStorage<StdVector<int>> eqnBuffers;
  //! Per thread the element solution and the operator result of a point.
  ThreadLocalStorage<Vector<T>> elemSolBuffers;
  ThreadLocalStorage<Vector<T>> pointBuffers;
  //! Disconnected with the function, so the parser never calls a destroyed one.
  boost::signals2::scoped_connection scaleConnection;
};

} // namespace Tessaron

#endif
