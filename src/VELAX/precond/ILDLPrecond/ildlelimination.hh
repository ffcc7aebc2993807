#ifndef TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLELIMINATION_HH
#define TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLELIMINATION_HH

// The row-by-row elimination shared by the incomplete LDL^T factorisers;
// they differ only in the rule that drops entries of a computed row.

#include <algorithm>
#include <limits>
#include <vector>

#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/utils/math/PivotCheck.hh"

namespace Tessaron {

//! The row of U being computed: a sorted singly linked list of its columns
//! with a value and a fill level per column. Index n is the head.
template <class T>
class ILDLRowList {
public:
  static constexpr UInt END = std::numeric_limits<UInt>::max();

  explicit ILDLRowList(UInt n) : head_(n), next_(n + 1, END), value_(n, T(0.0)), level_(n, 0) {}

  UInt Head() const { return head_; }
  UInt Next(UInt x) const { return next_[x]; }
  T& Value(UInt j) { return value_[j]; }
  UInt& Level(UInt j) { return level_[j]; }

  //! Appends j, greater than every column in the list; tail is the last one.
  void Append(UInt& tail, UInt j, const T& value, UInt level) {
    next_[tail] = j;
    next_[j] = END;
    value_[j] = value;
    level_[j] = level;
    tail = j;
  }

  //! Finds j from position prev on (columns after prev are searched in
  //! ascending order): true when present; otherwise j is inserted there.
  //! prev ends at j.
  bool FindOrInsert(UInt& prev, UInt j) {
    while (next_[prev] != END && next_[prev] < j)
      prev = next_[prev];
    if (next_[prev] == j) {
      prev = j;
      return true;
    }
    next_[j] = next_[prev];
    next_[prev] = j;
    prev = j;
    return false;
  }

  //! Unlinks every column for which drop(j) holds, clearing its cell;
  //! returns the number of columns that stay.
  template <class Drop>
  UInt RemoveIf(Drop&& drop) {
    UInt kept = 0;
    for (UInt prev = head_, j = next_[head_]; j != END; j = next_[prev]) {
      if (drop(j)) {
        next_[prev] = next_[j];
        value_[j] = T(0.0);
        level_[j] = 0;
      } else {
        ++kept;
        prev = j;
      }
    }
    return kept;
  }

private:
  UInt head_;
  std::vector<UInt> next_;
  std::vector<T> value_;
  std::vector<UInt> level_;
};

//! Incomplete L D L^T of A row by row. Row i starts from A's strictly upper
//! row i (level 0) and is eliminated with every earlier row k holding an
//! entry (k, i) followed by further entries, in ascending k: f = d_k U(k,i),
//! U(i,j) -= U(k,j) f for the later entries j of row k, a missing j entering
//! with level level(k,i) + level(k,j) + 1. Then drop(i, row) thins the row
//! (levels are kept only when levels is given), and the rest is stored as
//! u = U(i,j) / d_i with d_j -= u d_i u. Zero and non-finite pivots are
//! errors naming the row and who.
template <class T, class Drop>
void EliminateIncompleteLDL(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                            std::vector<UInt>& colInd, std::vector<T>& values, std::vector<UInt>* levels,
                            const char* who, Drop&& drop) {
  constexpr UInt NONE = std::numeric_limits<UInt>::max();
  const UInt n = A.GetNumCols();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const T* av = A.GetDataPointer();

  diag.assign(n, T(0.0));
  rowPtr.assign(n + 1, 0);
  colInd.clear();
  values.clear();
  colInd.reserve(rp[n] - n);
  values.reserve(rp[n] - n);
  if (levels) {
    levels->clear();
    levels->reserve(rp[n] - n);
  }
  for (UInt i = 0; i < n; ++i)
    diag[i] = av[rp[i]];

  ILDLRowList<T> row(n);
  // Earlier rows wait, by the column of their next unused entry, in the
  // list of that column (head per column, next per row).
  std::vector<UInt> cursor(n, 0), waitHead(n, NONE), waitNext(n, NONE), active;
  active.reserve(n);
  for (UInt i = 0; i < n; ++i) {
    RequirePivot(diag[i], i, who);
    UInt tail = row.Head();
    for (UInt q = rp[i] + 1; q < rp[i + 1]; ++q)
      row.Append(tail, ci[q], av[q], 0);

    active.clear();
    for (UInt k = waitHead[i]; k != NONE; k = waitNext[k])
      active.push_back(k);
    std::sort(active.begin(), active.end());
    for (UInt k : active) {
      const UInt c = cursor[k];
      const UInt end = rowPtr[k + 1];
      const T f = diag[k] * values[c];
      const UInt lk = levels ? (*levels)[c] : 0;
      UInt prev = row.Head();
      for (UInt c2 = c + 1; c2 < end; ++c2) {
        const UInt j = colInd[c2];
        const UInt lev = levels ? lk + (*levels)[c2] + 1 : 0;
        if (row.FindOrInsert(prev, j)) {
          row.Value(j) -= values[c2] * f;
          row.Level(j) = std::min(row.Level(j), lev);
        } else {
          row.Value(j) = -f * values[c2];
          row.Level(j) = lev;
        }
      }
      // The next entry waits for its row unless it is the last one, which
      // only updates a diagonal (done when row k was stored).
      cursor[k] = c + 1;
      if (c + 2 < end) {
        waitNext[k] = waitHead[colInd[c + 1]];
        waitHead[colInd[c + 1]] = k;
      }
    }
    waitHead[i] = NONE;

    drop(i, row);

    const T di = diag[i];
    for (UInt j = row.Next(row.Head()); j != ILDLRowList<T>::END; j = row.Next(j)) {
      const T u = row.Value(j) / di;
      colInd.push_back(j);
      values.push_back(u);
      if (levels)
        levels->push_back(row.Level(j));
      diag[j] = diag[j] - u * di * u;
    }
    row.RemoveIf([](UInt) { return true; });
    rowPtr[i + 1] = UInt(colInd.size());
    if (rowPtr[i + 1] - rowPtr[i] >= 2) {
      cursor[i] = rowPtr[i];
      waitNext[i] = waitHead[colInd[rowPtr[i]]];
      waitHead[colInd[rowPtr[i]]] = i;
    }
  }
}

} // namespace Tessaron

#endif
