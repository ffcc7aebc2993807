/*
 * Integrates the squared difference between a finite-element solution and a field given by
 * expressions over each output region, and stores the square root as that region's value. ReadKeys
 * must run before SetInputResult, which builds the output description and then calls SetSolution
 * to build the difference and reference functions. Apply relies on these functions and calls
 * IntegrateRegion once per region, where threads share the elements and keep their own partial
 * sums. In relative mode the result is divided by the norm of the reference field.
 */
#include "DataInOut/PostProc/PostProcL2Norm.hh"

#include <cmath>
#include <complex>
#include <exception>
#include <limits>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoefFunction/CoefXpr.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/ElemMapping/IntegOrder.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "General/Exception.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

//! |v|² of a coefficient function's vector value at the point.
template <class T>
double SquaredNorm(CoefFunction& coef, const LocPointMapped& lp, Vector<T>& scratch) {
  // The caller's scratch vector is reused from point to point, which spares an allocation in the
  // innermost loop.
  coef.GetVector(scratch, lp);
  return scratch.NormL2Squared();
}

//! Elements whose shape map is affine (constant Jacobian).
bool IsLinearSimplex(FEType type) {
  return type == ET_LINE2 || type == ET_TRIA3 || type == ET_TET4;
}

} // namespace

// Stops early without a domain, since the expressions can't be evaluated without its parser. The
// parser is borrowed: the destructor doesn't delete it.
PostProcL2Norm::PostProcL2Norm(Grid* grid) : PostProc(grid) {
  name = "L2Norm";
  reduction = SPACE;
  if (domain == nullptr)
    RaiseError("PostProcL2Norm needs the domain's expression parser, but no domain exists");
  parser = domain->GetMathParser();
}

PostProcL2Norm::~PostProcL2Norm() = default;

// Fills three parallel lists, so entry i of the names, real and imaginary expressions belongs to
// the same dof. The imaginary expression is required even when the input turns out to be real.
void PostProcL2Norm::ReadKeys(const std::shared_ptr<ParamNode>& method) {
  method->GetValue("resultName", resultName, ParamNode::MUST_EXIST);
  method->GetValue("integrationOrder", integrationOrder, ParamNode::MUST_EXIST);
  method->GetValue("mode", mode, ParamNode::MUST_EXIST);
  method->GetValue("computeSolutionSteps", computeSolutionSteps, ParamNode::MUST_EXIST);
  for (const auto& dof : method->GetList("dof")) {
    std::string dofName, re, im;
    dof->GetValue("name", dofName, ParamNode::MUST_EXIST);
    dof->GetValue("realFunc", re, ParamNode::MUST_EXIST);
    dof->GetValue("imagFunc", im, ParamNode::MUST_EXIST);
    refDofNames.Push_back(dofName);
    realFuncs.Push_back(re);
    imagFuncs.Push_back(im);
  }
  // Gives the ordered lists one slot per expression, because SetSolution assigns the scalar case
  // by index.
  coordExprs.Resize(realFuncs.GetSize());
  coordImagExprs.Resize(imagFuncs.GetSize());
}

// Works on a copy of the input's description, so renaming it and clearing its unit leave the input
// unchanged. The output must be in place before SetSolution is called, since that method writes
// the unit into it and reads its entry type.
void PostProcL2Norm::SetInputResult(std::shared_ptr<BaseResult> input) {
  inputResult = input;
  const ResultInfo::EntryType type = input->resultInfo->entryType;
  if (type != ResultInfo::SCALAR && type != ResultInfo::VECTOR)
    RaiseError("Only scalar and vectorial quantities are supported at the moment!");
  auto info = std::make_shared<ResultInfo>(*input->resultInfo);
  std::shared_ptr<EntityList> list;
  DetermineOutputList(list, info->definedOn, input->entityList, input->resultInfo->definedOn,
                      SPACE);
  info->resultName += mode == "relative" ? "RelL2Norm" : "L2Norm";
  info->unit.clear();
  info->dofNames = StdVector<std::string>{""};
  info->entryType = ResultInfo::SCALAR;
  // The norm is a single real number, but its container keeps the input's value type. Apply relies
  // on this when it casts the output.
  outputResult = NewResultOfEntryType(input->GetEntryType());
  outputResult->resultInfo = info;
  outputResult->entityList = list;
  std::shared_ptr<BaseFeFunction> function = InputFunction("compute the L2 norm of");
  const std::shared_ptr<ResultInfo> solutionInfo = function->GetResultInfo();
  if (function->GetGrid() == nullptr || !solutionInfo)
    RaiseError("Cannot compute the L2 norm of result '"
               << input->resultInfo->resultName
               << "': its finite-element function has no grid or no result description");
  SetSolution(*function->GetPDE(), function->GetGrid()->GetDim(),
              solutionInfo->dofNames.GetSize());
}

void PostProcL2Norm::SetSolution(BasePDE& pde, UInt gridDim, UInt numSolutionDofs) {
  const ResultInfo& in = *inputResult->resultInfo;
  ResultInfo& out = *outputResult->resultInfo;
  // A relative norm is a ratio and keeps the cleared unit. For an absolute norm, an input in V on
  // a 2D grid gives ((V)^2 m^2)^(1/2).
  if (mode != "relative") {
    if (gridDim != 2 && gridDim != 3)
      RaiseError("Unknown grid dimension!");
    out.unit = "((" + in.unit + ")^2 m^" + std::to_string(gridDim) + ")^(1/2)";
  }
  std::shared_ptr<CoefFunction> solution = pde.GetCoefFct(in.resultType);
  if (!solution)
    RaiseError("Cannot compute the L2 norm of result '" << in.resultName
               << "': the PDE holds no coefficient function of its type");
  std::string geometryType;
  if (auto param = pde.GetParamNode())
    param->GetValue("domain/geometryType", geometryType, ParamNode::MUST_EXIST);

  // A scalar problem has no direction to order by, so its one expression is taken as it stands and
  // the dof's name plays no part.
  if (numSolutionDofs < 2) {
    if (realFuncs.GetSize() != 1)
      RaiseError("Multiple DOFs defined for a scalar problem, check your xml-file!");
    coordExprs[0] = realFuncs[0];
    coordImagExprs[0] = imagFuncs[0];
  } else {
    const char* axi =
        "L2Norm is not implemented for axi-symmetric simulations, please implement me!";
    const std::string refusal = "Cannot compute the L2 norm of result '" + in.resultName + "'";
    // Both calls use the same dof names, so the real and imaginary parts of a component end up at
    // the same position.
    OrderByCoordinate(geometryType, axi, refDofNames, realFuncs, coordExprs, refusal);
    OrderByCoordinate(geometryType, axi, refDofNames, imagFuncs, coordImagExprs, refusal);
  }

  // For a real result the imaginary expressions are left out and an empty list is passed instead.
  const bool isComplex = outputResult->GetEntryType() != DOUBLE;
  referenceFct = CoefFunction::GenerateVector(parser, isComplex ? COMPLEX_PART : REAL_PART,
                                              coordExprs,
                                              isComplex ? coordImagExprs : StdVector<std::string>());
  // The subtraction is an expression of the two functions, evaluated at each integration point.
  // Nothing is interpolated onto the mesh first.
  CoefXprBinOp difference(parser, solution, referenceFct, OP_SUB);
  differenceFct =
      CoefFunction::Generate(parser, isComplex ? COMPLEX_PART : REAL_PART, difference);
  pde_ = &pde;
}

// Accepts "all" for every step and "last" for the PDE's final step. With any other text no step is
// computed and Apply reports NaN.
bool PostProcL2Norm::ComputesThisStep() const {
  if (computeSolutionSteps == "all")
    return true;
  return computeSolutionSteps == "last" && pde_->GetActStep() == pde_->GetLastStep();
}

// Sums weight times Jacobian determinant times squared norm over all points of the region. A
// constant difference of 2 on an area of 3 gives diffSum = 4 * 3 = 12. refSum stays 0 unless the
// mode is relative.
void PostProcL2Norm::IntegrateRegion(const std::string& region, double& diffSum,
                                     double& refSum) const {
  std::shared_ptr<EntityList> elems = grid->GetEntityList(EntityList::ELEM_LIST, region);
  const bool relative = mode == "relative";
  const bool isComplex = outputResult->GetEntryType() != DOUBLE;
  IntScheme& scheme = *grid->GetIntScheme();
  const int count = static_cast<int>(elems->GetSize());
  const int threads = static_cast<int>(numThreads);
  // Partial sums per thread, added in thread order after the loop: the same
  // value for the same thread count, without a lock per point.
  std::vector<double> diffParts(threads, 0.0), refParts(threads, 0.0);
  // An exception must not leave an OpenMP parallel region, so each thread stores its own here and
  // it is rethrown after the threads have joined.
  std::vector<std::exception_ptr> failures(threads);
#pragma omp parallel num_threads(threads)
  {
#ifdef _OPENMP
    const int t = omp_get_thread_num();
#else
    const int t = 0;
#endif
    Vector<double> realValue;
    Vector<Complex> complexValue;
    // The cached rule of the last shape seen: elements of one shape need one
    // locked look-up per thread, not a copy of the rule per element.
    const StdVector<LocPoint>* points = nullptr;
    const StdVector<double>* weights = nullptr;
    // A start value meant to match no shape, so the first element fetches its rule before the null
    // pointers above are read.
    ShapeType lastShape = static_cast<ShapeType>(-1);
    LocPointMapped lp;
    std::shared_ptr<ElemShapeMap> shapeMap;
    IntegOrder order;
    order.SetIsoOrder(static_cast<UInt>(integrationOrder));
#pragma omp for schedule(static)
    for (int i = 0; i < count; ++i) {
      // An OpenMP loop can't be left with break, so a thread that has failed skips through the
      // rest of its share.
      if (failures[t])
        continue;
      try {
        EntityIterator it = elems->GetIterator();
        it += static_cast<UInt>(i);
        const Elem* elem = it.GetElem();
        // One shape map per thread, bound to each element in turn.
        if (shapeMap)
          shapeMap->SetElem(elem, true);
        else
          shapeMap = grid->GetElemShapeMap(elem, true);
        const ShapeType shape = Elem::GetShapeType(elem->type);
        if (shape != lastShape) {
          auto rule = scheme.FindIntPoints(shape, IntScheme::GAUSS, order);
          points = &rule.first;
          weights = &rule.second;
          lastShape = shape;
        }
        // A linear simplex maps affinely: its Jacobian is the same at every
        // point, so only the first point is mapped and the others just move.
        const bool affine = IsLinearSimplex(elem->type) && !shapeMap->IsAxi();
        for (UInt q = 0; q < points->GetSize(); ++q) {
          if (q == 0 || !affine) {
            lp.Set((*points)[q], shapeMap, (*weights)[q]);
          } else {
            // Only the position and weight change here; the Jacobian determinant set at the first
            // point stays in lp and is used for the scale below.
            lp.lp = (*points)[q];
            lp.weight = (*weights)[q];
          }
          const double scale = lp.jacDet * (*weights)[q];
          diffParts[t] += scale * (isComplex ? SquaredNorm(*differenceFct, lp, complexValue)
                                             : SquaredNorm(*differenceFct, lp, realValue));
          if (relative)
            refParts[t] += scale * (isComplex ? SquaredNorm(*referenceFct, lp, complexValue)
                                              : SquaredNorm(*referenceFct, lp, realValue));
        }
      } catch (...) {
        failures[t] = std::current_exception();
      }
    }
  }
  // If several threads failed, the one with the lowest number is reported. The output sums are not
  // written in that case.
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);
  diffSum = 0.0;
  refSum = 0.0;
  for (int t = 0; t < threads; ++t) {
    diffSum += diffParts[t];
    refSum += refParts[t];
  }
}

void PostProcL2Norm::Apply() {
  if (!differenceFct)
    RaiseError("PostProcL2Norm of result '" << inputResult->resultInfo->resultName
               << "' was applied without a solution to norm");
  const bool isComplex = outputResult->GetEntryType() != DOUBLE;
  const bool compute = ComputesThisStep();
  const EntityList& regions = *outputResult->entityList;
  // Starting from NaN marks skipped steps as not computed, where a zero would read as perfect
  // agreement.
  std::vector<double> norms(regions.GetSize(), std::numeric_limits<double>::quiet_NaN());
  if (compute) {
    for (EntityIterator it = regions.GetIterator(); !it.IsEnd(); ++it) {
      double diffSum = 0.0, refSum = 0.0;
      IntegrateRegion(grid->GetRegionName(it.GetRegion()), diffSum, refSum);
      // With diffSum = 12 the absolute norm is about 3.46; with refSum = 48 the relative one is
      // sqrt(12 / 48) = 0.5.
      norms[it.GetPos()] = mode == "relative" ? std::sqrt(diffSum / refSum) : std::sqrt(diffSum);
    }
  }
  // One value per region of the list (the list holds one region).
  if (isComplex) {
    // The cast matches the container chosen in SetInputResult. A complex output carries the norm
    // in its real part with a zero imaginary part.
    Vector<Complex>& out = static_cast<Result<Complex>&>(*outputResult).data;
    out.Resize(static_cast<UInt>(norms.size()));
    for (UInt p = 0; p < norms.size(); ++p)
      out[p] = Complex(norms[p], 0.0);
  } else {
    Vector<double>& out = static_cast<Result<double>&>(*outputResult).data;
    out.Resize(static_cast<UInt>(norms.size()));
    for (UInt p = 0; p < norms.size(); ++p)
      out[p] = norms[p];
  }
}

} // namespace Tessaron
