// Creation of the linear system: the block matrices of every matrix type
// with their patterns from the graphs (shared through the pattern pool),
// the vectors and the solver views, the Dirichlet handler, the solver and
// the preconditioner; zeroing before each assembly.

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/PatternPool.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/algsys/GenerateIDBC_HandlerObject.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generatesolver.hh"

namespace Tessaron {

namespace {

const char* const NOT_CREATED =
    "Matrices were not created yet. Please call AlgebraicSys::CreateLinSys() first!";

//! The harmonic band: the coupling width when all harmonics couple, else
//! half of it below the diagonal.
UInt HarmonicBandWidth(UInt couplingWidth, bool fullCoupling) {
  // The test for 0 comes first because UInt is unsigned and 0 - 1 would wrap to a huge band. A
  // coupling width of 5 gives (5 - 1) / 2 = 2 neighbouring blocks on each side without full
  // coupling, and 5 with it.
  return fullCoupling ? couplingWidth : (couplingWidth > 0 ? (couplingWidth - 1) / 2 : 0);
}

bool DriverFullCoupling() {
  const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
  if (!driver)
    RaiseError("A multiharmonic system needs an analysis driver, but the domain has none");
  return driver->IsFullHarmonicCoupling();
}

} // namespace

// Runs once, after registration, while the graphs still exist. The order matters: the matrices and
// the Dirichlet handler read the graphs, the vectors take their layout from the system matrix, and
// the solver views refer to all of these. CreateSolver, CreatePrecond and the Init methods raise
// an error until this has finished.
void AlgebraicSys::CreateLinSys() {
  if (!registrationFinished)
    RaiseError("AlgebraicSys::CreateLinSys() may just be called after registration was finished "
               << "using AlgebraicSys::FinishRegistration()");
  if (linSysCreated || !graphManager)
    RaiseError("AlgebraicSys::CreateLinSys: the linear system is already created");
  // This must come before the pool is built and the matrices are generated, since both steps read
  // the flag.
  if (staticCondensation)
    usePatternPool = false;
  const UInt h = isMultHarm ? GetDriverNumHarmonicBlocks() : 0;
  if (usePatternPool) {
    patternPool = new PatternPool();
    if (isMultHarm) {
      const UInt w = HarmonicBandWidth(solStrategy->GetHarmonicCouplingWidth(), DriverFullCoupling());
      // Id 0 marks a block whose pattern is not in the pool yet. Only pairs within the band are
      // entered: with h = 5 and w = 2, row 0 pairs with columns 1 and 2, and row 4 has no partner
      // to its right because j < h cuts the band off.
      for (UInt i = 0; i < h; ++i) {
        poolPatternIds[{i, i}] = 0;
        for (UInt j = i + 1; j <= i + w && j < h; ++j) {
          poolPatternIds[{i, j}] = 0;
          poolPatternIds[{j, i}] = 0;
        }
      }
    } else {
      for (UInt i = 0; i < numBlocks; ++i)
        for (UInt j = 0; j < numBlocks; ++j)
          poolPatternIds[{i, j}] = 0;
    }
  }
  const MatrixEntryType matEntry = complexMatrices ? COMPLEX : DOUBLE;
  const MatrixEntryType vecEntry = complexVectors ? COMPLEX : DOUBLE;
  // With the pool in use, the first matrix type that has a block stores its pattern, and the later
  // types refer to that same pattern.
  for (FEMatrixType type : matrixTypes)
    feMatrices[type] = GenerateSBM_Matrix(type, matEntry, usePatternPool);

  if (programOptions && programOptions->IsDetailed())
    WriteMatrixInfo();

  // The penalty handler needs no graphs, but the other two take graphManager, so this has to stay
  // ahead of its deletion below. The last harmonic argument counts the diagonal block plus the
  // band on one side, for example 2 + 1 = 3 for a coupling width of 5 without full coupling.
  if (usePenalty) {
    idbcHandler = GenerateIDBC_HandlerObject(blockNumFixed, matEntry);
  } else if (isMultHarm) {
    const UInt c = solStrategy->GetHarmonicCouplingWidth();
    idbcHandler = GenerateIDBC_HandlerObject(matrixTypes, graphManager, blockNumFixed, matEntry, c,
                                             HarmonicBandWidth(c, DriverFullCoupling()) + 1);
  } else {
    idbcHandler = GenerateIDBC_HandlerObject(matrixTypes, graphManager, blockNumFixed, matEntry);
  }

  SBM_Matrix& system = *feMatrices[SYSTEM];
  auto makeBlockVector = [&]() {
    BaseVector* v = GenerateVectorObject(system, vecEntry);
    auto* blockVec = dynamic_cast<SBM_Vector*>(v);
    if (!blockVec) {
      // The object has no other owner here, so it is released before the error leaves the lambda.
      delete v;
      RaiseError("Invalid cast attempt!");
    }
    return blockVec;
  };
  rhs = makeBlockVector();
  sol = makeBlockVector();
  const UInt n = isMultHarm ? h : numBlocks;
  // Each block gets its own subvector shaped after the diagonal block, which therefore has to
  // exist even if an equation block couples only to others.
  for (UInt i = 0; i < n; ++i) {
    const StdMatrix* diag = system.GetPointer(i, i);
    if (!diag)
      RaiseError("SBM-Block was not initialized");
    sol->SetSubVector(static_cast<SingleVector*>(GenerateVectorObject(*diag, vecEntry)), i);
    rhs->SetSubVector(static_cast<SingleVector*>(GenerateVectorObject(*diag, vecEntry)), i);
  }
  // Static condensation eliminates the last block on element level, so the solver sees one block
  // less: 4 blocks give views of 3. The full matrix and vectors keep the last block.
  const UInt views = staticCondensation ? numBlocks - 1 : n;
  sysMat = new SBM_Matrix(system, views, views);
  solverRhs = new SBM_Vector(*rhs, views);
  solverSol = new SBM_Vector(*sol, views);

  delete graphManager;
  // The null pointer also makes a second call fail at the check on entry.
  graphManager = nullptr;
  linSysCreated = true;
}

// Fills block (r, c) of the matrix using graph (gr, gc). The two pairs differ for harmonic blocks
// below the diagonal, which take the graph of their mirrored block.
void AlgebraicSys::CreateSubMatrix(SBM_Matrix& mat, UInt r, UInt c, UInt gr, UInt gc,
                                   MatrixEntryType entryType, MatrixStorageType storage,
                                   UInt numRows, UInt numCols, bool usePool) {
  const BaseGraph* graph = graphManager->GetGraph(gr, gc);
  mat.SetSubMatrix(r, c, entryType, storage, numRows, numCols, graph->GetNnz(), false, false);
  StdMatrix* block = mat.GetPointer(r, c);
  if (!usePool) {
    block->SetSparsityPattern(*graph);
    return;
  }
  // This is a reference into the map, so the assignment after the transfer records the new id for
  // the next matrix type.
  UInt& id = poolPatternIds[{r, c}];
  if (id != 0) {
    block->SetSparsityPattern(patternPool, id);
  } else {
    block->SetSparsityPattern(*graph);
    id = block->TransferPatternToPool(patternPool);
  }
}

// The caller owns the returned matrix. If creating a block fails, the half-built matrix is deleted
// and the error is passed on.
SBM_Matrix* AlgebraicSys::GenerateSBM_Matrix(FEMatrixType type, MatrixEntryType entryType,
                                             bool usePool) {
  if (isMultHarm) {
    const UInt h = GetDriverNumHarmonicBlocks();
    auto* mat = new SBM_Matrix(h, h, false);
    try {
      // All harmonic blocks are square with the same size, the number of free equations of block
      // 0, since every harmonic repeats the same unknowns.
      const UInt s = LastFree(0);
      const UInt w = HarmonicBandWidth(solStrategy->GetHarmonicCouplingWidth(), DriverFullCoupling());
      for (UInt i = 0; i < h; ++i)
        for (UInt j = i; j <= i + w && j < h; ++j) {
          CreateSubMatrix(*mat, i, j, i, j, entryType, SPARSE_NON_SYM, s, s, usePool);
          if (i != j)
            CreateSubMatrix(*mat, j, i, i, j, entryType, SPARSE_NON_SYM, s, s, usePool);
        }
    } catch (...) {
      delete mat;
      throw;
    }
    return mat;
  }
  auto* mat = new SBM_Matrix(numBlocks, numBlocks, symmetricCouplings);
  try {
    for (const auto& [r, c] : blockCouplings[type]) {
      // With symmetric couplings only the blocks on and above the diagonal are created, so code
      // using GetPointer must expect missing lower blocks.
      if (c < r && symmetricCouplings)
        continue;
      MatrixStorageType storage = SPARSE_NON_SYM;
      // Only diagonal blocks of a symmetric system use the storage the strategy asks for. The last
      // one under static condensation, which receives the inverted element blocks, is stored in
      // block rows instead.
      if (r == c && symmetricCouplings)
        storage = (staticCondensation && r == numBlocks - 1) ? VARIABLE_BLOCK_ROW
                                                             : solStrategy->GetStorageType(r);
      CreateSubMatrix(*mat, r, c, r, c, entryType, storage, LastFree(r), LastFree(c), usePool);
    }
  } catch (...) {
    delete mat;
    throw;
  }
  return mat;
}

void AlgebraicSys::CreateSolver() {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (solver)
    RaiseError("AlgebraicSys::CreateSolver: the solver is already created");
  const NodePtr list = paramNode->Get("solverList");
  const NodePtr info = infoNode->Get("solver");
  // The solver works either on the leading block alone or on the whole view, and CreatePrecond
  // makes the same choice so that both act on the same matrix.
  const BaseMatrix& mat =
      solveOnFirstBlock ? static_cast<const BaseMatrix&>(*sysMat->GetPointer(0, 0)) : *sysMat;
  solver = GenerateSolver(mat, solStrategy, list, info);
}

void AlgebraicSys::CreatePrecond() {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (precond)
    RaiseError("AlgebraicSys::CreatePrecond: the preconditioner is already created");
  const NodePtr list = paramNode->Get("precondList");
  const NodePtr info = infoNode->Get("precond");
  const std::string id = solStrategy->GetPrecondId();
  if (solveOnFirstBlock)
    precond = GeneratePrecondObject(*sysMat->GetPointer(0, 0), id, list, info);
  else
    precond = GeneratePrecondObject(*sysMat, id, list, info);
}

// NO_FE_MATRIX selects all matrices, and a type that is not registered changes nothing. The
// handler is zeroed together with the matrix because element assembly adds to both.
void AlgebraicSys::InitMatrix(FEMatrixType type, int) {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  for (FEMatrixType t : matrixTypes)
    if (type == NO_FE_MATRIX || t == type) {
      feMatrices[t]->Init();
      idbcHandler->InitMatrix(t);
    }
}

// Zeroes whole blocks, so functions that share a block with fct lose their entries too. A function
// without blocks is left alone without an error.
void AlgebraicSys::InitBlocksOf(SBM_Vector& vec, int fct) {
  if (fct == -1) {
    vec.Init();
    return;
  }
  if (isMultHarm)
    RaiseError("This branch of AlgebraicSys::InitSol is notmeant to be reached in a multiharmonic "
               << "analysis!");
  // Has to precede the cast to UInt, which would turn -2 into a large positive id.
  if (fct < 0)
    RaiseError("AlgebraicSys: function id " << fct << " is neither -1 (all) nor a function");
  CheckFct(UInt(fct), "InitRHS");
  const auto it = fctBlocks.find(fct);
  if (it == fctBlocks.end())
    return;
  for (UInt b : it->second)
    vec.GetSubVector(b).Init();
}

void AlgebraicSys::InitRHS(int fct) {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  InitBlocksOf(*rhs, fct);
}

void AlgebraicSys::InitSol(int fct) {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  InitBlocksOf(*sol, fct);
}

} // namespace Tessaron
