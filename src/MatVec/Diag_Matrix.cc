/*
 * Keeps a square matrix as one array of n values, entry i being a(i,i), for double and complex
 * entries. The six matrix-vector products funnel into the private template Product, steered by a
 * mode and a thread flag, while CompRes runs its own loop of the same shape. The constructor
 * allocates the array and the destructor frees it. Index arrays, and reads or sets by row and
 * column, are refused with an error, so values come in through the diagonal setter,
 * AddToMatrixEntry, Add or the data pointer.
 */
#include "MatVec/Diag_Matrix.hh"

#include <sstream>

#include "MatVec/MatrixMarketWriter.hh"
#include "MatVec/SparseKernels.hh"

namespace Tessaron {

namespace {

//! Below this many rows the entry-wise products stay on one thread.
constexpr UInt PARALLEL_ROWS = 50000;

// Passed to Product as a template argument, so the choice is made at compile time and the loop
// carries no branch on it.
enum ProductMode { ASSIGN = 0, ADD = 1, SUB = 2 };

} // namespace

// n serves as row count, column count and number of stored entries; loops may therefore run to
// nrows_ or nnz_ alike. The trailing () zeroes the array.
template <class T>
Diag_Matrix<T>::Diag_Matrix(UInt n) : Base(n, n, n), data_(new T[n]()) {}

// Raises before data_ points anywhere, so no array is shared or left behind. TryCopy in
// GenerateStdMatrixObject.cc relies on this error to turn a diagonal source down.
template <class T>
Diag_Matrix<T>::Diag_Matrix(const Diag_Matrix& other) : Base(other) {
  RaiseError("Diag_Matrix do not support a copy form a matrix");
}

template <class T>
void Diag_Matrix<T>::Init() {
  std::fill(data_, data_ + nrows_, T());
}

// The position of a value is its row, so there are no index arrays to hand out; GetDataPointer
// gives the values themselves.
template <class T>
const UInt* Diag_Matrix<T>::GetRowPointer() const {
  RaiseError("Diag_Matrix do not support GetRowPointer");
}
template <class T>
UInt* Diag_Matrix<T>::GetRowPointer() {
  RaiseError("Diag_Matrix do not support GetRowPointer");
}
template <class T>
const UInt* Diag_Matrix<T>::GetColPointer() const {
  RaiseError("Diag_Matrix do not support GetColPointer");
}
template <class T>
UInt* Diag_Matrix<T>::GetColPointer() {
  RaiseError("Diag_Matrix do not support GetColPointer");
}

// Unlike the graph overload, which does nothing, taking over another matrix's pattern is an error.
template <class T>
void Diag_Matrix<T>::SetSparsityPattern(const StdMatrix&) {
  RaiseError("Diag_Matrix do not support a SetSparsityPattern");
}

template <class T>
void Diag_Matrix<T>::SetMatrixEntry(UInt, UInt, const T&, bool) {
  RaiseError("Diag_Matrix do not support SetMatrixEntry");
}

template <class T>
void Diag_Matrix<T>::GetMatrixEntry(UInt, UInt, T&) const {
  RaiseError("Diag_Matrix do not support GetMatrixEntry");
}

template <class T>
void Diag_Matrix<T>::AddToMatrixEntry(UInt row, UInt col, const T& value) {
  // Adding at (2,2) changes data_[2], adding at (2,3) changes nothing and raises nothing. The row
  // is not range-checked here and must be below nrows_.
  if (row == col)
    data_[row] += value;
}

// ---------------------------------------------------------------------------
// products
// ---------------------------------------------------------------------------

template <class T>
template <int MODE>
void Diag_Matrix<T>::Product(const Vector<T>& x, Vector<T>& y, bool parallel) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  const UInt n = nrows_;
  const T* d = data_;
  const T* xp = x.GetPointer();
  T* yp = y.GetPointer();
#pragma omp parallel for schedule(static) if (parallel && n > PARALLEL_ROWS)
  // Row i touches index i alone, so the threads share no entry and need no locking. With d = 2, x
  // = 3 and y = 10 the term p is 6, and y becomes 6, 16 or 4 for ASSIGN, ADD or SUB.
  for (UInt i = 0; i < n; ++i) {
    T p = T();
    MulAdd(p, d[i], xp[i]);
    if constexpr (MODE == ADD)
      yp[i] += p;
    else if constexpr (MODE == SUB)
      yp[i] -= p;
    else
      yp[i] = p;
  }
}

template <class T>
void Diag_Matrix<T>::Mult(const Vector<T>& x, Vector<T>& y) const { Product<ASSIGN>(x, y, true); }
template <class T>
void Diag_Matrix<T>::MultAdd(const Vector<T>& x, Vector<T>& y) const { Product<ADD>(x, y, true); }
template <class T>
void Diag_Matrix<T>::MultSub(const Vector<T>& x, Vector<T>& y) const { Product<SUB>(x, y, true); }
// A diagonal matrix equals its transpose, so the transposed products use the same kernel; they
// differ from the plain ones in passing false, which keeps them on one thread whatever the size.
template <class T>
void Diag_Matrix<T>::MultT(const Vector<T>& x, Vector<T>& y) const { Product<ASSIGN>(x, y, false); }
template <class T>
void Diag_Matrix<T>::MultTAdd(const Vector<T>& x, Vector<T>& y) const { Product<ADD>(x, y, false); }
template <class T>
void Diag_Matrix<T>::MultTSub(const Vector<T>& x, Vector<T>& y) const { Product<SUB>(x, y, false); }

template <class T>
void Diag_Matrix<T>::CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const {
  // r and b must both cover the rows; the smaller of their sizes is the one checked, so a short
  // vector is not hidden by a longer one.
  this->CheckOperands(x.GetSize(), std::min(r.GetSize(), b.GetSize()), false);
  const UInt n = nrows_;
  const T* d = data_;
  const T* xp = x.GetPointer();
  const T* bp = b.GetPointer();
  T* rp = r.GetPointer();
#pragma omp parallel for schedule(static) if (n > PARALLEL_ROWS)
  for (UInt i = 0; i < n; ++i) {
    T p = T();
    MulAdd(p, d[i], xp[i]);
    // Computes r = b - A x. b[i] is read before r[i] is written, so r may be the same vector as b.
    rp[i] = bp[i] - p;
  }
}

// ---------------------------------------------------------------------------
// scaling and additions
// ---------------------------------------------------------------------------

template <class T>
void Diag_Matrix<T>::Scale(Double factor) {
  for (UInt i = 0; i < nnz_; ++i)
    data_[i] *= factor;
}

template <class T>
void Diag_Matrix<T>::Scale(Double, const IndexSet&, const IndexSet&) {
  RaiseError("Implement me");
}

template <class T>
void Diag_Matrix<T>::Add(Double factor, const StdMatrix& mat) {
  // The reference cast throws std::bad_cast when mat is another format or has the other entry
  // type; the sizes are compared before any value changes.
  const auto& other = dynamic_cast<const Diag_Matrix<T>&>(mat);
  if (other.nrows_ != nrows_)
    RaiseError("Diag_Matrix::Add: a matrix of size " << other.nrows_
               << " cannot be added to one of size " << nrows_);
  for (UInt i = 0; i < nrows_; ++i)
    data_[i] += factor * other.data_[i];
}

template <class T>
void Diag_Matrix<T>::Add(const Complex&, const StdMatrix&) {
  RaiseError("Complex Add is not implemented for Diag_Matrix.");
}

template <class T>
void Diag_Matrix<T>::Add(const Complex&, const StdMatrix&, const IndexSet&, const IndexSet&) {
  RaiseError("Complex Add is not implemented for Diag_Matrix.");
}

template <class T>
void Diag_Matrix<T>::Add(Double, const StdMatrix&, const IndexSet&, const IndexSet&) {
  RaiseError("Not implemented");
}

// ---------------------------------------------------------------------------
// text
// ---------------------------------------------------------------------------

template <class T>
std::string Diag_Matrix<T>::Print(char colSep, char rowSep) const {
  std::ostringstream out;
  for (UInt i = 0; i < nrows_; ++i)
    out << i << colSep << FormatPrintValue(data_[i]) << rowSep;
  // This newline comes on top of the last rowSep, so with the default separators the text ends in
  // an empty line.
  out << '\n';
  return out.str();
}

template <class T>
void Diag_Matrix<T>::ExportMatrixMarket(const std::string&, const std::string&) const {
  RaiseError("Diag_Matrix does not support ExportMatrixMarket().");
}

// The header declares these two instantiations extern, so the member definitions here are compiled
// for Double and Complex only; another entry type would need its own line in both places.
template class Diag_Matrix<Double>;
template class Diag_Matrix<Complex>;

} // namespace Tessaron
