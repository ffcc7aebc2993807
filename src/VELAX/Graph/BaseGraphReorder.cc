/*
 * Computes a new numbering of the graph's rows and leaves it in perm as 1-based new numbers,
 * indexed by the old 0-based row. One path turns the CSR arrays into a nodal graph and runs METIS
 * nested dissection on it; the other lends the row lists to Sloan and then puts them back into
 * 0-based form.
 */
#include <cstdint>
#include <limits>

#include <metis.h>

#include "Utils/NumericLibraries.hh"
#include "VELAX/Graph/BaseGraph.hh"
#include "VELAX/Ordering/Sloan.hh"

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(MetisLibrary, METIS_MeshToNodal);
VRT_LAZY_FUNCTION(MetisLibrary, METIS_SetDefaultOptions);
VRT_LAZY_FUNCTION(MetisLibrary, METIS_NodeND);
VRT_LAZY_FUNCTION(MetisLibrary, METIS_Free);

} // namespace

// The casts below pass UInt arrays directly as idx_t arrays, which needs equal widths.
static_assert(sizeof(idx_t) == sizeof(UInt), "METIS must be built with 32-bit indices");

void BaseGraph::ReorderMetis(Permutation& perm) {
  if (nnz_ > UInt(std::numeric_limits<idx_t>::max()) || numRows_ > UInt(std::numeric_limits<idx_t>::max()))
    RaiseError("BaseGraph::Reorder: a graph of " << numRows_ << " rows and " << nnz_
               << " entries exceeds the index range of METIS");
  BuildCSR();
  // Rows are handed over as elements and indices as nodes: two indices are
  // linked whenever some row holds both.
  idx_t numElems = static_cast<idx_t>(numRows_);
  idx_t numNodes = static_cast<idx_t>(std::max(nnz_, numRows_));
  idx_t numbering = 0;
  idx_t* xadj = nullptr;
  idx_t* adjncy = nullptr;
  int status = METIS_MeshToNodal(&numElems, &numNodes, reinterpret_cast<idx_t*>(rowPtr_),
                                 reinterpret_cast<idx_t*>(colInd_), &numbering, &xadj, &adjncy);
  if (status != METIS_OK)
    RaiseError("cannot convert mesh to metis graph: " << status);
  idx_t options[METIS_NOPTIONS];
  METIS_SetDefaultOptions(options);
  options[METIS_OPTION_NUMBERING] = 0;
  options[METIS_OPTION_DBGLVL] = 0;
  idx_t numVertices = static_cast<idx_t>(numRows_);
  std::vector<idx_t> scratch(numRows_);
  // The last argument receives the map from old row to new row, the direction perm needs; scratch
  // takes the opposite map and is dropped.
  status = METIS_NodeND(&numVertices, xadj, adjncy, nullptr, options, scratch.data(),
                        reinterpret_cast<idx_t*>(perm.GetPointer()));
  // METIS allocated both arrays, so its own function frees them, ahead of the status test so that
  // a failure does not leak them.
  METIS_Free(xadj);
  METIS_Free(adjncy);
  if (status != METIS_OK)
    RaiseError("cannot reorder metis graph: " << status);
  for (UInt i = 0; i < numRows_; ++i)
    perm[i] += 1;
}

void BaseGraph::ReorderSloan(Permutation& perm) {
  // The ordering sees 1-based neighbour lists without the node itself.
  std::vector<bool> hadDiagonal(numRows_, false);
  for (UInt i = 0; i < numRows_; ++i) {
    std::vector<UInt>& row = rows_[i];
    for (std::size_t k = 0; k < row.size(); ++k)
      if (row[k] == i) {
        row.erase(row.begin() + k);
        hadDiagonal[i] = true;
        break;
      }
    for (UInt& c : row)
      ++c;
  }
  Sloan sloan(&rows_, &perm);
  sloan.Reorder();
  double oldProfile = 0, newProfile = 0;
  sloan.GetReduction(oldProfile, newProfile);
  // Rows keep their places unless the profile really shrinks; a tie also gives the identity.
  if (newProfile >= oldProfile)
    for (UInt i = 0; i < numRows_; ++i)
      perm[i] = i + 1;
  for (UInt i = 0; i < numRows_; ++i) {
    std::vector<UInt>& row = rows_[i];
    for (UInt& c : row)
      --c;
    // The diagonal returns at the end of the list, so the order can change: row 2 with 0, 2, 5 is
    // lent out as 1, 6 and comes back as 0, 5, 2.
    if (hadDiagonal[i])
      row.push_back(i);
  }
}

} // namespace Tessaron
