#ifndef TESSARON_VELAX_ALGSYS_ALGEBRAICSYS_HH
#define TESSARON_VELAX_ALGSYS_ALGEBRAICSYS_HH

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "General/MatrixTypes.hh"
#include "General/SolverTypes.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "VELAX/SBMBlockDefinition.hh"

namespace Tessaron {

class BaseIDBC_Handler;
class BaseMatrix;
class BasePrecond;
class BaseSBMPrecond;
class BaseSolver;
template <class T> class CRS_Matrix;
class GraphManager;
class ParamNode;
class PatternPool;
class SBM_Matrix;
class SBM_Vector;
class SolStrategy;
class StdMatrix;

//! The algebraic system of one partial differential equation, between the
//! finite-element side and the linear algebra. Its life, in this order:
//! construction; Init; RegisterFct and SetFctNumEqns for every function;
//! DefineSBMBlock for every block; FinishRegistration; RegisterFctCoupling
//! and AddElementToGraph for the couplings; FinaliseGraphs (storage check,
//! reordering); CreateLinSys, InitMatrix, CreateSolver, CreatePrecond,
//! InitRHS, InitSol; element input; with the multigrid preconditioner (a
//! precondList entry "MG") SetMGAuxData, at any time before SetupPrecond;
//! SetupPrecond, SetupSolver, Solve and GetSolutionVal.
//!
//! Equation numbers are 1-based per function; a negative number stands for
//! its magnitude and 0 for no equation. Within an SBM block rows 1 to
//! lastFreeIndex are free, the rows above carry Dirichlet values (with
//! penalty handling every row is free).
class AlgebraicSys {
public:
  using NodePtr = std::shared_ptr<ParamNode>;
  //! Per function id its equation numbers of one block.
  using BlockEquations = std::map<int, std::set<int>>;
  //! The block number DefineSBMBlock answers when it makes no block.
  static constexpr UInt NO_BLOCK = UInt(-1);

  AlgebraicSys(NodePtr paramNode, NodePtr infoNode, bool complexVectors, bool isMultHarm);
  virtual ~AlgebraicSys();
  AlgebraicSys(const AlgebraicSys&) = delete;
  AlgebraicSys& operator=(const AlgebraicSys&) = delete;

  // Registration.
  //! distinctGraphs must be false: the graphs do not support them.
  void Init(UInt numFcts, bool distinctGraphs);
  UInt RegisterFct(const std::string& name);
  void SetFctNumEqns(UInt fct, UInt numEqns, UInt lastFreeEqn);
  //! The equations of the functions that form the next block; NO_BLOCK
  //! when the first function's set is empty. inner marks the block of
  //! statically condensed equations.
  UInt DefineSBMBlock(const BlockEquations& equations, bool inner);
  void FinishRegistration();
  void RegisterFctCoupling(FEMatrixType type, bool symmetric, bool complex, int rowFct, int colFct);
  void AddElementToGraph(UInt rowFct, const StdVector<int>& rowEqns, UInt colFct,
                         const StdVector<int>& colEqns, FEMatrixType type, bool setCounterPart);
  void FinaliseGraphs();

  // Equation translation.
  //! Per equation its block and its 1-based row in the block (0, 0 for
  //! equation 0).
  void MapEqnsToSBMIndices(UInt fct, const StdVector<int>& eqns, StdVector<UInt>& blocks,
                           StdVector<UInt>& rows);
  //! Multiharmonic: the rows of the one block, every block number 0.
  void MapEqnsToHarmonicRows(UInt fct, const StdVector<int>& eqns, StdVector<UInt>& blocks,
                             StdVector<UInt>& rows);
  //! Multiharmonic: every equation once per listed harmonic block.
  void MapEqnsToHarmonicBlocks(UInt fct, const StdVector<int>& eqns, StdVector<UInt>& blocks,
                               StdVector<UInt>& rows, const StdVector<UInt>& harmonics);
  //! Entry e - 1 of both outputs: block and row of equation e of fct.
  void GetFctSBMIndices(UInt fct, StdVector<UInt>& blocks, StdVector<UInt>& rows);

  //! Multiharmonic: the harmonic blocks over which AddElementToGraph
  //! spreads every equation (the assembly's choice).
  void SetHarmonicBlocks(const StdVector<UInt>& harmonics) { harmonicBlocks = harmonics; }

  // Geometry handed over by the finite-element function.
  void SetEqnCoordinates(const StdVector<Vector<double>>& coords, UInt& dim);
  void SetEdgeData(const std::unordered_map<int, double>& weights,
                   const std::unordered_map<int, StdVector<UInt>>& nodeLists);
  //! What the function handed over: coordinates by row - 1 and their dofs
  //! per node, or per edge row - 1 its weight (length) and nodes.
  const StdVector<Vector<double>>& GetEqnCoordinates() const { return eqnCoordinates; }
  UInt GetGeometryDim() const { return geometryDim; }
  bool HasEdgeData() const { return hasEdgeData; }
  //! False when the row has no edge entry.
  bool GetEdgeData(int key, double& weight, StdVector<UInt>& nodes) const {
    const auto entry = edgeData.find(key);
    if (entry == edgeData.end())
      return false;
    weight = entry->second.weight;
    nodes = entry->second.nodes;
    return true;
  }

  // Storage check (run by FinaliseGraphs).
  void CheckStorageAndSolver();
  //! The reordering of a matrix node; Metis (and defaulted) when the node
  //! has none or says "default".
  static ReorderingType ReadReorderingType(const NodePtr& matrixNode, bool& defaulted);

  // Creation of the linear system.
  void CreateLinSys();
  //! Type 0 zeroes every matrix type; fct is not read.
  void InitMatrix(FEMatrixType type, int fct = -1);
  void CreateSolver();
  void CreatePrecond();
  void InitRHS(int fct = -1);
  void InitSol(int fct = -1);

  // Element input.
  void SetElementMatrix(FEMatrixType type, const Matrix<Double>& elemMat, UInt rowFct,
                        const StdVector<int>& rowEqns, UInt colFct, const StdVector<int>& colEqns,
                        bool setCounterPart, bool skipCondensation, bool sameEqns);
  void SetElementMatrix(FEMatrixType type, const Matrix<Complex>& elemMat, UInt rowFct,
                        const StdVector<int>& rowEqns, UInt colFct, const StdVector<int>& colEqns,
                        bool setCounterPart, bool skipCondensation, bool sameEqns);
  //! harmCouplings: codes rowHarmonic x numHarmonicBlocks + colHarmonic.
  void SetElementMatrix_MultHarm(FEMatrixType type, const Matrix<Complex>& elemMat, UInt rowFct,
                                 const StdVector<int>& rowEqns, UInt colFct,
                                 const StdVector<int>& colEqns, bool setCounterPart,
                                 const StdVector<UInt>& harmCouplings);
  //! A vector of one entry adds that entry to every free row.
  void SetElementRHS(const Vector<Double>& elemVec, UInt fct, const StdVector<int>& eqns,
                     int& harmonic);
  void SetElementRHS(const Vector<Complex>& elemVec, UInt fct, const StdVector<int>& eqns,
                     int& harmonic);
  void SetFncRHS(const Vector<Double>& vec, UInt fct);
  void SetFncRHS(const Vector<Complex>& vec, UInt fct);
  void SetNodeRHS(Double value, UInt fct, int eqn);
  void SetNodeRHS(const Complex& value, UInt fct, int eqn);
  void SetDirichlet(UInt fct, int eqn, const Double& value);
  void SetDirichlet(UInt fct, int eqn, const Complex& value);
  void SetDirichlet_MultHarm(UInt fct, int eqn, const Double& value, int& harmonic);
  void SetDirichlet_MultHarm(UInt fct, int eqn, const Complex& value, int& harmonic);

  // Set-up, solve and read-out.
  //! The multigrid auxiliary data that SetupPrecond hands to the MG
  //! preconditioner's SetupAux with block (0, 0): the auxiliary (nodal)
  //! matrix, the kind (0 scalar nodal problem, 1 nodal with several
  //! unknowns per node, 2 edge elements) and, for kind 2, the two node
  //! numbers of every edge unknown and the node number of every row of the
  //! auxiliary matrix. Without it SetupPrecond refuses the MG
  //! preconditioner.
  //! Ownership: the system keeps a copy of its own, made at this call, so
  //! the caller's matrix may go or change afterwards (changes reach the
  //! multigrid only through a new call). The copy holds the entries of a
  //! real sparse square matrix: sparseNonSym (CRS) in any sub-format, or
  //! sparseSym (SCRS), whose mirrored triangle is filled in; the copy is
  //! stored with the diagonal first in every row (LEX_DIAG_FIRST), as the
  //! multigrid needs it. Every row must store its diagonal. Other storage
  //! types, complex entries, a non-square matrix and a kind above 2 are
  //! refused, naming what was given. A new call replaces the data; the
  //! copy that the preconditioner still borrows stays until the next
  //! SetupPrecond. The data is used only when the preconditioner list holds
  //! MG.
  void SetMGAuxData(const BaseMatrix& auxMatrix, UInt kind, const StdVector<StdVector<UInt>>& edges,
                    const StdVector<UInt>& nodeNumbers);
  //! The system's copy of the auxiliary matrix, null before SetMGAuxData.
  const CRS_Matrix<Double>* GetMGAuxMatrix() const { return mgAuxMatrix.get(); }
  UInt GetMGAuxKind() const { return mgAuxKind; }
  //! With MG: SetupAux with block (0, 0) and the data of SetMGAuxData.
  void SetupPrecond();
  void SetupSolver();
  void Solve(bool setIDBC, bool deltaIDBC);
  //! Block i of out: every equation of function i, Dirichlet equations
  //! with their value when withIDBC is set, else 0.
  void GetSolutionVal(SBM_Vector& out, bool withIDBC, bool deltaIDBC);

  // Export and reports.
  void ExportLinSys(bool atSetup, bool beforeSolve, bool afterSolve);
  void WriteEquationInfo();
  void WriteMatrixInfo();

  // Read access for the owner (assembly, Dirichlet set-up) and inspection.
  UInt GetNumFcts() const { return numFcts; }
  UInt GetNumBlocks() const { return numBlocks; }
  const SBMBlockDefinition& GetBlockDefinition(UInt block) const;
  const StdVector<UInt>& GetBlockNumFixed() const { return blockNumFixed; }
  bool IsStaticCondensation() const { return staticCondensation; }
  bool IsMultHarm() const { return isMultHarm; }
  bool UsePenalty() const { return usePenalty; }
  bool IsSolveOnFirstBlock() const { return solveOnFirstBlock; }
  bool HasSymmetricCouplings() const { return symmetricCouplings; }
  bool IsBlockSymmetric(UInt block) const;
  bool IsFctSymmetric(UInt fct) const;
  bool UsesPatternPool() const { return usePatternPool; }
  bool HasComplexMatrices() const { return complexMatrices; }
  const std::set<FEMatrixType>& GetMatrixTypes() const { return matrixTypes; }
  const std::set<std::pair<UInt, UInt>>& GetBlockCouplings(FEMatrixType type);
  const std::map<std::pair<UInt, UInt>, UInt>& GetPoolPatternIds() const { return poolPatternIds; }
  std::shared_ptr<SolStrategy> GetSolStrategy() const { return solStrategy; }
  //! The equation's parameter node the system was built with.
  NodePtr GetParamNode() const { return paramNode; }
  //! The matrix of a type, null when the type is not in use.
  SBM_Matrix* GetMatrix(FEMatrixType type) const;
  SBM_Vector* GetRHS() const { return rhs; }
  SBM_Vector* GetSol() const { return sol; }
  //! What the solver sees.
  SBM_Matrix* GetSysMat() const { return sysMat; }
  SBM_Vector* GetSolverRHS() const { return solverRhs; }
  SBM_Vector* GetSolverSol() const { return solverSol; }
  //! The owner combines the Dirichlet companions (elimination) or adapts
  //! the system matrix (penalty) through the handler once assembly is done.
  BaseIDBC_Handler* GetIDBCHandler() const { return idbcHandler; }
  BaseSolver* GetSolver() const { return solver; }
  BasePrecond* GetPrecond() const { return precond; }

private:
  using BlockLists = StdVector<StdVector<UInt>>;

  //! The translation of MapEqnsToSBMIndices into any row type.
  template <class R>
  void TranslateEqns(UInt fct, const StdVector<int>& eqns, StdVector<UInt>& blocks,
                     StdVector<R>& rows);
  //! Refuses a function id that is not below numFcts.
  void CheckFct(UInt fct, const char* operation) const;
  //! Refuses an equation beyond the function's count.
  void CheckEqn(UInt fct, UInt eqn, const char* operation) const;
  //! Block and row of one equation (its magnitude; 0 gives 0, 0).
  void MapEqn(UInt fct, int eqn, UInt& block, UInt& row);
  UInt GetDriverNumHarmonicBlocks() const;
  //! The number of free and Dirichlet rows of block b.
  UInt LastFree(UInt block) const { return blocks[block]->lastFreeIndex; }

  void CheckSingleBlockStorage();
  void CheckMultHarmStorage();

  SBM_Matrix* GenerateSBM_Matrix(FEMatrixType type, MatrixEntryType entryType, bool usePool);
  //! Creates block (r, c) with its pattern from graph (gr, gc), pooled under
  //! key (r, c) when the pool is on.
  void CreateSubMatrix(SBM_Matrix& mat, UInt r, UInt c, UInt gr, UInt gc, MatrixEntryType entryType,
                       MatrixStorageType storage, UInt numRows, UInt numCols, bool usePool);
  void InitBlocksOf(SBM_Vector& vec, int fct);

  //! Sorts the translated rows (or columns) of one element into the free
  //! and Dirichlet lists of their blocks.
  //! Empties the thread's lists and classifies its translated rows and
  //! columns.
  void ClassifyElement(UInt slot);
  void ClassifyEntries(const StdVector<UInt>& blockBuf, const StdVector<UInt>& indexBuf,
                       BlockLists& freePos, BlockLists& freeIdx, BlockLists& fixedPos,
                       BlockLists& fixedIdx);
  template <class T>
  void SetElementMatrixImpl(FEMatrixType type, const Matrix<T>& elemMat, UInt rowFct,
                            const StdVector<int>& rowEqns, UInt colFct,
                            const StdVector<int>& colEqns, bool setCounterPart,
                            bool skipCondensation, bool sameEqns);
  template <class T>
  void CondenseElement(Matrix<T>& elemMat, UInt slot);
  //! Steps of the scatter of one element into block (i, j) (lists li, lj).
  template <class T>
  void ScatterBlockPair(FEMatrixType type, const SBM_Matrix& target, const Matrix<T>& elemMat,
                        UInt i, UInt j, UInt li, UInt lj, UInt slot, bool setCounterPart);
  template <class T>
  void SetElementRHSImpl(const Vector<T>& elemVec, UInt fct, const StdVector<int>& eqns,
                         int harmonic);
  template <class T>
  void SetFncRHSImpl(const Vector<T>& vec, UInt fct);
  template <class T>
  void SetNodeRHSImpl(const T& value, UInt fct, int eqn);
  template <class T>
  void SetDirichletImpl(UInt fct, int eqn, const T& value);
  template <class T>
  void SetDirichletMultHarmImpl(UInt fct, int eqn, const T& value, int harmonic);
  //! The size checks of every element matrix.
  static void CheckElementSize(UInt numRows, UInt numCols, UInt numRowEqns, UInt numColEqns);

  //! Refuses a multigrid set-up whose auxiliary data are missing or do not
  //! fit block (0, 0) (first).
  void CheckMGAuxData(const StdMatrix* first) const;
  //! Sets up a block preconditioner block by block: an MG block with the
  //! auxiliary data (block 1 only, whose data they are), the others with
  //! their diagonal block.
  void SetupBlockPreconds(BaseSBMPrecond& blockwise);
  void EstimateConditionNumber();
  void CondenseRHS();
  void BackSubstitute();
  //! The solver's own verdict of its latest solve, true when it has none.
  bool SolverReportsSuccess() const;
  //! Under penalty, gives an iterative solver the penalty rows to weigh in
  //! its stopping norm and the right-hand side relNormRHS measures against.
  void SetPenaltyStopping(bool deltaIDBC);

  //! The base name of the export files, with the analysis position.
  std::string ExportBaseName(const NodePtr& settings) const;

  GraphManager* graphManager = nullptr;
  BaseSolver* solver = nullptr;
  BasePrecond* precond = nullptr;
  std::shared_ptr<SolStrategy> solStrategy;
  UInt numFcts = 0;
  UInt numBlocks = 0;
  bool registrationFinished = false;
  bool linSysCreated = false;
  StdVector<UInt> fctNumEqns;
  StdVector<UInt> fctLastFreeEqn;
  std::map<int, std::string> fctNames;
  std::map<int, bool> fctSymmetric;
  StdVector<StdVector<UInt>> fctEqnBlock;
  //! The same lists holding the row of each equation in its block (0 for
  //! none): a copy of eqnIndex that the element loops read with one array
  //! access instead of a hash lookup.
  StdVector<StdVector<UInt>> fctEqnRow;
  StdVector<SBMBlockDefinition*> blocks;
  std::map<int, std::set<UInt>> fctBlocks;
  StdVector<UInt> blockNumFixed;
  BaseIDBC_Handler* idbcHandler = nullptr;
  std::map<FEMatrixType, std::set<std::pair<int, int>>> fctCouplings;
  std::map<FEMatrixType, std::set<std::pair<UInt, UInt>>> blockCouplings;
  std::set<FEMatrixType> matrixTypes;
  NodePtr paramNode;
  NodePtr infoNode;
  bool usePenalty = false;
  bool staticCondensation = false;
  bool isMultHarm = false;
  StdVector<UInt> harmonicBlocks;
  bool complexMatrices = false;
  bool complexVectors = false;
  std::map<FEMatrixType, SBM_Matrix*> feMatrices;
  SBM_Matrix* sysMat = nullptr;
  SBM_Vector* rhs = nullptr;
  SBM_Vector* solverRhs = nullptr;
  SBM_Vector* sol = nullptr;
  SBM_Vector* solverSol = nullptr;
  StdVector<bool> blockSymmetric;
  PatternPool* patternPool = nullptr;
  std::map<std::pair<UInt, UInt>, UInt> poolPatternIds;
  bool usePatternPool = true;
  bool symmetricCouplings = true;
  bool solveOnFirstBlock = false;
  bool distinctGraphs = false;
  bool hasMGPrecond = false;
  //! The multigrid auxiliary matrix, the system's own copy (SetMGAuxData).
  std::shared_ptr<CRS_Matrix<Double>> mgAuxMatrix;
  //! The copy the preconditioner's hierarchy was last set up with, which it
  //! borrows until its next set-up, also after SetMGAuxData replaced it.
  std::shared_ptr<CRS_Matrix<Double>> mgAuxSetUp;
  StdVector<Vector<double>> eqnCoordinates;
  struct EdgeEntry {
    StdVector<UInt> nodes;
    double weight = 0.0;
  };
  std::unordered_map<int, EdgeEntry> edgeData;
  StdVector<StdVector<UInt>> mgAuxLists;
  StdVector<UInt> mgAuxValues;
  UInt geometryDim = 0;
  UInt mgAuxKind = 0;
  bool hasEdgeData = false;

  ThreadLocalStorage<BlockLists> freeRowPos, freeRowIdx, fixedRowPos, fixedRowIdx;
  ThreadLocalStorage<BlockLists> freeColPos, freeColIdx, fixedColPos, fixedColIdx;
  ThreadLocalStorage<StdVector<UInt>> rowBlockBuf, colBlockBuf, rowIndexBuf, colIndexBuf;
  //! The rows as the graph manager takes them.
  ThreadLocalStorage<StdVector<int>> rowGraphBuf, colGraphBuf;
  //! The values of one element block on their way into a matrix block.
  ThreadLocalStorage<StdVector<Double>> realBlockBuf;
  ThreadLocalStorage<StdVector<Complex>> complexBlockBuf;
  StdVector<Double>& BlockValues(UInt slot, Double) { return realBlockBuf[slot]; }
  StdVector<Complex>& BlockValues(UInt slot, const Complex&) { return complexBlockBuf[slot]; }
};

} // namespace Tessaron

#endif
