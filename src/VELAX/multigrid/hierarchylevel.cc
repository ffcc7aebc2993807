/*
 * Builds the multigrid hierarchy level by level and runs the cycle over it. Setup and SetupEdge
 * each coarsen one step, form the coarse matrices by Galerkin products, hand them to a new level
 * and recurse; a level that should not be coarsened further gets the direct solver instead. Cycle
 * follows the same chain: smooth, restrict the residual into coarseRhs, recurse, add the prolonged
 * coarseSol, smooth again. Topology and agglomerate serve the set-up only, while smoother,
 * transfer, restriction and the vectors stay for the cycles.
 */
#include "VELAX/multigrid/hierarchylevel.hh"

#include <ostream>

#include "General/Exception.hh"
#include "VELAX/multigrid/AFWsmoother.hh"
#include "VELAX/multigrid/galerkin.hh"
#include "VELAX/solver/generatesolver.hh"

namespace Tessaron {

namespace {

//! The first row whose first stored entry is not its diagonal, or rows.
template <class T>
UInt FirstRowNotDiagonalFirst(const CRS_Matrix<T>& A) {
  const UInt n = A.GetNumRows();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  // The test for an empty row comes first, since such a row has no first entry to read; it counts
  // as not diagonal-first.
  for (UInt i = 0; i < n; ++i)
    if (rp[i] == rp[i + 1] || ci[rp[i]] != i)
      return i;
  return n;
}

//! R A^T R^T (edge variant) for the system matrix.
template <class T>
std::unique_ptr<CRS_Matrix<T>> CoarseEdgeSystem(CRS_Matrix<T>& A, const TransferOperator& transfer) {
  if constexpr (IsComplexV<T>) {
    // The complex product comes back as bare arrays, from which a diagonal-first matrix is built,
    // the same row order as in the real branch.
    StdVector<UInt> rp, ci;
    StdVector<Complex> v;
    transfer.GalerkinComplex(A, rp, ci, v);
    return SquareFromCSR(rp, ci, v, LEX_DIAG_FIRST);
  } else {
    return GalerkinProduct(A, *transfer.GetR(), 2, LEX_DIAG_FIRST);
  }
}

} // namespace

template <class T>
HierarchyLevel<T>::HierarchyLevel(int levelIndex, int levelKind) : index(levelIndex), kind(levelKind) {}

template <class T>
HierarchyLevel<T>::~HierarchyLevel() {
  Reset();
}

template <class T>
void HierarchyLevel<T>::ReleaseMatrices() {
  // Borrowed matrices are only forgotten. Both pointers end up null either way, so a second call
  // deletes nothing and a later Setup returns false.
  if (ownsMatrices) {
    delete sysMat;
    delete auxMat;
  }
  sysMat = nullptr;
  auxMat = nullptr;
  ownsMatrices = false;
}

template <class T>
void HierarchyLevel<T>::SetMatrices(CRS_Matrix<T>* sys, CRS_Matrix<Double>* aux, bool own) {
  // The old matrices go first, so sys and aux must not be ones this level already owns.
  ReleaseMatrices();
  sysMat = sys;
  auxMat = aux;
  ownsMatrices = own;
  // New matrices void the flag; the finer level's Setup sets it again after this call.
  auxCopiesSys = false;
}

template <class T>
void HierarchyLevel<T>::SetEdges(const StdVector<StdVector<UInt>>& levelEdges,
                                 const StdVector<UInt>& levelNodes) {
  edges = levelEdges;
  nodeNumbers = levelNodes;
}

template <class T>
void HierarchyLevel<T>::Reset() {
  next.reset(); // coarser levels first
  ReleaseMatrices();
  topology.reset();
  transfer.reset();
  restriction.reset();
  agglomerate.reset();
  smoother.reset();
  directSolver.reset();
  directSolverInfo.reset();
  pWeights = {};
  residual.Resize(0);
  coarseRhs.Resize(0);
  coarseSol.Resize(0);
}

template <class T>
void HierarchyLevel<T>::CreateTopology(double alpha, double strongDiagRatio, double forceFineRatio) {
  topology = std::make_unique<Topology>();
  if (topology->Setup(*auxMat, alpha, strongDiagRatio, forceFineRatio) < 0)
    RaiseError(" AMG: topology setup failed\n");
}

template <class T>
void HierarchyLevel<T>::CreateAgglomerate() {
  agglomerate = std::make_unique<Agglomerate>();
  agglomerate->Fill(edges, nodeNumbers);
  if (agglomerate->Setup(*auxMat) < 0)
    RaiseError(" AMG: agglomerate setup failed\n");
}

template <class T>
bool HierarchyLevel<T>::CreateSmoother(const AMGSettings& settings) {
  smoother.reset();
  if (kind == 2) {
    // Edge levels take this smoother whatever smootherType says. Its patches are built before the
    // common Setup call below.
    auto afw = std::make_unique<AFWSmoother<T>>();
    afw->SetupPatches(*auxMat, edges, nodeNumbers);
    smoother = std::move(afw);
  } else if (settings.smootherType == 0) {
    auto gs = std::make_unique<GaussSeidel<T>>();
    gs->omega = settings.gs_jacobi_omega;
    smoother = std::move(gs);
  } else if (settings.smootherType == 1) {
    auto jac = std::make_unique<Jacobi<T>>();
    jac->omega = settings.gs_jacobi_omega;
    smoother = std::move(jac);
  } else {
    RaiseError(" AMG: not supported smoother type ID " << settings.smootherType << "\n");
  }
  // A point smoother refuses a row whose diagonal is missing, zero or not finite, and that ends
  // the whole set-up here.
  if (!smoother->Setup(*sysMat))
    RaiseError(" AMG: setup of smoother failed\n");
  return true;
}

template <class T>
void HierarchyLevel<T>::AllocateVectors(UInt fineCount, UInt coarseCount, UInt dofsPerNode) {
  // Counts are in nodes, vectors in unknowns: 100 nodes with 3 unknowns each need 300 entries. A
  // coarseCount of 0 marks a level without coarse correction, which gets no coarse vectors.
  residual.Resize(fineCount * dofsPerNode, T(0.0));
  if (coarseCount != 0) {
    coarseRhs.Resize(coarseCount * dofsPerNode, T(0.0));
    coarseSol.Resize(coarseCount * dofsPerNode, T(0.0));
  }
}

template <class T>
HierarchyLevel<T>& HierarchyLevel<T>::MakeNext(std::unique_ptr<CRS_Matrix<T>> sys,
                                               std::unique_ptr<CRS_Matrix<Double>> aux) {
  next = std::make_unique<HierarchyLevel>(index + 1, kind);
  next->logging = logging;
  // Ownership passes from the unique pointers to the new level, which deletes both matrices
  // because own is true.
  next->SetMatrices(sys.release(), aux.release(), true);
  return *next;
}

template <class T>
bool HierarchyLevel<T>::SetupDirectSolver(const AMGSettings& settings) {
  // Only PARDISO gets past this switch; every other type raises an error.
  switch (settings.directSolverType) {
  case PARDISO:
    break;
  case NO_SOLVER:
    RaiseError("AMG: Please select a direct solver!");
  case DIRECT_LU:
    RaiseError("AMG: Please use Pardiso as direct solver, LU not yet used");
  default:
    RaiseError("Solver type not supported as direct solver in AMG");
  }
  // On level 0 this reorders the caller's own matrix. Cycle later passes the same matrix to Solve.
  if (sysMat->GetSubFormat() != LEX)
    sysMat->ConvertToSubFormat(LEX);
  directSolver.reset(GenerateSolverPrimitive(*sysMat, directSolverInfo));
  directSolver->Setup(*sysMat);
  return true;
}

template <class T>
bool HierarchyLevel<T>::CoarseNodalMatrices(std::unique_ptr<CRS_Matrix<T>>& coarseSys,
                                            std::unique_ptr<CRS_Matrix<Double>>& coarseAux) {
  const CRS_Matrix<Double>& P = *transfer->GetP();
  if constexpr (IsComplexV<T>) {
    // The nodal Galerkin product has no complex form.
    StdVector<UInt> rp, ci;
    StdVector<Double> v;
    sysMat->MultTriple_MKL(CRS_Matrix<Double>(0, 0, 0), P, rp, ci, v, 1, false);
  } else {
    // P^T, kept as the restriction of the cycle, and P^T A P from it.
    const OrderedCsr p = OrderedView(P);
    CsrArrays pt = TransposeCsr(p.view);
    const OrderedCsr a = OrderedView(*sysMat);
    CsrArrays spare;
    // The product reads pt through a view, so pt may be moved into the restriction only
    // afterwards.
    coarseSys = MatrixFromArrays(TripleProduct(pt.View(), a, p.view, &spare), LEX);
    restriction = MatrixFromArrays(std::move(pt), LEX);
    // Scalar unknowns with an auxiliary matrix of the same entries (the
    // usual aux = A): the same product, so its result is copied.
    if (kind == 0 && (auxCopiesSys || SameEntries(a, OrderedView(*auxMat)))) {
      // Into the product's spare storage, whose pages are already in use.
      coarseAux = DiagonalFirstCopy(*coarseSys, std::move(spare));
      // True spares the next level the entry comparison, as its auxiliary matrix is then known to
      // equal its system matrix.
      return true;
    }
  }
  coarseAux = GalerkinProduct(*auxMat, *transfer->GetPAux(), 1, LEX_DIAG_FIRST);
  return false;
}

template <class T>
bool HierarchyLevel<T>::Setup(const AMGSettings& settings, int badSteps) {
  if (sysMat == nullptr || auxMat == nullptr)
    return false;
  logging = settings.logging;
  CreateTopology(settings.alpha, settings.strongDiagRatio, settings.forceFineRatio);
  const int nc = topology->Split(settings.maxCoarseDepend, settings.gamma);
  const int nf = int(auxMat->GetNumRows());
  // Unknowns per node follow from the row counts: 300 system rows over 100 auxiliary rows give 3.
  // An empty auxiliary matrix gives 1 and avoids the division by zero.
  const UInt dofsPerNode = nf > 0 ? sysMat->GetNumRows() / UInt(nf) : 1;
  AllocateVectors(nf, nc < settings.minSystemSize ? 0 : nc, dofsPerNode);
  // Counts bad steps in a row. With a ratio of 0.8 and 1000 fine nodes, 850 coarse nodes add one
  // to badSteps, while 500 set the count back to 0.
  const int bad = double(nc) >= double(nf) * settings.badCoarseningRatio ? badSteps + 1 : 0;
  // A step without any coarse node ends the coarsening too.
  if (nc < settings.minSystemSize || bad > settings.numBadCoarsenings || nc == nf || nc == 0) {
    topology.reset();
    return SetupDirectSolver(settings);
  }
  CreateSmoother(settings);
  transfer = std::make_unique<TransferOperator>();
  if (!transfer->CreateOperators(*sysMat, *auxMat, topology.get(), nullptr,
                                 settings.interpolationType, kind))
    return false;
  // One row of P with differing weights, such as 0.3 and 0.7, leaves the list empty for the whole
  // of P; the cycle then passes null and P's own values are used.
  if (transfer->GetP())
    pWeights = UniformRowWeights(*transfer->GetP());
  if (!settings.keepTopology)
    topology.reset();
  std::unique_ptr<CRS_Matrix<T>> coarseSys;
  std::unique_ptr<CRS_Matrix<Double>> coarseAux;
  const bool copied = CoarseNodalMatrices(coarseSys, coarseAux);
  HierarchyLevel& coarse = MakeNext(std::move(coarseSys), std::move(coarseAux));
  // Must follow MakeNext, whose SetMatrices clears the flag, and precede the coarse Setup, which
  // reads it.
  coarse.auxCopiesSys = copied;
  // A false from any coarser level travels up through all the calls to AMGSolver::Setup, which
  // then drops the hierarchy.
  return coarse.Setup(settings, bad);
}

template <class T>
bool HierarchyLevel<T>::SetupEdge(const AMGSettings& settings, int badSteps) {
  if (sysMat == nullptr || auxMat == nullptr)
    return false;
  logging = settings.logging;
  // Each edge is one unknown, so edge i belongs to row i of the system matrix.
  if (edges.GetSize() != sysMat->GetNumRows())
    RaiseError("AMG: " << edges.GetSize() << " edges for a system matrix of "
               << sysMat->GetNumRows() << " rows");
  if (sysMat->GetSubFormat() != LEX_DIAG_FIRST) {
    // Only the indicator changes, so every row must already lead with its diagonal.
    if (FirstRowNotDiagonalFirst(*sysMat) != sysMat->GetNumRows())
      RaiseError("AFW-Smoother: system matrix expected to be LEX_DIAG_FIRST");
    sysMat->SetSubFormat(LEX_DIAG_FIRST);
  }
  CreateAgglomerate();
  CreateSmoother(settings);
  transfer = std::make_unique<TransferOperator>();
  transfer->CreateNodalRestriction(*auxMat, *agglomerate);
  // The coarse edges are read off the couplings of this matrix, so it is needed even before the
  // decision to stop.
  auto coarseAux = GalerkinProduct(*auxMat, *transfer->GetRAux(), 2, LEX_DIAG_FIRST);
  const UInt nce = agglomerate->CreateCoarseEdges(*coarseAux);
  const UInt nfn = auxMat->GetNumRows();
  const int bad = double(nce) >= double(nfn) * settings.badCoarseningRatio ? badSteps + 1 : 0;
  if (int(nce) < settings.minSystemSize || bad > settings.numBadCoarsenings || nce == nfn ||
      nce == 0) {
    agglomerate.reset();
    coarseAux.reset();
    return SetupDirectSolver(settings);
  }
  // Relies on the coarse edges that CreateCoarseEdges has stored in the agglomerate.
  if (!transfer->CreateEdgeRestriction(edges, nodeNumbers, *agglomerate))
    return false;
  auto coarseSys = CoarseEdgeSystem(*sysMat, *transfer);
  AllocateVectors(edges.GetSize(), transfer->GetR()->GetNumRows(), 1);
  // Comes only after the smoother set-up and the coarse product, which both work on the
  // diagonal-first rows.
  sysMat->ConvertToSubFormat(LEX);
  HierarchyLevel& coarse = MakeNext(std::move(coarseSys), std::move(coarseAux));
  // Must precede the release of the agglomerate, which holds the node numbers passed here.
  coarse.SetEdges(transfer->GetCoarseEdges(), agglomerate->GetCoarseNodeNumbers());
  agglomerate.reset();
  return coarse.SetupEdge(settings, bad);
}

template <class T>
void HierarchyLevel<T>::Cycle(const Vector<T>& r, Vector<T>& z, int numPre, int numPost,
                              int cycles) {
  if (!next) {
    if (!directSolver)
      RaiseError("No direct solver provided...this shouldn't happen...Implementation Error!!");
    directSolver->Solve(*sysMat, r, z);
    return;
  }
  // Every level starts from zero, which the first smoothing sweep uses.
  z.Init();
  // With cycles = 2 and levels 0 to 3, level 1 is entered once, level 2 twice and the direct
  // solver on level 3 four times. A value of 1 gives one visit per level.
  const int reps = index == 0 ? 1 : cycles;
  const CRS_Matrix<Double>* P = transfer->GetP();
  const CRS_Matrix<Double>* R = transfer->GetR();
  for (int rep = 0; rep < reps; ++rep) {
    // Smoothing with an interpolation runs fused with the transfers where
    // the smoother can; the steps one by one give the same numbers.
    if (!P || !smoother->SmoothRestrict(*sysMat, r, z, numPre, rep == 0, *P, coarseRhs,
                                          PWeights())) {
      // Jacobi declines before it writes to z, for example for a single sweep that does not start
      // from zero, so these steps begin from unchanged values. Only the first repetition may
      // assume z = 0; later ones already carry a correction.
      smoother->SmoothSweeps(*sysMat, r, z, 0, numPre, rep == 0);
      sysMat->CompRes(residual, z, r);
      // Every nodal level above the coarsest keeps P^T (a complex nodal
      // hierarchy has one level only).
      (R ? R : restriction.get())->Mult(residual, coarseRhs);
    }
    // coarseSol may still hold the previous repetition's result; a level that has a coarser one
    // clears it on entry.
    next->Cycle(coarseRhs, coarseSol, numPre, numPost, cycles);
    if (!P || !smoother->ProlongSmooth(*sysMat, r, z, numPost, *P, coarseSol, PWeights())) {
      // Without P, as on edge levels, the transpose of R prolongs, so no second operator is
      // stored.
      if (P)
        P->MultAdd(coarseSol, z);
      else
        R->MultTAdd(coarseSol, z);
      smoother->SmoothSweeps(*sysMat, r, z, 1, numPost, false);
    }
  }
}

template <class T>
double HierarchyLevel<T>::SumNnz() const {
  // Summed as double, so the total cannot wrap around as an integer count could.
  return double(sysMat->GetNnz()) + (next ? next->SumNnz() : 0.0);
}

template <class T>
void HierarchyLevel<T>::Print(std::ostream& out) const {
  const double rows = sysMat->GetNumRows();
  const double nnz = sysMat->GetNnz();
  out << "  hierarchy level " << index << "\n";
  out << "  system matrix : size : " << sysMat->GetNumRows() << "x" << sysMat->GetNumCols() << "\n";
  out << "                : nnz  : " << sysMat->GetNnz() << "\n";
  out << "                : dens : " << nnz / rows / rows << "\n";
  // Entries from this level down relative to its own: levels with 1000, 300 and 100 entries report
  // 1.4 on the finest and 1 on the coarsest.
  out << "  complexity    : " << SumNnz() / nnz << "\n";
  if (next)
    next->Print(out);
}

// The header declares both instantiations extern, so the members are compiled here and exist for
// these two value types only.
template class HierarchyLevel<Double>;
template class HierarchyLevel<Complex>;

} // namespace Tessaron
