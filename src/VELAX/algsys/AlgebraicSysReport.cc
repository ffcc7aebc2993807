// The set-up report in the run information: functions and SBM blocks
// (WriteEquationInfo), and the blocks of every matrix (WriteMatrixInfo).

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/VBR_Matrix.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

namespace {

using NodePtr = std::shared_ptr<ParamNode>;

template <class V>
void Put(const NodePtr& parent, const char* key, const V& value) {
  parent->Get(key)->SetValue(value);
}

// T must match the block's entry type: the cast to a reference throws std::bad_cast on a mismatch,
// so the caller picks T from GetEntryType.
template <class T>
void PutBlockRowStatistics(const NodePtr& node, const StdMatrix& block) {
  const auto& vbr = dynamic_cast<const VBR_Matrix<T>&>(block);
  UInt rows = 0, cols = 0, count = 0;
  vbr.GetDiagBlockInfo(rows, cols, count);
  Put(node, "numBlockRows", rows);
  Put(node, "numBlockCols", cols);
  Put(node, "numBlocks", count);
  Put(node, "avgRowBlockSize", 1.0 / Double(vbr.GetBlockRowFactor()));
  Put(node, "numNonZerosEff", vbr.GetNumValues());
  Put(node, "numOffDiagEntries", vbr.GetNumOffDiagEntries());
}

} // namespace

// Free equations come first in each function's numbering and Dirichlet ones follow, so two numbers
// describe the split: 100 equations with the last free one at 90 leave 10 Dirichlet equations.
void AlgebraicSys::WriteEquationInfo() {
  const NodePtr setup = infoNode->Get("setup", ParamNode::INSERT);
  const NodePtr functions = setup->Get("feFunctions", ParamNode::INSERT);
  UInt totalEqns = 0, totalFree = 0, totalDirichlet = 0;
  for (const auto& [id, name] : fctNames) {
    const NodePtr fct = functions->Get("function", ParamNode::APPEND);
    const UInt numEqns = fctNumEqns[id], lastFree = fctLastFreeEqn[id];
    Put(fct, "id", id);
    Put(fct, "name", name);
    Put(fct, "numEqns", numEqns);
    Put(fct, "lastFreeEqn", lastFree);
    Put(fct, "numDirichlet", UInt(numEqns - lastFree));
    const NodePtr used = fct->Get("usedInBlocks", ParamNode::INSERT);
    // Looking up with find leaves fctBlocks unchanged; a function without an entry keeps an empty
    // usedInBlocks node.
    const auto it = fctBlocks.find(id);
    if (it != fctBlocks.end())
      for (UInt b : it->second)
        Put(used->Get("block", ParamNode::APPEND), "id", b);
    totalEqns += numEqns;
    totalFree += lastFree;
    totalDirichlet += numEqns - lastFree;
  }
  // These totals add up the functions, while the block sizes below are read from the blocks
  // themselves.
  Put(functions, "totalNumEqns", totalEqns);
  Put(functions, "totalNumFreeEqns", totalFree);
  Put(functions, "totalNumDirichlet", totalDirichlet);
  const NodePtr sbm = setup->Get("sbmBlocks", ParamNode::INSERT);
  for (UInt b = 0; b < numBlocks; ++b) {
    const NodePtr block = sbm->Get("block", ParamNode::APPEND);
    Put(block, "id", b);
    Put(block, "size", blocks[b]->numEqns);
    Put(block, "lastFreeIndex", blocks[b]->lastFreeIndex);
  }
}

// Bandwidths and orderings come from the graphs and not from the matrices, so this has to run
// while graphManager still exists.
void AlgebraicSys::WriteMatrixInfo() {
  if (!graphManager)
    RaiseError("AlgebraicSys::WriteMatrixInfo needs the graphs: it runs before CreateLinSys ends");
  const NodePtr matrices =
      infoNode->Get("setup", ParamNode::INSERT)->Get("matrices", ParamNode::INSERT);
  matrices->SetComment("Memory is in MByte");
  // Walks the coupled block pairs of each matrix type. A type whose matrix is null still gets its
  // node and totals, but no block entries.
  for (const auto& [type, pairs] : blockCouplings) {
    const SBM_Matrix* mat = GetMatrix(type);
    const NodePtr typeNode = matrices->Get(FEMatrixTypeEnum.ToString(type), ParamNode::INSERT);
    UInt totalRows = 0, totalCols = 0, totalNnz = 0;
    Double totalBytes = 0.0;
    for (const auto& [r, c] : pairs) {
      // A non-null block implies a non-null mat, which the IsSymmetric calls further down rely on.
      const StdMatrix* block = mat ? mat->GetPointer(r, c) : nullptr;
      if (!block)
        continue;
      const NodePtr node = typeNode->Get("matrix", ParamNode::APPEND);
      Put(node, "blockRow", int(r));
      Put(node, "blockCol", int(c));
      Put(node, "storageType", MatrixStorageTypeEnum.ToString(block->GetStorageType()));
      const UInt rows = block->GetNumRows(), cols = block->GetNumCols(), nnz = block->GetNnz();
      Put(node, "numRows", rows);
      Put(node, "numCols", cols);
      Put(node, "numNonZeros", nnz);
      // Both factors become Double before the product, since 100000 x 100000 would exceed a 32-bit
      // integer. As an example, 5000 entries in a 1000 x 1000 block give 0.5 per cent.
      Put(node, "fillLevelPerCent", 100.0 * Double(nnz) / (Double(rows) * Double(cols)));
      const Double bytes = block->GetMemoryUsage();
      Put(node, "memory", bytes / 1024.0 / 1024.0);
      totalBytes += bytes;
      // The entry type decides the template argument, because the helper casts to VBR_Matrix of
      // exactly that type.
      if (block->GetStorageType() == VARIABLE_BLOCK_ROW) {
        if (block->GetEntryType() == DOUBLE)
          PutBlockRowStatistics<Double>(node, *block);
        else
          PutBlockRowStatistics<Complex>(node, *block);
      }
      totalNnz += nnz;
      BaseGraph* graph = graphManager->GetGraph(r, c);
      // Bandwidths are reported only for diagonal blocks with isMultHarm unset; the other blocks
      // record the symmetry of the whole matrix instead.
      if (r != c || isMultHarm) {
        Put(node, "symCounterPart", mat->IsSymmetric());
      } else {
        UInt lower = 0, upper = 0, average = 0;
        // The three results share one type, so swapping lower and upper would still compile.
        graph->GetBandWith(lower, upper, average);
        Put(node, "upperBandWidth", upper);
        Put(node, "lowerBandWidth", lower);
        Put(node, "avgBandWidth", average);
        Put(node, "symCounterPart", std::string("no"));
        // Rows and columns are summed in this branch only, so couplings do not count a block's
        // size again: diagonal blocks of 100 and 20 rows give 120, whatever couplings exist.
        totalRows += rows;
        totalCols += cols;
      }
      Put(node, "orderingType", ReorderingTypeEnum.ToString(graph->GetReorderingType()));
    }
    Put(typeNode, "totalNumRows", totalRows);
    Put(typeNode, "totalNumCols", totalCols);
    Put(typeNode, "totalNumNonZeros", totalNnz);
    // Entries of coupling blocks are in totalNnz, so the ratio describes the assembled matrix:
    // 1440 entries in 120 x 120 give 10 per cent.
    Put(typeNode, "totalFillLevelPerCent",
        100.0 * Double(totalNnz) / (Double(totalCols) * Double(totalRows)));
    Put(typeNode, "totalMemory", totalBytes / 1024.0 / 1024.0);
  }
}

} // namespace Tessaron
