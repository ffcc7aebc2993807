// Construction of the assembly driver, registration of the form contexts
// with the mapping of FE matrix types to the algebraic system's matrices,
// re-mapping of function ids and equations, and the graph set-up.

#include "Forms/Assembly/Assemble.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "Forms/Assembly/BiLinFormContext.hh"
#include "Forms/Assembly/LinearFormContext.hh"
#include "Forms/BiLinearForm.hh"
#include "Forms/LinearForm.hh"
#include "General/EnumTables.hh"
#include "Utils/Timer.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

namespace {

// The strings are the spellings the constructor parses from the method setting, so changing one
// changes the accepted input.
constexpr std::pair<Assemble::AssemblyMethod, const char*> METHOD_ROWS[] = {
    {Assemble::UPDATE_MATRICES, "updateMatrices"},
    {Assemble::UPDATE_SYSTEM, "updateSystem"},
    {Assemble::NO_REASSEMBLY, "noReassembly"},
    {Assemble::FULL_SYSTEM, "fullSystem"},
};

bool IsOneOf(FEMatrixType c, std::initializer_list<FEMatrixType> types) {
  for (FEMatrixType t : types)
    if (c == t)
      return true;
  return false;
}

} // namespace

const Enum<Assemble::AssemblyMethod> Assemble::AssemblyMethodEnum =
    MakeEnum("Assemble::AssemblyMethod", METHOD_ROWS);

Assemble::Assemble(AlgebraicSys* algSys, AnalysisType analysisType, MathParser* parser,
                   std::shared_ptr<ParamNode> infoNode)
    : algSys_(algSys), analysisType_(analysisType), parser_(parser), parserLife_(parser),
      infoNode_(std::move(infoNode)) {
  if (algSys_ == nullptr || parser_ == nullptr || !infoNode_)
    RaiseError("Assemble: an algebraic system, an expression parser and an information node are needed");
  assembleTimer_ = std::make_shared<Timer>();
  // Analyses other than HARMONIC keep FULL_SYSTEM for good, because an explicit method setting
  // raises for them below.
  method_ = analysisType_ == BasePDEEnums::HARMONIC ? UPDATE_SYSTEM : FULL_SYSTEM;
  const std::shared_ptr<ParamNode> param = algSys_->GetParamNode();
  if (param && param->Has("matrixAssembly")) {
    const std::shared_ptr<ParamNode> settings = param->Get("matrixAssembly", ParamNode::MUST_EXIST);
    std::string scheduling = "dynamic";
    settings->GetValue("scheduling", scheduling, ParamNode::PASS);
    // Only the exact word "deterministic" switches this on; any other scheduling value leaves it
    // off.
    deterministic_ = scheduling == "deterministic";
    if (settings->Has("method")) {
      std::string name;
      settings->GetValue("method", name, ParamNode::MUST_EXIST);
      method_ = AssemblyMethodEnum.Parse(name);
      if (analysisType_ != BasePDEEnums::HARMONIC)
        RaiseError("<matrixAssembly method='" << name << "' is set, but not implemented for analysis type '"
                   << AnalysisTypeEnum.ToString(analysisType_)
                   << "'; remove the method-attribute from the input XML (or implement it)!");
    }
  }
  infoNode_->Get("analysis/summary/assemble/timer", ParamNode::INSERT)->SetValue(assembleTimer_);
  matricesTimer_ = infoNode_->Get("analysis/summary/assemble/matrices/timer", ParamNode::INSERT)->AsTimer();
  rhsTimer_ = infoNode_->Get("analysis/summary/assemble/rhs/timer", ParamNode::INSERT)->AsTimer();
  // The handle stays reserved for the life of this object and is given back in the destructor. Its
  // expression is the angular frequency: f = 50 evaluates to about 314.16.
  omegaHandle_ = parser_->GetNewHandle(true);
  parser_->SetExpr(omegaHandle_, "2*pi*f");
}

// The two context sets own the forms. The groups, the queue of uncoupled forms and the linear form
// list point to the same objects and must not delete them.
Assemble::~Assemble() {
  for (BiLinFormContext* ctx : biLinContexts_)
    delete ctx;
  for (LinearFormContext* ctx : linContexts_)
    delete ctx;
  // The parser may have gone with its domain; nothing is left to free then.
  if (parserLife_.ParserAlive())
    parser_->ReleaseHandle(omegaHandle_);
}

StdVector<const Assemble::Group*> Assemble::GetGroups() const {
  StdVector<const Group*> out;
  for (const auto& entry : groups_)
    out.Push_back(&entry.second);
  return out;
}

// Concerns the analysis alone. RegisterCouplings also asks the integrator, so a form can still be
// registered as complex in a transient analysis, for which this returns false.
bool Assemble::IsComplexAnalysis() const {
  switch (analysisType_) {
  case BasePDEEnums::HARMONIC:
  case BasePDEEnums::MULTIHARMONIC:
  case BasePDEEnums::INVERSE_SOURCE:
  case BasePDEEnums::EIGEN_VALUE:
  case BasePDEEnums::HARMONIC25D:
    return true;
  default:
    return false;
  }
}

// Gives the number of pairs to visit. Sizes 5 and 5 give 5, and 1 and 5 also give 5, with the
// single entity paired with each of the others; 3 and 5 raise.
UInt Assemble::GroupSize(const EntityList& first, const EntityList& second, const std::string& formName) {
  const UInt n1 = first.GetSize(), n2 = second.GetSize();
  if (n1 != n2 && n1 != 1 && n2 != 1)
    RaiseError("The entity lists '" << first.GetName() << "' (" << n1 << " entities) and '" << second.GetName()
               << "' (" << n2 << " entities) of BiLinearForm '" << formName
               << "' differ in size; they must be of equal size or one of them must hold exactly one entity");
  return n1 > n2 ? n1 : n2;
}

// Takes ownership at once: the unique_ptr deletes the context on every raise and on the early
// return, so the caller must not touch the pointer after a failed or dropped registration.
void Assemble::AddBiLinearForm(BiLinFormContext* context) {
  std::unique_ptr<BiLinFormContext> ctx(context);
  if (!ctx)
    RaiseError("Assemble::AddBiLinearForm: no context given");
  const std::string& name = ctx->GetIntegrator()->GetName();
  if (!ctx->GetFirstEntities() || !ctx->GetSecondEntities())
    RaiseError("Assemble::AddBiLinearForm: BiLinearForm '" << name << "' has no entity lists");
  // Called for its check only. A size mismatch thus shows when the form is added, not first when
  // the graph is built.
  GroupSize(*ctx->GetFirstEntities(), *ctx->GetSecondEntities(), name);
  ctx->GetRowFunction();
  ctx->GetColFunction();
  SetAlgebraicMatrixTypes(*ctx);
  bool anyMatrix = false;
  for (UInt i = 1; i <= ctx->GetNumEntries(); ++i)
    anyMatrix = anyMatrix || ctx->GetAlgebraicMatrixType(i) != NO_FE_MATRIX;
  // A form that feeds no matrix is dropped here and its context deleted. A MASS form in a STATIC
  // analysis is such a case, since its entries all map to NO_FE_MATRIX.
  if (!anyMatrix)
    return;

  // Groups are matched by list names, not by the pointers in the key, so separate list objects
  // with equal names share a group. GraphOfGroup then walks the lists of the form that opened the
  // group, so equal names must stand for the same entities in the same order.
  const std::string firstName = ctx->GetFirstEntities()->GetName();
  const std::string secondName = ctx->GetSecondEntities()->GetName();
  Group* group = nullptr;
  for (auto& entry : groups_)
    if (entry.second.first->GetName() == firstName && entry.second.second->GetName() == secondName) {
      group = &entry.second;
      break;
    }
  if (group == nullptr) {
    Group& added = groups_[{ctx->GetFirstEntities().get(), ctx->GetSecondEntities().get()}];
    added.first = ctx->GetFirstEntities();
    added.second = ctx->GetSecondEntities();
    group = &added;
  }
  // From here on biLinContexts_ owns the context. It also waits in uncoupled_ until
  // RegisterCouplings has announced it to the algebraic system.
  BiLinFormContext* owned = ctx.release();
  biLinContexts_.insert(owned);
  group->contexts.Push_back(owned);
  uncoupled_.Push_back(owned);
}

// Ownership works as for bilinear forms: a raise deletes the context. The set owns it afterwards,
// while the list keeps the order in which forms were added.
void Assemble::AddLinearForm(LinearFormContext* context) {
  std::unique_ptr<LinearFormContext> ctx(context);
  if (!ctx)
    RaiseError("Assemble::AddLinearForm: no context given");
  if (!ctx->GetEntities())
    RaiseError("Assemble::AddLinearForm: LinearForm '" << ctx->GetIntegrator()->GetName()
               << "' has no entity list");
  ctx->GetFunction();
  LinearFormContext* owned = ctx.release();
  linContexts_.insert(owned);
  linContextList_.Push_back(owned);
}

// Translates the FE matrix type of each entry, counted from 1, into the matrix that receives it.
// NO_FE_MATRIX means the entry is not assembled in this analysis.
void Assemble::SetAlgebraicMatrixTypes(BiLinFormContext& ctx) {
  for (UInt i = 1; i <= ctx.GetNumEntries(); ++i) {
    const FEMatrixType c = ctx.GetFeMatrixType(i);
    FEMatrixType t = NO_FE_MATRIX;
    // An entry aimed straight at the system matrix stays there, whatever the analysis or assembly
    // method.
    if (c == SYSTEM) {
      t = SYSTEM;
    } else {
      switch (analysisType_) {
      case BasePDEEnums::STATIC:
        t = IsOneOf(c, {STIFFNESS, STIFFNESS_UPDATE}) ? SYSTEM : NO_FE_MATRIX;
        break;
      case BasePDEEnums::TRANSIENT:
        // The matrices stay separate, including the update variants, so each type maps to itself.
        t = IsOneOf(c, {STIFFNESS, DAMPING, MASS, STIFFNESS_UPDATE, DAMPING_UPDATE, MASS_UPDATE}) ? c : NO_FE_MATRIX;
        break;
      case BasePDEEnums::HARMONIC:
        t = HarmonicMatrixType(ctx, i, c);
        break;
      case BasePDEEnums::MULTIHARMONIC:
      case BasePDEEnums::INVERSE_SOURCE:
        t = IsOneOf(c, {STIFFNESS, DAMPING, MASS}) ? SYSTEM : NO_FE_MATRIX;
        break;
      case BasePDEEnums::EIGEN_FREQUENCY:
      case BasePDEEnums::EIGEN_VALUE:
        // Update variants are folded into their base matrix, so STIFFNESS_UPDATE and STIFFNESS end
        // up together.
        if (IsOneOf(c, {STIFFNESS, STIFFNESS_UPDATE}))
          t = STIFFNESS;
        else if (IsOneOf(c, {DAMPING, DAMPING_UPDATE}))
          t = DAMPING;
        else if (IsOneOf(c, {MASS, MASS_UPDATE}))
          t = MASS;
        break;
      case BasePDEEnums::BUCKLING:
        t = IsOneOf(c, {STIFFNESS, GEOMETRIC_STIFFNESS}) ? c : NO_FE_MATRIX;
        break;
      case BasePDEEnums::HARMONIC25D:
        t = IsOneOf(c, {STIFFNESS, DAMPING, DAMPING_AUX, MASS}) ? c : NO_FE_MATRIX;
        break;
      default:
        RaiseError("Analysis type '" << AnalysisTypeEnum.ToString(analysisType_) << "' not handled!");
      }
    }
    ctx.SetAlgebraicMatrixType(t, i);
  }
}

// The assembly method and the frequency dependence together select the matrix. A dependent MASS
// form goes to MASS_UPDATE under UPDATE_MATRICES, to SYSTEM_UPDATE under UPDATE_SYSTEM, to MASS
// with a warning under NO_REASSEMBLY, and to SYSTEM under FULL_SYSTEM.
FEMatrixType Assemble::HarmonicMatrixType(BiLinFormContext& ctx, UInt entry, FEMatrixType c) {
  const CoefFunction::CoefDependType dep = ctx.GetIntegrator()->GetCoefDependency();
  // Either source is enough: a constant coefficient with a frequency-dependent factor still counts
  // as dependent.
  const bool dependent = dep == CoefFunction::TIMEFREQ || dep == CoefFunction::GENERAL ||
                         ctx.IsFactorTimeFreqDependent(entry);
  const FEMatrixType plain = IsOneOf(c, {STIFFNESS, DAMPING, DAMPING_AUX, MASS}) ? c : NO_FE_MATRIX;
  switch (method_) {
  case UPDATE_MATRICES:
    if (!dependent)
      return plain;
    return c == STIFFNESS ? STIFFNESS_UPDATE : c == DAMPING ? DAMPING_UPDATE : c == MASS ? MASS_UPDATE : NO_FE_MATRIX;
  case UPDATE_SYSTEM:
    return dependent ? SYSTEM_UPDATE : plain;
  case NO_REASSEMBLY:
    if (dependent)
      RaiseWarning("Matrix assembly mode is 'noReassembly' but frequency-dependent bilinear form '"
                   << ctx.GetIntegrator()->GetName() << "' detected. Results may be incorrect.");
    return plain;
  default:
    return IsOneOf(c, {STIFFNESS, DAMPING, DAMPING_AUX, MASS, STIFFNESS_UPDATE, DAMPING_UPDATE, MASS_UPDATE})
               ? SYSTEM
               : NO_FE_MATRIX;
  }
}

// On a diagonal block, with the same function and the same lists on both sides, the form's own
// flag decides. Elsewhere symmetry requires the context to supply the transposed counterpart too.
bool Assemble::IsSymmetricCoupling(const BiLinFormContext& ctx) const {
  if (ctx.GetRowFunction() == ctx.GetColFunction() && ctx.GetFirstEntities() == ctx.GetSecondEntities())
    return ctx.GetIntegrator()->GetFormFlag();
  return ctx.GetCounterPart();
}

void Assemble::SetFctIdRemapping(const std::map<int, int>& eqnMap, const std::map<int, int>& fctMap) {
  eqnMap_ = eqnMap;
  fctMap_ = fctMap;
  // Kept equations were re-mapped through the old maps.
  keptRhs_.clear();
  // Emptied before the early returns below, since RemapEqns prefers a non-empty table and would
  // otherwise go on using the old numbers.
  eqnTable_.clear();
  eqnFirst_ = 0;
  if (eqnMap_.empty())
    return;
  const long first = eqnMap_.begin()->first, last = eqnMap_.rbegin()->first;
  const long span = last - first + 1;
  // Only reasonably dense keys get a table. 1000 keys from 1 to 1000 span 1000, below the limit of
  // 5024; two keys 1 and 1000000 exceed their limit of 1032 and stay with the map lookup.
  if (span > 4 * long(eqnMap_.size()) + 1024)
    return;
  // Keys missing from the map read as 0, as in the map lookup.
  eqnTable_.assign(std::size_t(span), 0);
  eqnFirst_ = int(first);
  for (const auto& [key, value] : eqnMap_)
    eqnTable_[std::size_t(key - first)] = value;
}

// An empty map leaves ids as they are. Once a map is set, a missing id is an error, unlike a
// missing equation, which becomes 0.
void Assemble::RemapFctId(int& id) const {
  if (fctMap_.empty())
    return;
  const auto found = fctMap_.find(id);
  if (found == fctMap_.end())
    RaiseError("Can not re-map FeFct with id '" << id << "'");
  id = found->second;
}

// Rewrites the numbers in place, so it must run just once on each fresh set of equations. With
// neither table nor map, the equations stay unchanged.
void Assemble::RemapEqns(StdVector<int>& eqns, int& fctId) const {
  if (!eqnTable_.empty())
    for (int& e : eqns) {
      // With eqnFirst_ = 10 and five table entries, equation 12 reads slot 2, while 9 and 15 fall
      // outside and become 0.
      const long at = long(e) - eqnFirst_;
      e = at >= 0 && at < long(eqnTable_.size()) ? eqnTable_[std::size_t(at)] : 0;
    }
  else if (!eqnMap_.empty())
    for (int& e : eqns) {
      const auto found = eqnMap_.find(e);
      e = found == eqnMap_.end() ? 0 : found->second;
    }
  RemapFctId(fctId);
}

// Stops a negative id before the conversion to unsigned would wrap it to a huge index.
UInt Assemble::FctIndex(int id) {
  if (id < 0)
    RaiseError("The function id " << id << " is not set");
  return UInt(id);
}

// Empties the queue, so repeated calls announce only forms added since. The ids are re-mapped at
// this moment and not revisited, so SetFctIdRemapping has to come first.
void Assemble::RegisterCouplings() {
  while (uncoupled_.GetSize() > 0) {
    const BiLinFormContext& ctx = *uncoupled_[0];
    int rowId = ctx.GetRowFunction()->GetFctId();
    int colId = ctx.GetColFunction()->GetFctId();
    RemapFctId(rowId);
    RemapFctId(colId);
    const bool symmetric = IsSymmetricCoupling(ctx);
    const bool complex = ctx.GetIntegrator()->IsComplex() || IsComplexAnalysis();
    for (UInt i = 1; i <= ctx.GetNumEntries(); ++i)
      if (ctx.GetAlgebraicMatrixType(i) != NO_FE_MATRIX)
        algSys_->RegisterFctCoupling(ctx.GetAlgebraicMatrixType(i), symmetric, complex, rowId, colId);
    // Removed only after its entries are registered; if a step above raises, the form stays
    // queued.
    uncoupled_.Erase(0);
  }
}

// Expects ids from before re-mapping and converts them here, because GraphOfGroup compares them
// with re-mapped context ids. Couplings are registered before any element enters the graph.
void Assemble::SetupMatrixGraph(int rowFctId, int colFctId) {
  RegisterCouplings();
  RemapFctId(rowFctId);
  RemapFctId(colFctId);
  for (const auto& entry : groups_)
    GraphOfGroup(entry.second, rowFctId, colFctId);
}

void Assemble::GraphOfGroup(const Group& group, int rowFctId, int colFctId) {
  StdVector<int> rowEqns, colEqns;
  for (BiLinFormContext* ctx : group.contexts) {
    const BiLinearForm& form = *ctx->GetIntegrator();
    try {
      const UInt n = GroupSize(*group.first, *group.second, form.GetName());
      const FEMatrixType t = ctx->GetAlgebraicMatrixType(1);
      // A diagonal block never asks for a counterpart, since its transpose is the same block.
      const bool counterPart = rowFctId == colFctId ? false : ctx->GetCounterPart();
      int ctxRow = ctx->GetRowFunction()->GetFctId();
      int ctxCol = ctx->GetColFunction()->GetFctId();
      RemapFctId(ctxRow);
      RemapFctId(ctxCol);
      const bool direct = ctxRow == rowFctId && ctxCol == colFctId;
      // A context with row 1, column 2 and a counterpart also serves the call for row 2, column 1.
      // Its equations are then passed with rows and columns swapped.
      const bool transposed = !direct && ctxRow == colFctId && ctxCol == rowFctId && ctx->GetCounterPart();
      if (!direct && !transposed)
        continue;
      EntityIterator it1 = group.first->GetIterator(), it2 = group.second->GetIterator();
      // The iterator of a one-entity list stays put, so sizes 1 and 4 pair that entity with each
      // of the four.
      const bool stay1 = group.first->GetSize() == 1, stay2 = group.second->GetSize() == 1;
      for (UInt step = 0; step < n; ++step) {
        int rowId = 0, colId = 0;
        // Has to refill both arrays on each step, because the re-mapping below overwrites their
        // contents.
        ctx->GetEqns(it1, it2, rowEqns, colEqns, rowId, colId);
        RemapEqns(rowEqns, rowId);
        RemapEqns(colEqns, colId);
        if (transposed)
          algSys_->AddElementToGraph(FctIndex(colId), colEqns, FctIndex(rowId), rowEqns, t, counterPart);
        else
          algSys_->AddElementToGraph(FctIndex(rowId), rowEqns, FctIndex(colId), colEqns, t, counterPart);
        if (!stay1)
          ++it1;
        if (!stay2)
          ++it2;
      }
    } catch (const Exception& e) {
      // Adds the form and list names to the error and ends the walk, so later forms of the group
      // are not added.
      RaiseErrorWithCause(e, "Could not setup matrix graph for BiLinearForm '" << form.GetName() << "' on '"
                                                                                << group.first->GetName() << "'");
    }
  }
}

} // namespace Tessaron
