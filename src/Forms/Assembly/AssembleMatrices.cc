// Matrix assembly of the driver: the choice of the matrices to renew, the
// parallel element loop, the serial loop of static condensation and the
// conversions of real element matrices for complex systems.

#include <omp.h>

#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "Forms/Assembly/Assemble.hh"
#include "Forms/Assembly/AssemblyProgress.hh"
#include "Forms/Assembly/BiLinFormContext.hh"
#include "Forms/Assembly/ElementLoop.hh"
#include "Forms/BiLinearForm.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/Timer.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

//! The entries of one context that an assembly takes, with their factors
//! (real, and complex for complex matrices).
struct Assemble::Participation {
  // Entry numbers as the context counts them, from 1 to GetNumEntries(). The two factor lists run
  // parallel to this one: position e in all three describes the same entry.
  StdVector<UInt> entries;
  StdVector<double> factors;
  StdVector<Complex> complexFactors;
  bool TakesPart() const { return entries.GetSize() > 0; }
};

namespace {

// Under the harmonic methods other than FULL_SYSTEM, matrices of these types are marked for
// renewal even when the context itself reports no need of reassembly.
bool IsUpdateType(FEMatrixType c) {
  return c == STIFFNESS_UPDATE || c == DAMPING_UPDATE || c == MASS_UPDATE || c == SYSTEM_UPDATE;
}

// Order counts as well as content: {1, 2} and {2, 1} differ, because position i of an equation
// list belongs to row or column i of the element matrix.
bool SameEntries(const StdVector<int>& a, const StdVector<int>& b) {
  if (a.GetSize() != b.GetSize())
    return false;
  for (UInt i = 0; i < a.GetSize(); ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

// A type without an entry counts as unmarked. The lookup uses find, so asking about a type does
// not insert it into the map that InitMarkedMatrices walks.
bool IsMarked(const std::map<FEMatrixType, bool>& marked, FEMatrixType c) {
  const auto found = marked.find(c);
  return found != marked.end() && found->second;
}

//! Positions an iterator at an element index; the iterator of a list of one
//! entity stays on it.
void MoveTo(EntityIterator& it, UInt index) {
  // This is what lets a list of one entity pair with every entity of the other list: its iterator
  // is left where GetIterator() put it, whatever the index.
  if (it.GetSize() == 1)
    return;
  // The index is absolute while += advances from the current position, so the iterator is rewound
  // first. Elements can therefore be visited in any order, as chunks taken by different threads
  // require.
  it.Begin();
  it += index;
}

} // namespace

// Fills matricesToAssemble_ in two stages: first the types of the contexts that must be renewed,
// then, unless separate update matrices are in use, the further types that those marks pull in.
// Both assembly loops rely on the result for what they initialise and which forms they compute.
void Assemble::DetermineMatricesToAssemble() {
  matricesToAssemble_.clear();
  const bool harmonic = analysisType_ == BasePDEEnums::HARMONIC;
  const bool updateOnly = harmonic && method_ != FULL_SYSTEM;
  // In these cases every context is renewed without asking NeedsReassembly(). The first assembly
  // belongs here because no matrix has been filled yet.
  const bool all = firstAssembly_ || analysisType_ == BasePDEEnums::MULTIHARMONIC ||
                   analysisType_ == BasePDEEnums::EIGEN_FREQUENCY ||
                   analysisType_ == BasePDEEnums::INVERSE_SOURCE || (harmonic && method_ == FULL_SYSTEM);
  for (BiLinFormContext* ctx : biLinContexts_) {
    const bool renew = all || ctx->NeedsReassembly();
    for (UInt i = 1; i <= ctx->GetNumEntries(); ++i) {
      const FEMatrixType c = ctx->GetAlgebraicMatrixType(i);
      // Entries that go into no matrix are left out, so NO_FE_MATRIX never becomes a key of the
      // map. Example: with UPDATE_SYSTEM after the first assembly, a context without need of
      // reassembly still marks SYSTEM_UPDATE but not its STIFFNESS.
      if (c != NO_FE_MATRIX && (renew || (updateOnly && IsUpdateType(c))))
        matricesToAssemble_[c] = true;
    }
  }
  // With update matrices the marks stay as they are. Spreading them would also renew the constant
  // matrices, which this method means to keep.
  if (updateOnly)
    return;
  // A context renews all its matrices once one of its leading two is renewed.
  for (int pass = 0; pass < 3; ++pass)
    for (BiLinFormContext* ctx : biLinContexts_) {
      // Marks can travel from context to context, and the set is ordered by pointer, not by
      // dependency, hence the repeated passes. Example: B goes into MASS and DAMPING and needs
      // renewal, A goes into STIFFNESS and MASS. MASS is marked through B, so A is leading by its
      // second entry and marks STIFFNESS too, which may in turn concern a context walked earlier.
      const bool leading = IsMarked(matricesToAssemble_, ctx->GetAlgebraicMatrixType(1)) ||
                           (ctx->GetNumEntries() > 1 && ctx->GetAlgebraicMatrixType(2) != NO_FE_MATRIX &&
                            IsMarked(matricesToAssemble_, ctx->GetAlgebraicMatrixType(2)));
      if (!leading)
        continue;
      for (UInt i = 1; i <= ctx->GetNumEntries(); ++i)
        if (ctx->GetAlgebraicMatrixType(i) != NO_FE_MATRIX)
          matricesToAssemble_[ctx->GetAlgebraicMatrixType(i)] = true;
    }
}

// Evaluates the expression behind the handle with the parser's present values, so the frequency
// must be set in the parser before an assembly starts. The loops read it once and use that value
// for all their elements.
double Assemble::AngularFrequency() const { return parser_->Eval(omegaHandle_); }

// Has to run after DetermineMatricesToAssemble and before the first element matrix is added.
// Unmarked matrices are not touched and keep their content.
void Assemble::InitMarkedMatrices() {
  for (const auto& [type, marked] : matricesToAssemble_)
    if (marked)
      algSys_->InitMatrix(type, -1);
}

// The factors follow from a time dependence exp(i omega t): a first derivative gives i omega, a
// second one -omega^2, an integral 1/(i omega) up to the sign convention of the form. Example with
// u = 2 and omega = 3: STIFFNESS gives 2, DAMPING 6i, MASS -18. DAMPING_AUX divides by omega and
// so needs a nonzero frequency.
Assemble::Complex Assemble::ApplyHarmonicFactor(double u, FEMatrixType a, double omega) {
  switch (a) {
  case SYSTEM:
  case STIFFNESS:
    return u;
  case DAMPING:
    return Complex(0.0, omega * u);
  case DAMPING_AUX:
    return Complex(0.0, u / omega);
  case MASS:
    return -omega * omega * u;
  // Update types are refused here: the argument is the physical type of the form, not the matrix
  // of the system that it goes into.
  default:
    RaiseError("ApplyHarmonicFactor: Unknown physical matrix type: " << int(a));
  }
}

// Unlike ApplyHarmonicFactor it takes the update types as their base types, refuses SYSTEM and
// knows no factor of the form. Example with omega = 2: an entry 3 becomes -12 for MASS and 6i for
// DAMPING. The factor is chosen before out is resized, so an unknown type raises with out
// unchanged.
void Assemble::ConvertToComplex(const Matrix<double>& s, FEMatrixType c, double omega, Matrix<Complex>& out) {
  Complex factor;
  switch (c) {
  case STIFFNESS:
  case STIFFNESS_UPDATE:
    factor = 1.0;
    break;
  case DAMPING:
  case DAMPING_UPDATE:
    factor = Complex(0.0, omega);
    break;
  case DAMPING_AUX:
    factor = Complex(0.0, 1.0 / omega);
    break;
  case MASS:
  case MASS_UPDATE:
    factor = -omega * omega;
    break;
  default:
    RaiseError("No default conversion from double entries to matrix type" << int(c) << "known");
  }
  out.Resize(s.GetNumRows(), s.GetNumCols());
  for (UInt i = 0; i < s.GetNumRows(); ++i)
    for (UInt j = 0; j < s.GetNumCols(); ++j)
      out[i][j] = factor * s[i][j];
}

// Static condensation takes the serial loop, which sums all forms of an element before handing
// them over. That loop does not look at passFlag and covers the forms of both passes in one call.
void Assemble::AssembleMatrices(bool passFlag) {
  if (algSys_->IsStaticCondensation())
    AssembleMatricesSerial();
  else
    AssembleMatricesParallel(passFlag);
}

// Works group by group: it selects the entries of each context that take part, fixes their factors
// and then runs one parallel loop over the elements of the group. Everything that is decided per
// context happens here, on the calling thread, so that the threads only read it.
void Assemble::AssembleMatricesParallel(bool passFlag) {
  ScopedTimer assembleTime(*assembleTimer_), matricesTime(*matricesTimer_);
  assembled_ = false;
  DetermineMatricesToAssemble();
  const double omega = analysisType_ == BasePDEEnums::HARMONIC ? AngularFrequency() : 0.0;
  // The pass with the flag set adds to what the matrices already hold, so it has to come after the
  // pass that initialises them.
  if (!passFlag)
    InitMarkedMatrices();
  for (const auto& entry : groups_) {
    const Group& group = entry.second;
    // One slot per context of the group, also for those that stay out. The index c thus means the
    // same context here, in group.contexts and in the clones of the threads.
    StdVector<Participation> parts(group.contexts.GetSize());
    bool any = false;
    for (UInt c = 0; c < group.contexts.GetSize(); ++c) {
      BiLinFormContext& ctx = *group.contexts[c];
      if (ctx.GetIntegrator()->GetAssemblySelect() != passFlag)
        continue;
      // The flagged pass takes all entries of its forms, marked or not. Otherwise the marks
      // decide: a context for STIFFNESS and MASS with only MASS marked gets the entries {2}.
      for (UInt i = 1; i <= ctx.GetNumEntries(); ++i)
        if (passFlag || IsMarked(matricesToAssemble_, ctx.GetAlgebraicMatrixType(i)))
          parts[c].entries.Push_back(i);
      any = any || parts[c].TakesPart();
    }
    // A group without work is not even measured, so it neither checks its list sizes nor sets
    // assembled_.
    if (!any)
      continue;
    const bool harmonic = analysisType_ == BasePDEEnums::HARMONIC;
    for (UInt c = 0; c < group.contexts.GetSize(); ++c) {
      if (!parts[c].TakesPart())
        continue;
      BiLinFormContext& ctx = *group.contexts[c];
      // Runs on the original form before the region starts, so the clones that the threads make
      // later are taken from a prepared form.
      ctx.GetIntegrator()->PrepareAssembly();
      for (UInt i : parts[c].entries) {
        const double u = ctx.GetFactor(i);
        const FEMatrixType t = ctx.GetAlgebraicMatrixType(i);
        parts[c].factors.Push_back(u);
        // Only entries that go straight into a system matrix carry the frequency here; an entry
        // for a separate matrix keeps its plain factor. Example: a MASS form with factor 2 at
        // omega = 3 enters SYSTEM with -18, but the matrix MASS with 2.
        parts[c].complexFactors.Push_back(harmonic && (t == SYSTEM || t == SYSTEM_UPDATE)
                                              ? ApplyHarmonicFactor(u, ctx.GetFeMatrixType(i), omega)
                                              : Complex(u));
      }
    }
    AssembleGroupParallel(group, parts);
  }
  // Reached only when all groups went through. After an exception firstAssembly_ keeps its value,
  // so a failed first assembly is repeated in full by the next call.
  firstAssembly_ = false;
  matricesToAssemble_.clear();
}

// Runs one loop over the elements and, within it, over the contexts, so the iterators are
// positioned once per element for all forms. The threads share parts, the chunks and the error
// record; forms, iterators and work matrices are their own.
void Assemble::AssembleGroupParallel(const Group& group, StdVector<Participation>& parts) {
  const UInt numContexts = group.contexts.GetSize();
  const UInt n = GroupSize(*group.first, *group.second, group.contexts[0]->GetIntegrator()->GetName());
  if (n > 0)
    assembled_ = true;
  std::unique_ptr<AssemblyProgress> progress;
  if (verbose_) {
    std::cout << "  - Calculating BiLinearForms on '" << group.first->GetName() << "' (" << n << " elements)'\n";
    progress = std::make_unique<AssemblyProgress>(n * numContexts);
  }
  const bool complexMatrices = algSys_->HasComplexMatrices();
  const bool exemplary = RecordsExemplaryMatrices(group.first);
  const int numRegionThreads = singleThreadedMatrices_ ? 1 : int(numThreads);
  DynamicChunks chunks(n);
  FirstElementError errors;

#pragma omp parallel num_threads(numRegionThreads)
  {
    // An exception must not leave an OpenMP region, as that would end the program. Every failure
    // is therefore caught inside and stored in errors.
    try {
      // The size of the team is asked inside the region because OpenMP may grant fewer threads
      // than requested. The fixed ranges below would leave elements out if they were cut for a
      // larger team.
      const UInt numTeam = UInt(omp_get_num_threads());
      const UInt thread = UInt(omp_get_thread_num());
      // A null clone marks a context that takes no part; the element step skips it. The
      // unique_ptrs own the clones and delete them when the thread leaves the block.
      std::vector<std::unique_ptr<BiLinearForm>> clones(numContexts);
      for (UInt c = 0; c < numContexts; ++c)
        if (parts[c].TakesPart())
          clones[c].reset(group.contexts[c]->GetIntegrator()->Clone());
      EntityIterator it1 = group.first->GetIterator(), it2 = group.second->GetIterator();
      // Work storage kept across elements, so that memory can be reused. Each step fills either k
      // or kc, and the other one still holds an earlier result.
      Matrix<double> k, scaled;
      Matrix<Complex> kc, scaledc;
      StdVector<int> rowEqns, colEqns;

      // Computes the matrix of each participating form once for this element and adds it to all
      // matrices of its entries, each time with the factor of that entry.
      auto element = [&](UInt index) {
        MoveTo(it1, index);
        MoveTo(it2, index);
        for (UInt c = 0; c < numContexts; ++c) {
          if (!clones[c])
            continue;
          const BiLinFormContext& ctx = *group.contexts[c];
          BiLinearForm& form = *clones[c];
          try {
            const bool complexForm = form.IsComplex();
            if (complexForm)
              form.CalcElementMatrix(kc, it1, it2);
            else
              form.CalcElementMatrix(k, it1, it2);
            // Only thread 0 reports, and it counts for the whole team: with 4 threads each of its
            // own steps advances the display by 4. The display is an estimate when the threads
            // progress unevenly.
            if (progress && thread == 0)
              progress->Advance(numTeam);
            // Index 0 is handled by a single thread, and the matrix is recorded as the form
            // computed it, before any factor is applied.
            if (exemplary && index == 0) {
              // The information tree is shared: one thread writes at a time,
              // and no exception leaves the critical section.
              std::exception_ptr failure;
#pragma omp critical(vrtExemplaryLocalMatrix)
              try {
                if (complexForm)
                  RecordExemplaryMatrix(ctx, it1, kc);
                else
                  RecordExemplaryMatrix(ctx, it1, k);
              } catch (...) {
                failure = std::current_exception();
              }
              if (failure)
                std::rethrow_exception(failure);
            }
            int rowId = 0, colId = 0;
            ctx.GetEqns(it1, it2, rowEqns, colEqns, rowId, colId);
            RemapEqns(rowEqns, rowId);
            RemapEqns(colEqns, colId);
            // Converted after the remapping, so that the system sees the mapped function ids and
            // an unset one is refused before anything is added.
            const UInt row = FctIndex(rowId), col = FctIndex(colId);
            const bool sameEqns = ctx.HasSameEqns();
            const Participation& part = parts[c];
            for (UInt e = 0; e < part.entries.GetSize(); ++e) {
              const FEMatrixType t = ctx.GetAlgebraicMatrixType(part.entries[e]);
              if (!complexMatrices) {
                if (complexForm)
                  RaiseError("The complex element matrix cannot go into the real matrices of the system");
                const Matrix<double>* add = &k;
                // A factor of exactly 1 passes k itself and saves the copy. Any other factor goes
                // into a separate matrix, since k must stay unscaled for the next entry: factors 1
                // and 0.5 add k and then 0.5 k, not a product of both.
                if (part.factors[e] != 1.0) {
                  scaled.Resize(k.GetNumRows(), k.GetNumCols());
                  scaled.Assign(k, part.factors[e], false);
                  add = &scaled;
                }
                // The threads get here concurrently and no lock is held, so the algebraic system
                // has to cope with simultaneous additions.
                algSys_->SetElementMatrix(t, *add, row, rowEqns, col, colEqns, ctx.GetCounterPart(), false,
                                          sameEqns);
              } else {
                const Complex z = part.complexFactors[e];
                if (complexForm) {
                  scaledc.Resize(kc.GetNumRows(), kc.GetNumCols());
                  scaledc.Assign(kc, z, false);
                } else {
                  // A real form in a complex system is multiplied entry by entry into scaledc; k
                  // again stays as it is for the entries that follow.
                  scaledc.Resize(k.GetNumRows(), k.GetNumCols());
                  for (UInt i = 0; i < k.GetNumRows(); ++i)
                    for (UInt j = 0; j < k.GetNumCols(); ++j)
                      scaledc[i][j] = z * k[i][j];
                }
                algSys_->SetElementMatrix(t, scaledc, row, rowEqns, col, colEqns, ctx.GetCounterPart(), false,
                                          sameEqns);
              }
            }
          } catch (const Exception& e) {
            // Names the form and the list for the message. Exceptions of other types pass through
            // unchanged and are caught by the loops below.
            RaiseErrorWithCause(e, "Could not calculate element matrix of BiLinearForm '"
                                       << ctx.GetIntegrator()->GetName() << "' on '" << group.first->GetName()
                                       << "'");
          }
        }
      };

      // Fixed ranges depend only on n, the team size and the thread number, so a repeated run
      // gives each thread the same elements. The other branch hands out chunks on demand, which
      // balances uneven element costs but varies from run to run.
      if (deterministic_) {
        UInt begin = 0, end = 0;
        DeterministicRange(n, numTeam, thread, begin, end);
        // A thread stops only beyond a known failure. If element 40 failed, a thread at 55 can
        // stop, while one at 12 goes on, because an error there would be the lower one that must
        // be reported.
        for (UInt index = begin; index < end && !errors.Beyond(index); ++index)
          try {
            element(index);
          } catch (...) {
            errors.RecordCurrent(index);
            // The rest of the range has higher indices than the element that failed and cannot
            // supply a lower error.
            break;
          }
      } else {
        UInt begin = 0, end = 0;
        bool failed = false;
        while (!failed && chunks.Next(begin, end))
          for (UInt index = begin; index < end && !errors.Beyond(index); ++index)
            try {
              element(index);
            } catch (...) {
              errors.RecordCurrent(index);
              // The break leaves only the current chunk; this flag keeps the thread from fetching
              // another one.
              failed = true;
              break;
            }
      }
    } catch (...) {
      // Element errors are caught in the loops, so what arrives here comes from outside the
      // element steps, such as making a clone. Index 0 puts it ahead of later elements and lets
      // the other threads stop early.
      errors.RecordCurrent(0);
    }
  }
  // Thrown on the calling thread once the region has ended. Matrices of elements finished by then
  // have already been added to the system.
  if (errors.Failed())
    throw Exception(errors.GetError());
}

// Besides detailed output and an existing domain this asks for a list of elements, since the
// recording reads the element number and region from the iterator.
bool Assemble::RecordsExemplaryMatrices(const EntityListPtr& list) const {
  if (programOptions == nullptr || !programOptions->IsDetailed() || domain == nullptr)
    return false;
  const EntityList::ListType type = list->GetType();
  return type == EntityList::ELEM_LIST || type == EntityList::SURF_ELEM_LIST || type == EntityList::NC_ELEM_LIST;
}

// Writes the matrix with its form, region and element number as a new tensor node. Instantiated
// for real and complex matrices; the callers make sure that domain exists and that the iterator
// stands on an element.
template <class T>
void Assemble::RecordExemplaryMatrix(const BiLinFormContext& ctx, const EntityIterator& it, const Matrix<T>& k) {
  const BasePDE* pde = ctx.GetRowPDE();
  const std::shared_ptr<ParamNode> root = domain->GetInfoRoot();
  if (pde == nullptr || !root)
    return;
  const Elem* elem = it.GetElem();
  const Grid* grid = domain->GetGrids().empty() ? it.GetGrid() : domain->GetGrids().begin()->second;
  const std::string region = grid->GetRegionName(elem->regionId);
  const std::string& formName = ctx.GetIntegrator()->GetName();
  const std::shared_ptr<ParamNode> node =
      root->Get("sequenceStep/PDE", ParamNode::INSERT)->Get(pde->GetName(), ParamNode::INSERT)
          ->Get("exemplaryLocalMatrix", ParamNode::INSERT);
  // APPEND below adds a new node each time, so an existing record is looked for first. Later
  // assemblies, for instance at other frequencies, find it and leave the matrix of the first one
  // in place.
  for (const std::shared_ptr<ParamNode>& tensor : node->GetListByVal("tensor", "form", formName)) {
    const std::shared_ptr<ParamNode> r = tensor->Get("region", ParamNode::PASS);
    const std::shared_ptr<ParamNode> e = tensor->Get("element", ParamNode::PASS);
    if (r && e && r->As<std::string>() == region && e->As<UInt>() == elem->elemNum)
      return;
  }
  const std::shared_ptr<ParamNode> tensor = node->Get("tensor", ParamNode::APPEND);
  tensor->Get("form", ParamNode::INSERT)->SetValue(formName);
  tensor->Get("region", ParamNode::INSERT)->SetValue(region);
  tensor->Get("element", ParamNode::INSERT)->SetValue(elem->elemNum);
  tensor->Get("matrix", ParamNode::INSERT)->SetValue(k);
}

// Refuses what the serial loop cannot express, as it adds one unscaled real sum per element to one
// matrix. It runs before the matrices are initialised, so a refusal leaves them as they were, and
// it looks at all contexts, not just those about to be renewed.
void Assemble::CheckSerialPath() const {
  for (const auto& entry : groups_) {
    // NO_FE_MATRIX stands for "no type seen yet" and is reset for each group: two list pairs may
    // go into different matrices, two forms on the same pair may not.
    FEMatrixType groupType = NO_FE_MATRIX;
    for (const BiLinFormContext* ctx : entry.second.contexts) {
      const BiLinearForm& form = *ctx->GetIntegrator();
      if (form.IsComplex())
        RaiseError("Static condensation cannot assemble the complex BiLinearForm '" << form.GetName() << "'");
      for (UInt i = 1; i <= ctx->GetNumEntries(); ++i) {
        const FEMatrixType t = ctx->GetAlgebraicMatrixType(i);
        if (t == NO_FE_MATRIX)
          continue;
        if (ctx->GetFactor(i) != 1.0)
          RaiseError("Static condensation cannot apply the factor " << ctx->GetFactor(i) << " of BiLinearForm '"
                     << form.GetName() << "'; only the factor 1 is supported");
        if (groupType != NO_FE_MATRIX && t != groupType)
          RaiseError("Static condensation needs one matrix type per list pair, but the forms on '"
                     << entry.second.first->GetName() << "' go into the matrices '" << FEMatrixTypeEnum.ToString(groupType)
                     << "' and '" << FEMatrixTypeEnum.ToString(t) << "'");
        groupType = t;
      }
    }
  }
}

// Sums the real matrices of all participating forms of an element and hands the sum over once:
// entries 4 and 1 of two forms arrive as a single 5. With one thread the original forms are used
// directly, without clones.
void Assemble::AssembleMatricesSerial() {
  ScopedTimer assembleTime(*assembleTimer_), matricesTime(*matricesTimer_);
  assembled_ = false;
  CheckSerialPath();
  DetermineMatricesToAssemble();
  InitMarkedMatrices();
  const double omega = AngularFrequency();
  Matrix<double> k, sum;
  StdVector<int> rowEqns, colEqns, firstRowEqns, firstColEqns;
  for (const auto& entry : groups_) {
    const Group& group = entry.second;
    const UInt n = GroupSize(*group.first, *group.second, group.contexts[0]->GetIntegrator()->GetName());
    std::unique_ptr<AssemblyProgress> progress;
    if (verbose_) {
      std::cout << "  - Calculating BiLinearForms on '" << group.first->GetName() << "' (" << n << " elements)'\n";
      progress = std::make_unique<AssemblyProgress>(n * group.contexts.GetSize());
    }
    EntityIterator it1 = group.first->GetIterator(), it2 = group.second->GetIterator();
    for (UInt index = 0; index < n; ++index) {
      MoveTo(it1, index);
      MoveTo(it2, index);
      // Stays null when no context takes part for this element; otherwise it ends as the last one
      // that did and supplies matrix type, counterpart flag and equations for the sum.
      const BiLinFormContext* last = nullptr;
      int rowId = 0, colId = 0;
      try {
        for (const BiLinFormContext* ctx : group.contexts) {
          // The first entry alone decides, which suffices because CheckSerialPath admits one
          // matrix type per group.
          if (!IsMarked(matricesToAssemble_, ctx->GetAlgebraicMatrixType(1)))
            continue;
          assembled_ = true;
          if (progress)
            progress->Advance(1);
          ctx->GetIntegrator()->CalcElementMatrix(k, it1, it2);
          ctx->GetEqns(it1, it2, rowEqns, colEqns, rowId, colId);
          RemapEqns(rowEqns, rowId);
          RemapEqns(colEqns, colId);
          // The first participating form sets the shape and the equations that the others are
          // compared with.
          if (last == nullptr) {
            sum = k;
            firstRowEqns = rowEqns;
            firstColEqns = colEqns;
          } else {
            // The condensation sums the forms of one element: they must share its equations.
            if (!SameEntries(rowEqns, firstRowEqns) || !SameEntries(colEqns, firstColEqns) || k.GetNumRows() != sum.GetNumRows() ||
                k.GetNumCols() != sum.GetNumCols())
              RaiseError("The forms on '" << group.first->GetName()
                         << "' have different equations; static condensation needs one element matrix per element");
            for (UInt i = 0; i < k.GetNumRows(); ++i)
              for (UInt j = 0; j < k.GetNumCols(); ++j)
                sum[i][j] += k[i][j];
          }
          last = ctx;
        }
      } catch (const Exception& e) {
        RaiseErrorWithCause(e, "Could not calculate element matrix of BiLinearForm");
      }
      // The equation lists are those of the last form. They stand for the whole sum, since the
      // comparison above has shown them equal to those of the first.
      if (last != nullptr)
        SetElementMatrixSerial(last->GetAlgebraicMatrixType(1), *last, sum, rowId, rowEqns, colId, colEqns, omega);
    }
  }
  firstAssembly_ = false;
  matricesToAssemble_.clear();
}

// Chooses by analysis type whether the sum is passed on as real, converted to complex with a
// frequency factor, or converted with the factor 1.
void Assemble::SetElementMatrixSerial(FEMatrixType t, const BiLinFormContext& ctx, const Matrix<double>& s,
                                      int rowId, const StdVector<int>& rowEqns, int colId,
                                      const StdVector<int>& colEqns, double omega) {
  if (t == NO_FE_MATRIX)
    return;
  const UInt row = FctIndex(rowId), col = FctIndex(colId);
  const bool sameEqns = ctx.HasSameEqns();
  const bool complexMatrices = algSys_->HasComplexMatrices();
  Matrix<Complex> c;
  switch (analysisType_) {
  case BasePDEEnums::EIGEN_FREQUENCY:
  case BasePDEEnums::EIGEN_VALUE:
    if (complexMatrices) {
      // STIFFNESS is passed for its factor 1, whatever the form is: an eigenvalue problem needs
      // its matrices without powers of omega.
      ConvertToComplex(s, STIFFNESS, omega, c);
      algSys_->SetElementMatrix(t, c, row, rowEqns, col, colEqns, ctx.GetCounterPart(), false, sameEqns);
      return;
    }
    [[fallthrough]];
  case BasePDEEnums::STATIC:
  case BasePDEEnums::TRANSIENT:
  case BasePDEEnums::BUCKLING:
    algSys_->SetElementMatrix(t, s, row, rowEqns, col, colEqns, ctx.GetCounterPart(), false, sameEqns);
    return;
  default:
    break;
  }
  // The 2.5D analysis also takes the values unweighted. The others are weighted by the physical
  // type of the first entry, so a MASS sum is multiplied by -omega^2.
  if (analysisType_ == BasePDEEnums::HARMONIC25D)
    ConvertToComplex(s, STIFFNESS, omega, c);
  else
    ConvertToComplex(s, ctx.GetFeMatrixType(1), omega, c);
  if (analysisType_ == BasePDEEnums::MULTIHARMONIC)
    algSys_->SetElementMatrix_MultHarm(t, c, row, rowEqns, col, colEqns, ctx.GetCounterPart(), StdVector<UInt>());
  else
    algSys_->SetElementMatrix(t, c, row, rowEqns, col, colEqns, ctx.GetCounterPart(), false, sameEqns);
}

} // namespace Tessaron
