/*
 * Gives the interface of value fields its default behaviour, which comes in three kinds. Complex
 * evaluations fall back on the real form of the same quantity, plain settings and flags are stored
 * or answered directly, and the remaining operations raise an error that names the concrete class.
 * A derived class therefore overrides the real form first and gets the complex one through it. The
 * last part picks the coordinate system for the expression variables and the point at which vector
 * values are turned.
 */
#include "Domain/CoefFunction/CoefFunction.hh"

#include <omp.h>

#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "General/Exception.hh"

namespace Tessaron {

// Evaluation and set-up defaults spell their qualifier "CoefFunction::",
// the tensor values at points and the hooks "CoefFuncion::".
#define VRT_NOT_OVERWRITTEN(OPERATION)                                         \
  RaiseError("CoefFunction::" OPERATION " not overwritten by " << GetName())
// GetName is pure virtual and resolved at run time, so the message names the concrete class: for a
// function called "X", InitModel raises "CoefFuncion::InitModel not overwritten by X".
#define VRT_HOOK_NOT_OVERWRITTEN(OPERATION)                                    \
  RaiseError("CoefFuncion::" OPERATION " not overwritten by " << GetName())

CoefFunction::CoefFunction() {
  // The test looks at the size of the current team, so a parallel region that runs with a single
  // thread passes.
  if (omp_get_num_threads() != 1)
    RaiseError("Constructor of CoefFunction is called from parallel region which is not safe.");
}

CoefFunction::~CoefFunction() = default;

std::shared_ptr<CoefFunction> CoefFunction::GetComplexPart(ComplexPart) {
  VRT_NOT_OVERWRITTEN("GetComplexPart");
}

// The virtual call to the real form reaches the derived class. If that class has no real form
// either, the error speaks of GetTensor<Double> although the complex form was asked for.
void CoefFunction::GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) {
  Matrix<double> real;
  GetTensor(real, lp);
  // The real tensor is evaluated first because its shape is known only then; out takes that shape
  // whatever size it had before.
  out.Resize(real.GetNumRows(), real.GetNumCols());
  out.SetPart(REAL_PART, real, true);
}

void CoefFunction::GetTensor(Matrix<double>&, const LocPointMapped&) {
  VRT_NOT_OVERWRITTEN("GetTensor<Double>");
}

// Works like the tensor form: a class that overrides the real GetVector needs no complex one,
// unless its values have imaginary parts.
void CoefFunction::GetVector(Vector<Complex>& out, const LocPointMapped& lp) {
  Vector<double> real;
  GetVector(real, lp);
  out.Resize(real.GetSize());
  out.SetPart(REAL_PART, real, true);
}

void CoefFunction::GetVector(Vector<double>&, const LocPointMapped&) {
  VRT_NOT_OVERWRITTEN("GetVector<Double>");
}

// The element averages are raised without a source location.
void CoefFunction::GetAvgElemValue(Complex&, const Elem*) {
  // Unlike scalar, vector and tensor, the complex average does not fall back on the real one, so a
  // class that supports both has to override both.
  RaisePlainError("CoefFunction::GetAvgElemValue<Complex> not overwritten by " << GetName());
}

void CoefFunction::GetAvgElemValue(double&, const Elem*) {
  RaisePlainError("CoefFunction::GetAvgElemValue<Double> not overwritten by " << GetName());
}

void CoefFunction::GetScalar(Complex& out, const LocPointMapped& lp) {
  double real = 0.0;
  GetScalar(real, lp);
  // A real value of 2.5 comes out as (2.5, 0).
  out = Complex(real, 0.0);
}

void CoefFunction::GetScalar(double&, const LocPointMapped&) {
  VRT_NOT_OVERWRITTEN("GetScalar<Double>");
}

// No return statement is needed, since the error leaves the function by an exception. A class with
// vector values has to override this before GetVecSize can be called on it.
UInt CoefFunction::GetVecSize() const { VRT_NOT_OVERWRITTEN("GetVecSize"); }

void CoefFunction::GetTensorSize(UInt&, UInt&) const { VRT_NOT_OVERWRITTEN("GetTensorSize"); }

void CoefFunction::Init() { VRT_NOT_OVERWRITTEN("Init"); }

// Only the raw pointer is stored and the destructor does not delete it, so the system has to
// outlive the function.
void CoefFunction::SetCoordinateSystem(CoordSystem* cs) { coordSys_ = cs; }

// A second pointer under the same key replaces the first and gives up this function's share in it.
void CoefFunction::SetKeyedPointer(std::shared_ptr<void> p, int key) {
  keyedPointers_[key] = std::move(p);
}

// SOLUTION is the largest dependency type, so MaxDependType keeps it when this function is
// combined with any other.
void CoefFunction::SetSolutionDependent() { dependType_ = SOLUTION; }
bool CoefFunction::IsDefined() const { return true; }
CoefDimType CoefFunction::GetDimType() const { return dimType_; }
// The default answers false without looking at values, so false does not prove that the field is
// nonzero somewhere.
bool CoefFunction::IsZero() const { return false; }
bool CoefFunction::IsAnalytic() const { return isAnalytic_; }
bool CoefFunction::IsComplex() const { return isComplex_; }
void CoefFunction::SetMarker(bool value) { marker_ = value; }
std::string CoefFunction::ToString() const { return std::string(); }

void CoefFunction::SetDerivativeOperation(int, UInt, UInt) {
  VRT_NOT_OVERWRITTEN("SetDerivativeOperation");
}

void CoefFunction::SetDerivativeOperation(int) { VRT_NOT_OVERWRITTEN("SetDerivativeOperation"); }

bool CoefFunction::UseConservativeMapping() const { return false; }
// Returns quietly, as ModelNoOperation does, whereas the hooks generated further down raise an
// error when called.
void CoefFunction::NoOperation() {}

void CoefFunction::GetTensorValuesAtCoords(const Points&, StdVector<Matrix<Complex>>&, Grid*) {
  VRT_HOOK_NOT_OVERWRITTEN("GetTensorValuesAtCoords");
}

void CoefFunction::GetTensorValuesAtCoords(const Points&, StdVector<Matrix<double>>&, Grid*) {
  VRT_HOOK_NOT_OVERWRITTEN("GetTensorValuesAtCoords");
}

void CoefFunction::SetIntParameter(int key, int value) { intParams_[key] = value; }
// operator[] may insert, so even this read changes the map: concurrent calls on one function need
// the key to be set beforehand.
int CoefFunction::GetIntParameter(int key) { return intParams_[key]; }
void CoefFunction::ModelNoOperation() {}

// ---- hooks: no class of this tool implements them ---------------------------

#define VRT_HOOK(NAME, PARAMS)                                                 \
  void CoefFunction::NAME PARAMS { VRT_HOOK_NOT_OVERWRITTEN(#NAME); }

// Each line defines a void member whose message is built from its name alone, so GetDeltaForm()
// and GetDeltaForm(int) report the same text. A new hook also needs a declaration in the class
// with the same parameter list, or the definition does not compile.
VRT_HOOK(ComputeOptCondition, ())
VRT_HOOK(ComputeDiff2Meas, ())
VRT_HOOK(SetInverseParam, ())
VRT_HOOK(ChangeInverseParam, ())
VRT_HOOK(UpdateSource, ())
VRT_HOOK(ComputeTikh, ())
VRT_HOOK(ComputeMeasL2squared, ())
VRT_HOOK(SetApproxSourceDelta, ())
VRT_HOOK(MapConservative, (std::shared_ptr<FeSpace>, Vector<Complex>&))
VRT_HOOK(MapConservative, (std::shared_ptr<FeSpace>, Vector<double>&))
VRT_HOOK(GenerateMatCoefFnc, ())
VRT_HOOK(GenerateMatCoefFnc, (int))
VRT_HOOK(RegisterElemsInRegion, ())
VRT_HOOK(GetCouplTensorSize, ())
VRT_HOOK(ComputeVector, ())
VRT_HOOK(ComputeTensor, ())
VRT_HOOK(PrecomputeMaterialTensorForInverison, ())
VRT_HOOK(SetPreviousHystVals, ())
VRT_HOOK(TestInversion, ())
VRT_HOOK(SetFlag, ())
VRT_HOOK(SetDoubleFlag, ())
VRT_HOOK(RegisterElemsInRegion, (int))
VRT_HOOK(GetStrainForm, ())
VRT_HOOK(RegisterElemsInRegion, (int, int))
VRT_HOOK(getPDEName, ())
VRT_HOOK(deltaMatActive, ())
VRT_HOOK(couplingTensorSet, ())
VRT_HOOK(GetDeltaForm, ())
VRT_HOOK(GetDeltaForm, (int))
VRT_HOOK(GenerateRHSCoefFnc, ())
VRT_HOOK(GenerateRHSCoefFnc, (int))
VRT_HOOK(GenerateOutputCoefFnc, ())
VRT_HOOK(ActiveOneShotSlopeEstimation, ())
VRT_HOOK(checkSaturationStateAllElements, ())
VRT_HOOK(GetIrreversibleStrains, ())
VRT_HOOK(ConvertFromVoigtToTensor, ())
VRT_HOOK(GetIrreversibleStrainTensor, ())
VRT_HOOK(GetPrecomputedOutputOfHysteresisOperator, ())
VRT_HOOK(GetPrecomputedInputToHysteresisOperator, ())
VRT_HOOK(SetFPMaterialTensors, ())
VRT_HOOK(GetFPMaterialState, ())
VRT_HOOK(GetFPMaterialStateRHS, ())
VRT_HOOK(GetFPMaterialTensor, ())
VRT_HOOK(GetFPCorrectionVector, ())
VRT_HOOK(anyMatrixForLocalInversionRequiresComputation, ())
VRT_HOOK(getMatrixForLocalInversion, ())
VRT_HOOK(setMatrixForLocalInversion, ())
VRT_HOOK(getLPMMaps, ())
VRT_HOOK(GetScaledAndRotatedCouplingTensor, ())
VRT_HOOK(GetDeltaMat, ())
VRT_HOOK(SetElastAndCouplTensor, ())
VRT_HOOK(AddAdditionalSDList, ())
VRT_HOOK(GetOutputSaturation, ())
VRT_HOOK(InitModel, ())
VRT_HOOK(InitModel, (int))
VRT_HOOK(RegisterStressDependence, ())
VRT_HOOK(UpdateHistoryValues, ())
VRT_HOOK(UpdateHistoryValues, (int))
VRT_HOOK(GetCoefInfo, ())
VRT_HOOK(SetCoef, ())

#undef VRT_HOOK

// ---- the coordinate system of the expression variables ----------------------

CoordSystem* CoordVariableSystem() {
  // Built on the first call, even when a domain exists, and shared by all later callers, who must
  // not delete it.
  static DefaultCoordSystem cartesian(nullptr);
  // The domain is looked up on each call, so one created later takes over from the Cartesian
  // system. A pointer kept from an earlier call does not follow that change.
  return domain ? domain->GetCoordSystem("default") : &cartesian;
}

// An empty vector tells the caller that no point was computed. The answer depends on dimType_ and
// coordSys_, so both have to be set before evaluation starts.
Vector<double> CoefFunction::PointForVectorTurn(const LocPointMapped& lp) const {
  Vector<double> globalPoint;
  // Scalars have no direction to turn, so the point is not mapped for them even when a coordinate
  // system is set. Any other dimension type, NO_DIM included, gets the point.
  if (coordSys_ && dimType_ != SCALAR)
    lp.GetGlobalCoord(globalPoint);
  return globalPoint;
}

} // namespace Tessaron
