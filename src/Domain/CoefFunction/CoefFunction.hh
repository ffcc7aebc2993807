#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTION_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTION_HH

#include <complex>
#include <map>
#include <memory>
#include <string>

#include "Domain/ElemMapping/LocPointMapped.hh"
#include "General/FeSpaceTypes.hh"
#include "General/SolverTypes.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class CoordSystem;
class CoefXpr;
class EntityList;
class FeSpace;
class Grid;
class MathParser;
struct Elem;

//! The interface of every value field over the mesh: constants, expressions,
//! time/frequency functions, compounds, point data, form-based quantities
//! and the finite-element functions. A caller evaluates it at a mapped local
//! point as a scalar, a vector or a tensor, real or complex, or at a list of
//! global points, and reads its dimension, dependency and flags.
//!
//! Operations a class does not implement throw "<qualifier>::<operation> not
//! overwritten by <GetName()>". The long run of hooks for material models,
//! inverse problems and hysteresis is implemented by no class of this tool;
//! their parameter lists are placeholders.
//!
//! Functions are created, set up and then only evaluated. Construction is
//! refused inside a parallel region with more than one thread.
//!
//! Sources: CoefFunction.cc (construction, defaults, hooks),
//! CoefFunctionAtCoords.cc (values at global points), CoefFunctionNames.cc
//! (dependence tests, variable names, tensor transform),
//! CoefFunctionFactory.cc (GenerateScalar/Vector/Tensor, Generate).
class CoefFunction : public CoefFunctionEnums {
public:
  using Complex = std::complex<double>;
  using EntityLists = StdVector<std::shared_ptr<EntityList>>;
  using Points = StdVector<Vector<double>>;

  //! Derivative operation: the divergence of a vector function (scalar).
  static constexpr int NO_DERIVATIVE = 0;
  static constexpr int VECTOR_DIVERGENCE = 1;

  CoefFunction();
  CoefFunction(const CoefFunction&) = delete;
  CoefFunction& operator=(const CoefFunction&) = delete;

  virtual ~CoefFunction();
  virtual std::string GetName() const = 0;
  virtual std::shared_ptr<CoefFunction> GetComplexPart(ComplexPart part);

  // ---- evaluation at a mapped local point ----------------------------------
  //! The complex forms of tensor, vector and scalar answer through the real
  //! form with zero imaginary parts.
  virtual void GetTensor(Matrix<Complex>& out, const LocPointMapped& lp);
  virtual void GetTensor(Matrix<double>& out, const LocPointMapped& lp);
  virtual void GetVector(Vector<Complex>& out, const LocPointMapped& lp);
  virtual void GetVector(Vector<double>& out, const LocPointMapped& lp);
  virtual void GetAvgElemValue(Complex& out, const Elem* elem);
  virtual void GetAvgElemValue(double& out, const Elem* elem);
  virtual void GetScalar(Complex& out, const LocPointMapped& lp);
  virtual void GetScalar(double& out, const LocPointMapped& lp);
  virtual UInt GetVecSize() const;
  virtual void GetTensorSize(UInt& numRows, UInt& numCols) const;

  // ---- set-up and metadata ---------------------------------------------------
  virtual void Init();
  virtual void SetCoordinateSystem(CoordSystem* cs);
  virtual void SetKeyedPointer(std::shared_ptr<void> p, int key);
  virtual void SetSolutionDependent();
  virtual bool IsDefined() const;
  virtual CoefDimType GetDimType() const;
  virtual bool IsZero() const;
  virtual bool IsAnalytic() const;
  virtual bool IsComplex() const;
  virtual void SetMarker(bool value);
  virtual std::string ToString() const;
  virtual void SetDerivativeOperation(int op, UInt a, UInt b);
  virtual void SetDerivativeOperation(int op);

  // ---- hooks (26–37) ---------------------------------------------------------
  virtual void ComputeOptCondition();
  virtual void ComputeDiff2Meas();
  virtual void SetInverseParam();
  virtual void ChangeInverseParam();
  virtual void UpdateSource();
  virtual void ComputeTikh();
  virtual void ComputeMeasL2squared();
  virtual void SetApproxSourceDelta();
  virtual void MapConservative(std::shared_ptr<FeSpace> space, Vector<Complex>& rhs);
  virtual void MapConservative(std::shared_ptr<FeSpace> space, Vector<double>& rhs);
  virtual bool UseConservativeMapping() const;
  virtual void NoOperation();

  // ---- values at global points (one coordinate vector per point) -------------
  //! Tolerances of the element search of the defaults below.
  static constexpr double COORD_SEARCH_TOL = 0.001;
  static constexpr double COORD_INSIDE_TOL = 0.01;
  //! The defaults locate every point in the mesh (all regions when lists
  //! is empty) and evaluate there; a point without element gets zero and a
  //! warning. Vector values use the geometry the search used.
  virtual void GetVectorValuesAtCoords(const Points& points, StdVector<Vector<Complex>>& values,
                                       Grid* grid, const EntityLists& lists, bool updatedGeo);
  virtual void GetVectorValuesAtCoords(const Points& points, StdVector<Vector<double>>& values,
                                       Grid* grid, const EntityLists& lists, bool updatedGeo);
  virtual void GetScalarValuesAtCoords(const Points& points, StdVector<Complex>& values,
                                       Grid* grid, const EntityLists& lists);
  virtual void GetScalarValuesAtCoords(const Points& points, StdVector<double>& values,
                                       Grid* grid, const EntityLists& lists);
  virtual void GetTensorValuesAtCoords(const Points& points, StdVector<Matrix<Complex>>& values,
                                       Grid* grid);
  virtual void GetTensorValuesAtCoords(const Points& points, StdVector<Matrix<double>>& values,
                                       Grid* grid);
  //! The element in which the defaults above evaluate at a point that the
  //! search found in elem (local: its local coordinates, replaced with the
  //! element). A function of some regions gives one of its own where the
  //! point lies on their border and refuses elsewhere; the default keeps elem.
  virtual const Elem* ElemToEvaluate(const Elem* elem, LocPoint& local, const Vector<double>& point,
                                     Grid* grid, bool updatedGeo);

  // ---- hooks (44–96) ---------------------------------------------------------
  virtual void GenerateMatCoefFnc();
  virtual void GenerateMatCoefFnc(int which);
  virtual void RegisterElemsInRegion();
  virtual void GetCouplTensorSize();
  virtual void ComputeVector();
  virtual void ComputeTensor();
  virtual void PrecomputeMaterialTensorForInverison();
  virtual void SetPreviousHystVals();
  virtual void TestInversion();
  virtual void SetFlag();
  virtual void SetDoubleFlag();
  virtual void RegisterElemsInRegion(int which);
  virtual void GetStrainForm();
  virtual void RegisterElemsInRegion(int which, int other);
  virtual void getPDEName();
  virtual void deltaMatActive();
  virtual void couplingTensorSet();
  virtual void GetDeltaForm();
  virtual void GetDeltaForm(int which);
  virtual void GenerateRHSCoefFnc();
  virtual void GenerateRHSCoefFnc(int which);
  virtual void GenerateOutputCoefFnc();
  virtual void ActiveOneShotSlopeEstimation();
  virtual void checkSaturationStateAllElements();
  virtual void GetIrreversibleStrains();
  virtual void ConvertFromVoigtToTensor();
  virtual void GetIrreversibleStrainTensor();
  virtual void GetPrecomputedOutputOfHysteresisOperator();
  virtual void GetPrecomputedInputToHysteresisOperator();
  virtual void SetFPMaterialTensors();
  virtual void GetFPMaterialState();
  virtual void GetFPMaterialStateRHS();
  virtual void GetFPMaterialTensor();
  virtual void GetFPCorrectionVector();
  virtual void anyMatrixForLocalInversionRequiresComputation();
  virtual void getMatrixForLocalInversion();
  virtual void setMatrixForLocalInversion();
  virtual void getLPMMaps();
  virtual void GetScaledAndRotatedCouplingTensor();
  virtual void GetDeltaMat();
  virtual void SetElastAndCouplTensor();
  virtual void AddAdditionalSDList();
  virtual void GetOutputSaturation();
  virtual void SetIntParameter(int key, int value);
  virtual void InitModel();
  virtual void InitModel(int which);
  virtual void RegisterStressDependence();
  virtual void ModelNoOperation();
  virtual void UpdateHistoryValues();
  virtual void UpdateHistoryValues(int which);
  //! The value under key; a missing key is inserted with 0.
  virtual int GetIntParameter(int key);
  virtual void GetCoefInfo();
  virtual void SetCoef();

  // ---- non-virtual accessors -------------------------------------------------
  CoefDependType GetDependType() const { return dependType_; }
  //! For the creators that fill a function's value themselves (factories,
  //! complex parts) and for the dependency a coefficient expression gives.
  void SetDimType(CoefDimType dimType) { dimType_ = dimType; }
  void SetDependType(CoefDependType dependType) { dependType_ = dependType; }
  CoordSystem* GetCoordinateSystem() const { return coordSys_; }
  int GetDerivativeOperation() const { return derivOp_; }
  //! The two load-mapping settings (0; read by the conservative load mapping).
  int GetLoadMappingSetting(int which) const { return which == 1 ? loadMapping1_ : loadMapping2_; }

  // ---- dependence tests, variable names, tensor transform ----------------------
  //! Whether an expression uses "x", "y" or "z"; a list when any entry does.
  static bool IsSpaceDependent(MathParser* mp, const std::string& expr);
  static bool IsSpaceDependent(MathParser* mp, const StdVector<std::string>& exprs);
  //! Whether an expression uses "t" or "f".
  static bool IsTimeFreqDependent(MathParser* mp, const std::string& expr);
  static bool IsTimeFreqDependent(MathParser* mp, const StdVector<std::string>& exprs);
  //! name_R and name_I.
  static void GetScalarVarNames(std::string& real, std::string& imag, const std::string& name,
                                std::shared_ptr<CoefFunction> coef);
  //! name_i_R per component; name_i_I only for a complex function (imag is
  //! otherwise left as it is).
  static void GetVectorVarNames(StdVector<std::string>& real, StdVector<std::string>& imag,
                                const std::string& name, std::shared_ptr<CoefFunction> coef);
  //! name_rc_R per entry, row by row; name_rc_I only for a complex function.
  static void GetTensorVarNames(StdVector<std::string>& real, StdVector<std::string>& imag,
                                const std::string& name, std::shared_ptr<CoefFunction> coef);

  //! in rotated out of the function's coordinate system: a copy without one
  //! or for "default"; else R in R^T with R at the point (3 × 3 at a global
  //! point).
  void TransformTensor(Matrix<double>& out, const Matrix<double>& in, const LocPointMapped& lp) const;
  void TransformTensor(Matrix<Complex>& out, const Matrix<Complex>& in, const LocPointMapped& lp) const;
  void TransformTensor(Matrix<double>& out, const Matrix<double>& in, const Vector<double>& point) const;
  void TransformTensor(Matrix<Complex>& out, const Matrix<Complex>& in, const Vector<double>& point) const;

  // ---- factories ---------------------------------------------------------------
  //! The cheapest class that fits: an expression function for space
  //! dependence, a time/frequency function for "t" or "f", else a constant.
  //! part RealPart gives a real function (the imaginary text is not read),
  //! any other part a complex one.
  static std::shared_ptr<CoefFunction> GenerateScalar(MathParser* mp, ComplexPart part,
                                                      const std::string& real,
                                                      const std::string& imag);
  static std::shared_ptr<CoefFunction> GenerateVector(MathParser* mp, ComplexPart part,
                                                      const StdVector<std::string>& real,
                                                      const StdVector<std::string>& imag);
  static std::shared_ptr<CoefFunction> GenerateTensor(MathParser* mp, ComplexPart part,
                                                      UInt numRows, UInt numCols,
                                                      const StdVector<std::string>& real,
                                                      const StdVector<std::string>& imag);
  //! The function of a coefficient expression: from its strings when every
  //! operand is analytic, else a compound over the operands.
  static std::shared_ptr<CoefFunction> Generate(MathParser* mp, ComplexPart part, CoefXpr& xpr);

protected:
  //! The global point of lp when a coordinate system turns the vector
  //! values (their directions then depend on the point); empty otherwise,
  //! which saves mapping the point.
  Vector<double> PointForVectorTurn(const LocPointMapped& lp) const;

  CoordSystem* coordSys_ = nullptr;
  CoefDimType dimType_ = NO_DIM;
  CoefDependType dependType_ = CONSTANT;
  int derivOp_ = NO_DERIVATIVE;
  int loadMapping1_ = 0;
  std::string name_;
  bool isAnalytic_ = false;
  bool isComplex_ = false;
  bool isConstant_ = false;
  std::map<int, int> intParams_;
  std::map<int, std::shared_ptr<void>> keyedPointers_;
  bool marker_ = false;
  int loadMapping2_ = 0;
};

//! The coordinate system whose component names and coordinates the
//! expression variables x, y, z take: the domain's "default" system, or a
//! process-wide Cartesian system when there is no domain (the tool).
CoordSystem* CoordVariableSystem();

//! The larger of two dependency types (CONSTANT < ... < SOLUTION).
inline CoefDependType MaxDependType(CoefDependType a, CoefDependType b) { return a > b ? a : b; }

} // namespace Tessaron

// In a class template on the value type T: OWN for the form of value type
// TYPE when it is T, else DEFAULT (the interface's behaviour for the other
// value type).
#define VRT_FORM_OF_T(TYPE, OWN, DEFAULT)                                      \
  if constexpr (std::is_same_v<TYPE, T>) {                                     \
    OWN;                                                                       \
  } else {                                                                     \
    DEFAULT;                                                                   \
  }

#endif
