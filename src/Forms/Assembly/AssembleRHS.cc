// Right-hand-side assembly of the driver. Real element vectors are computed
// in parallel into one record per entity and handed to the algebraic system
// afterwards in entity order, so the sum does not depend on the threads.

#include <omp.h>

#include <iostream>
#include <memory>

#include "Domain/Mesh/EntityIterator.hh"
#include "Forms/Assembly/Assemble.hh"
#include "Forms/Assembly/AssemblyProgress.hh"
#include "Forms/Assembly/ElementLoop.hh"
#include "Forms/Assembly/LinearFormContext.hh"
#include "Forms/LinearForm.hh"
#include "MatVec/Vector.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/Timer.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

namespace {

// The analysis type alone selects the path: a form that can give complex values still takes the
// real path in, say, a transient analysis.
bool IsComplexRhsAnalysis(BasePDEEnums::AnalysisType type) {
  return type == BasePDEEnums::HARMONIC || type == BasePDEEnums::MULTIHARMONIC ||
         type == BasePDEEnums::INVERSE_SOURCE || type == BasePDEEnums::HARMONIC25D;
}

} // namespace

void Assemble::AssembleLinRHS() {
  ScopedTimer assembleTime(*assembleTimer_), rhsTime(*rhsTimer_);
  const bool passFlag = false;
  for (LinearFormContext* ctx : linContextList_) {
    // Forms with the pass flag set are left out, except in a multiharmonic system, which takes
    // them all.
    if (ctx->GetPassFlag() != passFlag && !algSys_->IsMultHarm())
      continue;
    // Must precede the calls below, because the real path clones the form for its threads.
    ctx->GetIntegrator()->PrepareAssembly();
    if (IsComplexRhsAnalysis(analysisType_))
      AssembleRHSComplex(*ctx);
    else
      AssembleRHSReal(*ctx);
  }
}

namespace {

// Returns null when not verbose, which is why the callers test the pointer before each step.
std::unique_ptr<AssemblyProgress> RhsProgress(bool verbose, const LinearFormContext& ctx, UInt n) {
  if (!verbose)
    return nullptr;
  std::cout << "  - Calculating '" << ctx.GetIntegrator()->GetName() << "' on '" << ctx.GetEntities()->GetName()
            << "' (" << n << " elements)'\n";
  return std::make_unique<AssemblyProgress>(n);
}

} // namespace

// Works in two phases: the threads fill records, then one loop passes them on. With kept equations
// the element vectors are still computed anew in each assembly; only the equations are reused.
void Assemble::AssembleRHSReal(LinearFormContext& ctx) {
  const EntityList& list = *ctx.GetEntities();
  const LinearForm& form = *ctx.GetIntegrator();
  const UInt n = list.GetSize();
  std::unique_ptr<AssemblyProgress> progress = RhsProgress(verbose_, ctx, n);
  StdVector<RhsRecord> fresh;
  StdVector<RhsRecord>& records = keepRhsEqns_ ? keptRhs_[&ctx] : fresh;
  // Sized before the region, so the threads write to distinct elements of a fixed array. A changed
  // list size discards all kept equations.
  if (records.GetSize() != n)
    records = StdVector<RhsRecord>(n);
  FirstElementError errors;
  const int numRegionThreads = singleThreadedRhs_ ? 1 : int(numThreads);

#pragma omp parallel num_threads(numRegionThreads)
  {
    // Declared outside the try so that the handler knows which element failed. An error before the
    // loop, as in cloning, is recorded for element 0.
    UInt index = 0;
    try {
      std::unique_ptr<LinearForm> clone(form.Clone());
      UInt begin = 0, end = 0;
      DeterministicRange(n, UInt(omp_get_num_threads()), UInt(omp_get_thread_num()), begin, end);
      EntityIterator it = list.GetIterator();
      it += begin;
      Vector<Complex> complexVec;
      for (index = begin; index < end && !errors.Beyond(index); ++index, ++it) {
        RhsRecord& record = records[index];
        try {
          // The form computes complex values and the real system takes their real part: 3 + 4i
          // enters as 3.
          if (clone->KeepsRealPartOfComplex()) {
            clone->CalcElementVector(complexVec, it);
            record.vec.Resize(complexVec.GetSize());
            for (UInt i = 0; i < complexVec.GetSize(); ++i)
              record.vec[i] = complexVec[i].real();
          } else {
            clone->CalcElementVector(record.vec, it);
          }
          // Null means "ask the space again": equations are reused only when keeping is switched
          // on and the entity is an element that can be recognised.
          const Elem* elem = keepRhsEqns_ && it.IsElemIterator() ? it.GetElem() : nullptr;
          if (elem == nullptr || record.eqnsOf != elem) {
            // Cleared first and set again last. If GetEqns or the remapping throws, the
            // half-filled record does not pass for a kept one in the next assembly.
            record.eqnsOf = nullptr;
            ctx.GetEqns(it, record.eqns, record.fctId);
            RemapEqns(record.eqns, record.fctId);
            // An entity without equations is skipped in the second phase, so its function id is
            // not checked either.
            record.valid = record.eqns.GetSize() > 0;
            record.eqnsOf = elem;
          }
        } catch (const Exception& e) {
          RaiseErrorWithCause(e, "Could not calculate RHS vector for LinearForm '" << form.GetName() << "' on '"
                                                                                   << list.GetName() << "'");
        }
      }
    } catch (...) {
      errors.RecordCurrent(index);
    }
  }
  // Thrown before the second phase: a failing element keeps the whole form out of the right-hand
  // side.
  if (errors.Failed())
    throw Exception(errors.GetError());

  int harmonic = form.GetKind();
  for (UInt index = 0; index < n; ++index) {
    RhsRecord& record = records[index];
    if (record.valid)
      algSys_->SetElementRHS(record.vec, FctIndex(record.fctId), record.eqns, harmonic);
    if (progress)
      progress->Advance(1);
  }
}

// Runs serially with the original form and passes on each vector at once. After an error the
// entities before the failing one have therefore already been added.
void Assemble::AssembleRHSComplex(LinearFormContext& ctx) {
  const EntityList& list = *ctx.GetEntities();
  LinearForm& form = *ctx.GetIntegrator();
  std::unique_ptr<AssemblyProgress> progress = RhsProgress(verbose_, ctx, list.GetSize());
  Vector<Complex> vec;
  StdVector<int> eqns;
  int harmonic = form.GetKind();
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
    if (progress)
      progress->Advance(1);
    // Reset for each entity, so an id that GetEqns leaves unset is refused by FctIndex instead of
    // being taken over from the previous entity.
    int fctId = -1;
    try {
      form.CalcElementVector(vec, it);
      ctx.GetEqns(it, eqns, fctId);
      RemapEqns(eqns, fctId);
    } catch (const Exception& e) {
      RaiseErrorWithCause(e, "Could not calculate RHS vector for LinearForm '" << form.GetName() << "' on '"
                                                                               << list.GetName() << "'");
    }
    algSys_->SetElementRHS(vec, FctIndex(fctId), eqns, harmonic);
  }
}

} // namespace Tessaron
