// The result handler's choice of default writers, its reading of
// post-processing sections, and the interpolation of mesh results onto the
// grids of other writers.
#include <complex>
#include <limits>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "DataInOut/PostProc/PostProc.hh"
#include "DataInOut/ResultHandler/EntityPoints.hh"
#include "DataInOut/ResultHandler/ResultFunctor.hh"
#include "DataInOut/ResultHandler/ResultHandler.hh"
#include "DataInOut/SimInOut/TextOutput/TextSimOutput.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

Domain& TheDomain(const char* purpose) {
  if (domain == nullptr)
    RaiseError("The result handler needs the domain to " << purpose << ", but no domain exists");
  return *domain;
}

//! The domain's first grid in id order.
Grid* FirstGrid(const char* purpose) {
  Domain& d = TheDomain(purpose);
  if (d.GetGrids().empty())
    RaiseError("The result handler needs a grid of the domain to " << purpose
               << ", but the domain holds none");
  return d.GetGrids().begin()->second;
}

//! Capability a writer needs for the result: 2 mesh results, 3 history.
int KindOfResult(const BaseResult& result) {
  // A result on nodes or elements is a mesh result only if its entity list is defined as a region.
  // On any other list it counts as history, and so may fall back on the writer 'histDefault'.
  const ResultInfo::EntityUnknownType on = result.resultInfo->definedOn;
  const bool meshEntity = on == ResultInfo::NODE || on == ResultInfo::ELEMENT ||
                          on == ResultInfo::SURF_ELEM;
  if (meshEntity && result.entityList->GetDefineType() == EntityList::REGION)
    return SimInput::RESULTS;
  return SimInput::HISTORY;
}

//! Marks a value that has none: NaN in every part.
template <class T>
T NoValue() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A complex value is marked in both parts, so a test of either one finds it.
  if constexpr (std::is_same_v<T, double>)
    return nan;
  else
    return T(nan, nan);
}

// Entity i owns the entries from i * numDofs to (i + 1) * numDofs - 1: with 3 degrees of freedom,
// component 1 of entity 2 is values[7]. locPoints and elems must run in parallel, in the order of
// the target's entities.
template <class T>
void FillFromField(CoefFunction& coef, Grid& source, const StdVector<LocPoint>& locPoints,
                   const StdVector<const Elem*>& elems, UInt numDofs, Vector<T>& values) {
  const UInt n = elems.GetSize();
  values.Resize(numDofs * n);
  // Entries that no branch below writes keep this zero, such as components beyond the length of
  // the field's vector.
  values.Init(T(0.0));
  // A point outside the source grid has no value: NaN tells it from a zero.
  for (UInt i = 0; i < n; ++i) {
    if (elems[i] == nullptr) {
      for (UInt d = 0; d < numDofs; ++d)
        values[i * numDofs + d] = NoValue<T>();
      continue;
    }
    LocPointMapped lpm;
    // The local point belongs to an element of the source grid, so the shape map must come from
    // that grid and not from the target.
    lpm.Set(locPoints[i], source.GetElemShapeMap(elems[i], true), 0.0);
    if (coef.GetDimType() == CoefFunction::SCALAR) {
      T value;
      coef.GetScalar(value, lpm);
      values[i * numDofs] = value;
    } else if (coef.GetDimType() == CoefFunction::VECTOR) {
      Vector<T> vec;
      coef.GetVector(vec, lpm);
      // Bounded by both sizes, so a longer vector cannot run into the next entity's entries and a
      // shorter one is not read past its end.
      for (UInt d = 0; d < numDofs && d < vec.GetSize(); ++d)
        values[i * numDofs + d] = vec[d];
    }
  }
}

} // namespace

// Replaces the single empty id by every writer with the needed capability, in id order. If there
// is none, a mesh result is refused, while a history result gets a text writer made on the spot.
void ResultHandler::GetDefaultOutputIds(const std::shared_ptr<BaseResult>& result,
                                        StdVector<std::string>& ids) {
  ids.Clear();
  const int kind = KindOfResult(*result);
  for (const auto& [id, writer] : writers)
    if (writer->HasCapability(kind))
      ids.Push_back(id);
  if (ids.GetSize() > 0)
    return;
  if (kind == SimInput::RESULTS)
    RaiseError("No output class was specified, which is capable of writing mesh results. "
               "Please specify one within the output section!");
  if (programOptions == nullptr)
    RaiseError("Result '" << result->resultInfo->resultName << "' needs the history writer "
               "'histDefault', which takes the simulation name of the program options, but "
               "none are given");
  auto text = std::make_shared<SimOutputText>(programOptions->GetSimName(), nullptr, nullptr,
                                              programOptions->IsRestart());
  // The grid lookup and Init come before the two map entries, so an error in either leaves no
  // half-prepared writer registered.
  text->Init(FirstGrid("create the history writer 'histDefault'"), false);
  // Entered like any other writer because AttachWriters and WriteResult look writers up by id. The
  // grid id "default" lets results through without interpolation.
  writers["histDefault"] = text;
  writerGrids["histDefault"] = "default";
  ids.Push_back("histDefault");
  if (analysisType != BasePDEEnums::UNDEFINED)
    text->BeginMultiSequenceStep(actSequenceStep, analysisType, numSteps);
}

// Builds the tree of derived contexts: each post-processing object takes the context's result as
// input, and its output is the input of the section it names in turn. An empty id ends a branch,
// so a section must not lead back to itself.
void ResultHandler::ReadPostProcessing(ResultContext& context, const std::string& postProcId) {
  if (postProcId.empty())
    return;
  const UInt n = actSequenceStep <= 1 ? 1 : actSequenceStep;
  std::shared_ptr<ParamNode> section;
  // A null at any level leaves the section null, so these cases share the one error below.
  if (paramRoot)
    if (auto step = paramRoot->GetByVal("sequenceStep", "index", n))
      if (auto list = step->Get("postProcList"))
        section = list->GetByVal("postProc", "id", postProcId);
  if (!section)
    RaiseError("A Postprocessing section for '" << postProcId << "' does not exist");

  StdVector<std::shared_ptr<PostProc>> procs;
  GeneratePostProcs(section, FirstGrid("read post-processing"), procs);
  for (const std::shared_ptr<PostProc>& p : procs) {
    p->SetInputResult(context.result);
    auto d = std::make_shared<ResultContext>();
    d->result = p->GetOutputResult();
    d->functor = context.functor;
    d->sequenceStep = context.sequenceStep;
    // The save range is copied for the registration with the writers. BeginStep does not look at
    // derived contexts; they follow the steps in which their parent is updated.
    d->saveBegin = context.saveBegin;
    d->saveEnd = context.saveEnd;
    d->saveInc = context.saveInc;
    d->isHistory = p->IsHistoryResult() || context.isHistory;
    d->writeResult = p->GetWriteResult();
    // The flag is passed down: if object A reduces over steps and B works on A's output, B's
    // result is accumulated too, whatever its own reduction type.
    d->accumulated = p->GetReductionType() == PostProc::STEPS || context.accumulated;
    if (d->accumulated)
      hasAccumulated = true;
    StdVector<std::string> ids;
    p->GetOutputIds(ids);
    // The default is looked up for the derived result and not for its parent, so the two can end
    // up with different writers.
    if (ids.GetSize() == 1 && ids[0].empty())
      GetDefaultOutputIds(d->result, ids);
    AttachWriters(*d, ids, d->writeResult);
    // Both lists grow together, so index i keeps matching an object to its result, as
    // ApplyPostProcessing needs.
    context.derived.Push_back(d);
    context.postProcs.Push_back(p);
    ReadPostProcessing(*d, p->GetPostProcId());
  }
}

// Finds the source element for the point of each target entity and evaluates the field there. The
// values stored in the result are not used, which is why a functor with a coefficient function is
// required.
void ResultHandler::InterpolateResult(const ResultContext& context, Grid* targetGrid,
                                      std::shared_ptr<BaseResult>& out) {
  Grid* source = TheDomain("interpolate results").GetGrid("default");
  const BaseResult& result = *context.result;
  const EntityList& list = *result.entityList;
  // Both lists are taken by the name of the result's entity list, so that name must be known to
  // both grids. The search is given only the source elements under it.
  std::shared_ptr<EntityList> target = targetGrid->GetEntityList(list.GetType(), list.GetName());
  std::shared_ptr<EntityList> search = source->GetEntityList(EntityList::ELEM_LIST, list.GetName());

  StdVector<Vector<double>> points;
  GetEntityPoints(*target, points);
  const UInt n = target->GetSize();
  StdVector<LocPoint> locPoints(n);
  // An entry still null after the search makes FillFromField write NaN for that entity.
  StdVector<const Elem*> elems(n, nullptr);
  StdVector<std::shared_ptr<EntityList>> lists{search};
  source->GetElemsAtGlobalCoords(points, locPoints, elems, lists, 0.001, 0.01, true, false);

  const bool isReal = result.GetEntryType() == DOUBLE;
  std::shared_ptr<CoefFunction> coef;
  if (isReal) {
    // Only the exact class passes: a functor of a class derived from it fails the typeid test,
    // leaves coef null and ends in the error below.
    if (auto* f = dynamic_cast<FieldCoefFunctor<double>*>(context.functor.get());
        f && typeid(*f) == typeid(FieldCoefFunctor<double>))
      coef = f->GetCoefFunction();
  } else if (auto* f = dynamic_cast<FieldCoefFunctor<Complex>*>(context.functor.get());
             f && typeid(*f) == typeid(FieldCoefFunctor<Complex>)) {
    coef = f->GetCoefFunction();
  }
  if (!coef)
    RaiseError("Can not interpolate values, not defined on a field");

  const UInt numDofs = result.resultInfo->dofNames.GetSize();
  out = NewResultOfEntryType(result.GetEntryType());
  // The casts rely on out having been made with the same entry type that isReal was taken from,
  // and on every type other than DOUBLE being complex.
  if (isReal)
    FillFromField(*coef, *source, locPoints, elems, numDofs,
                  static_cast<Result<double>&>(*out).data);
  else
    FillFromField(*coef, *source, locPoints, elems, numDofs,
                  static_cast<Result<Complex>&>(*out).data);
  // The new result lists the target's entities but shares the result info. It has no context in
  // the handler, so the registered result stays unchanged for the other writers.
  out->entityList = target;
  out->resultInfo = result.resultInfo;
}

} // namespace Tessaron
