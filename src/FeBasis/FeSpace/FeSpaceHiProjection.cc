// Values of a coefficient function on the unknowns of a hierarchical space:
// straight onto the vertex unknowns for functions without space dependence
// in H1-type spaces, else by a local L2 projection onto the lists' basis.
#include <algorithm>
#include <complex>
#include <iterator>
#include <numeric>
#include <sstream>
#include <type_traits>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Forms/Assembly/Assemble.hh"
#include "Forms/Assembly/BiLinFormContext.hh"
#include "Forms/Assembly/LinearFormContext.hh"
#include "Forms/BiLinearForm.hh"
#include "Forms/LinearForm.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceHi.hh"

namespace Tessaron {

// T is deduced from the value map; this overload therefore builds a complex system, the one below
// a real one.
void FeSpaceHi::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                  std::shared_ptr<BaseFeFunction> feFct, std::map<int, std::complex<double>>& vals,
                                  bool reuse, const std::set<UInt>& dofs, bool) {
  ProjectCoefFct(lists, std::move(coef), std::move(feFct), vals, reuse, dofs);
}

void FeSpaceHi::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                  std::shared_ptr<BaseFeFunction> feFct, std::map<int, double>& vals, bool reuse,
                                  const std::set<UInt>& dofs, bool) {
  ProjectCoefFct(lists, std::move(coef), std::move(feFct), vals, reuse, dofs);
}

template <class T>
void FeSpaceHi::MapConstant(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef,
                            std::map<int, T>& vals, const std::set<UInt>& dofs) {
  // An empty point is enough, since ProjectCoefFct sends only CONSTANT and TIMEFREQ functions
  // here.
  const LocPointMapped nowhere;
  Vector<T> value;
  if (coef.GetDimType() == CoefFunction::SCALAR) {
    value.Resize(1);
    coef.GetScalar(value[0], nowhere);
  } else {
    coef.GetVector(value, nowhere);
  }
  // Checked before anything is written, so a refused dof leaves vals untouched. A scalar function
  // has one component and thus serves dof 0 only.
  for (UInt d : dofs)
    if (d >= value.GetSize())
      RaiseError("FeSpaceHi: the value for dof " << d << " was asked for, but the coefficient function gives "
                 << value.GetSize() << " components");
  StdVector<int> eqns;
  for (UInt l = 0; l < lists.GetSize(); ++l)
    for (UInt d : dofs) {
      GetListEqns(eqns, lists[l], d, ALL);
      // Zero goes onto all unknowns first and the value then onto the vertex ones; in the other
      // order the zeros would wipe out the values.
      for (int e : eqns)
        vals[e] = T(0);
      GetListEqns(eqns, lists[l], d, VERTEX);
      for (int e : eqns)
        vals[e] = value[d];
    }
}

namespace {
//! A parameter node that must exist, named, with a text value when given.
std::shared_ptr<ParamNode> Node(const std::string& name, const std::string* value = nullptr) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST);
  node->SetName(name);
  if (value != nullptr)
    node->SetValue(*value);
  return node;
}

//! The projection's solver tree: root "IDBC-" + names with one pardiso
//! solver, statistics and logging off.
std::shared_ptr<ParamNode> SolverTree(const std::string& names) {
  const std::string no = "no", id = "default";
  // The names only label the root; the solver settings are the same for each context.
  std::shared_ptr<ParamNode> root = Node("IDBC-" + names);
  std::shared_ptr<ParamNode> solverList = Node("solverList");
  std::shared_ptr<ParamNode> pardiso = Node("pardiso");
  pardiso->AddChild(Node("stats", &no));
  pardiso->AddChild(Node("logging", &no));
  pardiso->AddChild(Node("id", &id));
  solverList->AddChild(pardiso);
  root->AddChild(solverList);
  return root;
}
} // namespace

// The pointers start as null, so a context whose construction stopped halfway can be destroyed as
// well.
FeSpaceHi::MapContext::~MapContext() {
  delete algSys_;
  delete assemble_;
  delete sol_;
}

// Sets up everything that doesn't change between projections: integrators per list, local
// numbering, matrix and solver. The right-hand side is left to ProjectCoefFct, which assembles it
// for each call. The unique_ptr frees a half-built context if a step throws.
template <class T>
FeSpaceHi::MapContext* FeSpaceHi::BuildContext(const std::string& names,
                                               const StdVector<std::shared_ptr<EntityList>>& lists,
                                               std::shared_ptr<CoefFunction> coef,
                                               std::shared_ptr<BaseFeFunction> feFct, const std::set<UInt>& dofs) {
  constexpr bool isComplex = std::is_same_v<T, std::complex<double>>;
  auto ctx = std::make_unique<MapContext>();
  ctx->params_ = SolverTree(names);
  ctx->info_ = std::make_shared<ParamNode>(ParamNode::INSERT);
  ctx->algSys_ = new AlgebraicSys(ctx->params_, ctx->info_, isComplex, false);
  MathParser* parser = feFct->GetMathParser();
  // The function's own parser comes first; the global domain is only a fallback and may itself be
  // null.
  if (parser == nullptr && domain != nullptr)
    parser = domain->GetMathParser();
  ctx->assemble_ = new Assemble(ctx->algSys_, isComplex ? BasePDEEnums::HARMONIC : BasePDEEnums::STATIC, parser,
                                std::make_shared<ParamNode>(ParamNode::INSERT));
  const UInt numDofs = GetNumDofs();
  // Each distinct unknown once: a copy (negative number) is its master's
  // unknown, 0 is none.
  std::map<int, int> g2l;
  StdVector<int> eqns;
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    const int type = lists[l]->GetType();
    if (type != EntityList::ELEM_LIST && type != EntityList::SURF_ELEM_LIST)
      continue;
    EntityIterator first = lists[l]->GetIterator();
    if (first.IsEnd())
      RaiseError("FeSpaceHi: the entity list '" << lists[l]->GetName()
                 << "' of a coefficient function to project holds no element");
    // The first element gives the dimension for the integrators of the whole list, so a list
    // should not mix dimensions.
    const UInt dim = Elem::shapes.at(first.GetElem()->type).dim;
    BiLinearForm* mass = feFct->CreateMassIntegrator(dim, numDofs, true);
    LinearForm* rhs = feFct->CreateRhsIntegrator(dim, numDofs, coef, true);
    if (mass == nullptr || rhs == nullptr) {
      // Neither integrator has been handed to a context yet, so whichever exists is freed here
      // before raising.
      delete mass;
      delete rhs;
      RaiseError("FeSpaceHi: no projection integrators for " << dim << "-dimensional elements with " << numDofs
                 << " dofs (list '" << lists[l]->GetName() << "')");
    }
    mass->SetName("Interpolator");
    auto* bctx = new BiLinFormContext(mass, SYSTEM);
    bctx->SetEntities(lists[l], lists[l]);
    bctx->SetFeFunctions(feFct, feFct);
    ctx->assemble_->AddBiLinearForm(bctx);
    rhs->SetName("RhsInterpolator");
    auto* lctx = new LinearFormContext(rhs);
    lctx->SetEntities(lists[l]);
    lctx->SetFeFunction(feFct);
    ctx->assemble_->AddLinearForm(lctx);
    auto take = [&](const StdVector<int>& found) {
      for (int e : found) {
        // Found equations 5, -3, 0, 5 give eqns_ = {5, 3}: 0 is left out and the second 5 is known
        // already. Both signs are entered in g2l, so 5 and -5 map to 1, and 3 and -3 to 2. Local
        // numbers start at 1, one above the position in eqns_.
        const int k = e < 0 ? -e : e;
        if (k == 0 || g2l.count(k) > 0)
          continue;
        ctx->eqns_.Push_back(k);
        g2l[k] = g2l[-k] = static_cast<int>(ctx->eqns_.GetSize());
      }
    };
    // An empty set of dofs stands for all of them; otherwise only the unknowns of the named dofs
    // enter the system.
    if (dofs.empty()) {
      GetListEqns(eqns, lists[l], ALL);
      take(eqns);
    }
    for (UInt d : dofs) {
      GetListEqns(eqns, lists[l], d, ALL);
      take(eqns);
    }
  }
  if (ctx->eqns_.GetSize() == 0)
    RaiseError("FeSpaceHi: the lists '" << names << "' give no element or surface-element unknowns to project onto");
  const UInt n = ctx->eqns_.GetSize();
  // Sorts positions rather than equations, because eqns_ must stay in local order to match the
  // solution vector. For eqns_ = {5, 3} the result is {1, 0}.
  ctx->byEqn_.Resize(n);
  std::iota(ctx->byEqn_.begin(), ctx->byEqn_.end(), 0u);
  std::sort(ctx->byEqn_.begin(), ctx->byEqn_.end(),
            [&](UInt a, UInt b) { return ctx->eqns_[a] < ctx->eqns_[b]; });
  ctx->algSys_->Init(1, false);
  const int id = static_cast<int>(ctx->algSys_->RegisterFct("interpolation"));
  ctx->algSys_->SetFctNumEqns(static_cast<UInt>(id), n, n);
  // From here the assembly translates the space's equations and function id into those of the
  // small system, so the map has to be complete by now.
  ctx->assemble_->SetFctIdRemapping(g2l, {{feFct->GetFctId(), id}});
  std::set<int> locals;
  // The locals 1 to n form a single block, which is why the solution below has one sub-vector of
  // length n.
  for (UInt k = 1; k <= n; ++k)
    locals.insert(static_cast<int>(k));
  ctx->algSys_->DefineSBMBlock({{id, locals}}, false);
  // The space, the lists and the local numbering stay while the context
  // lives: a reused context takes its element equations only once.
  ctx->assemble_->KeepRhsEquations();
  ctx->algSys_->FinishRegistration();
  // The order matters: the graph fixes the sparsity before the matrix is created, and the matrix
  // must be assembled before preconditioner and solver are set up from it. Doing this once per
  // context leaves only a new right-hand side and a solve for a reused one.
  ctx->assemble_->SetupMatrixGraph(feFct->GetFctId(), feFct->GetFctId());
  ctx->algSys_->FinaliseGraphs();
  ctx->algSys_->CreateLinSys();
  ctx->algSys_->InitMatrix(NO_FE_MATRIX);
  ctx->algSys_->CreateSolver();
  ctx->algSys_->CreatePrecond();
  ctx->algSys_->InitRHS(-1);
  ctx->algSys_->InitSol(-1);
  ctx->assemble_->AssembleMatrices(false);
  ctx->algSys_->SetupPrecond();
  ctx->algSys_->SetupSolver();
  ctx->sol_ = new SBM_Vector(1, MatrixEntryType(0));
  ctx->sol_->SetSubVector(new Vector<T>(n, T(0)), 0);
  // Ownership passes to the caller, which must delete the context or store it in mapContexts_.
  return ctx.release();
}

// Checks its input, takes the direct path where it can and otherwise solves a mass-matrix system
// whose solution holds the values of the unknowns. The context comes from the cache or is built
// here, and then both cases run through the same assembly and solve.
template <class T>
void FeSpaceHi::ProjectCoefFct(const StdVector<std::shared_ptr<EntityList>>& lists,
                               std::shared_ptr<CoefFunction> coef, std::shared_ptr<BaseFeFunction> feFct,
                               std::map<int, T>& vals, bool reuse, const std::set<UInt>& dofs) {
  if (lists.GetSize() == 0)
    RaiseError("FeSpaceHi: a coefficient function is to be mapped onto no entity list");
  std::string names;
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    if (!lists[l])
      RaiseError("FeSpaceHi: entity list " << l << " of a coefficient function to map is missing");
    names += (l > 0 ? ", " : "") + lists[l]->GetName();
  }
  if (!coef)
    RaiseError("FeSpaceHi: no coefficient function to map onto the lists '" << names << "'");
  const CoefDependType dep = coef->GetDependType();
  // HCurl spaces have no vertex unknowns, so the direct path would give them nothing but zeros;
  // they're projected even for a constant function.
  if ((dep == CoefFunction::CONSTANT || dep == CoefFunction::TIMEFREQ) && spaceType != SPACE_HCURL) {
    MapConstant(lists, *coef, vals, dofs);
    return;
  }
  if (!feFct)
    RaiseError("FeSpaceHi: no finite-element function to project onto the lists '" << names << "'");
  // Two conditions on the same lists keep their own systems: the key holds
  // the dofs and the function as well.
  std::ostringstream key;
  key << names << " | dofs";
  for (UInt d : dofs)
    key << " " << d;
  key << " | " << coef.get();
  // Owns a context built in this call. It stays empty when the cache supplied one, whose owner is
  // mapContexts_; ctx is just the pointer to work with.
  std::unique_ptr<MapContext> built;
  MapContext* ctx = nullptr;
  if (reuse) {
    const auto cached = mapContexts_.find(key.str());
    if (cached != mapContexts_.end())
      ctx = cached->second;
  }
  if (ctx == nullptr) {
    built.reset(BuildContext<T>(names, lists, coef, feFct, dofs));
    ctx = built.get();
  }
  // The right-hand side is reset first because a reused system still holds that of the previous
  // projection, and assembly would add to it.
  ctx->algSys_->InitRHS(-1);
  ctx->assemble_->AssembleLinRHS();
  ctx->algSys_->Solve(true, false);
  ctx->algSys_->GetSolutionVal(*ctx->sol_, true, false);
  const Vector<T>* solution = dynamic_cast<const Vector<T>*>(ctx->sol_->GetBlock(0));
  // The cast also gives null if the block holds values of another type than T, so the values below
  // are read only from a matching vector.
  if (solution == nullptr || solution->GetSize() != ctx->eqns_.GetSize())
    RaiseError("FeSpaceHi: the projection onto '" << names << "' gave no solution of its "
               << ctx->eqns_.GetSize() << " unknowns");
  // In key order, each entry is sought from the one after the last written:
  // no search where the map holds the keys already or none in between.
  auto next = vals.begin();
  for (UInt k : ctx->byEqn_) {
    // An existing entry isn't replaced by try_emplace, so the value is assigned separately. With
    // eqns_ = {5, 3} and byEqn_ = {1, 0}, key 3 gets solution[1] and then key 5 gets solution[0].
    const auto at = vals.try_emplace(next, ctx->eqns_[k]);
    at->second = (*solution)[k];
    next = std::next(at);
  }
  // Stored only after a successful solve, so a context that raised is never cached. It was built
  // because the key was absent, so no stored pointer is overwritten. Without reuse the unique_ptr
  // deletes it on return.
  if (reuse && built)
    mapContexts_[key.str()] = built.release();
}

} // namespace Tessaron
