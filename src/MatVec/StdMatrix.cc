/*
 * Supplies the default behaviour of a single-block matrix. The BaseVector and BaseMatrix entry
 * points cast their operands down and call the overload of the same name that a derived class
 * implements. Export chooses the writer by format, and a block of values is added entry by entry
 * through the virtual AddToMatrixEntry. The remaining operations are mostly refusals, so a class
 * can leave out what it does not support and fails only when that operation is called.
 */
#include "MatVec/StdMatrix.hh"

#include "MatVec/SingleVector.hh"

namespace Tessaron {

namespace {

// A reference cast cannot give null: a vector that is not a SingleVector makes it throw
// std::bad_cast before the product starts.
const SingleVector& In(const BaseVector& v) { return dynamic_cast<const SingleVector&>(v); }
SingleVector& Out(BaseVector& v) { return dynamic_cast<SingleVector&>(v); }

} // namespace

void StdMatrix::Export(const std::string& baseName, MatrixOutputFormat format,
                       const std::string& comment) const {
  // Only this format gets its suffix here, so base name "run" gives "run.mtx"; the Harwell-Boeing
  // writer receives the bare base name and no comment.
  if (format == MATRIX_MARKET) {
    ExportMatrixMarket(baseName + ".mtx", comment);
    return;
  }
  if (format == HARWELL_BOEING) {
    const MatrixEntryType entryType = GetEntryType();
    // The writer is told only complex or not, so any entry type other than these two has to be
    // refused first, or it would be written as real.
    if (entryType != DOUBLE && entryType != COMPLEX)
      RaisePlainError("unimplemented entry type");
    ExportHarwellBoeing(baseName, entryType == COMPLEX);
    return;
  }
  RaiseError("Matrix output format not supported!");
}

// The cast selects the overload on StdMatrix; without it this function would call itself without
// end.
void StdMatrix::Add(Double factor, const BaseMatrix& mat) {
  Add(factor, dynamic_cast<const StdMatrix&>(mat));
}

void StdMatrix::Mult(const BaseVector& x, BaseVector& y) const { Mult(In(x), Out(y)); }
void StdMatrix::MultT(const BaseVector& x, BaseVector& y) const { MultT(In(x), Out(y)); }
void StdMatrix::MultAdd(const BaseVector& x, BaseVector& y) const { MultAdd(In(x), Out(y)); }
void StdMatrix::MultTAdd(const BaseVector& x, BaseVector& y) const { MultTAdd(In(x), Out(y)); }
void StdMatrix::MultSub(const BaseVector& x, BaseVector& y) const { MultSub(In(x), Out(y)); }

void StdMatrix::CompRes(BaseVector& r, const BaseVector& x, const BaseVector& b) const {
  CompRes(Out(r), In(x), In(b));
}

void StdMatrix::Scale(const Complex&) {
  RaiseError("BaseMatrix::Scale: Method must be implemented by derived class, but is not!");
}

void StdMatrix::Scale(Double) {
  RaiseError("BaseMatrix::Scale: Method must be implemented by derived class, but is not!");
}

// There is no return statement here or in the other refusals with a result: they rely on
// RaiseError never coming back.
MatrixStorageType StdMatrix::GetStorageType() const { RaiseError("Not implemented here"); }

// SparseVELAXMatrix replaces this by its stored count.
UInt StdMatrix::GetNnz() const { RaiseError("Method not implemented by derived class"); }

// The other SingleVector products are pure virtual; this one has a body, so a class without it can
// still be instantiated.
void StdMatrix::MultTSub(const SingleVector&, SingleVector&) const {
  RaiseError("Function MultTSub not re-implemented in derived class!");
}

void StdMatrix::Scale(const Complex&, const IndexSet&, const IndexSet&) {
  RaiseError("StdMatrix::Scale (Complex): Method must be implemented by derived class, but is not!");
}

void StdMatrix::Scale(Double, const IndexSet&, const IndexSet&) {
  RaiseError("StdMatrix::Scale: Method must be implemented by derived class, but is not!");
}

void StdMatrix::GetDiagBlockInfo(UInt&, UInt&, UInt&) const {
  RaiseError("Not implemented in the base class");
}
void StdMatrix::GetDiagBlock(UInt, Matrix<Complex>&) const {
  RaiseError("Not implemented in the base class");
}
void StdMatrix::GetDiagBlock(UInt, Matrix<Double>&) const {
  RaiseError("Not implemented in the base class");
}
void StdMatrix::SetDiagBlock(UInt, const Matrix<Complex>&) {
  RaiseError("Not implemented in the base class");
}
void StdMatrix::SetDiagBlock(UInt, const Matrix<Double>&) {
  RaiseError("Not implemented in the base class");
}

void StdMatrix::SetSparsityPattern(const StdMatrix&) {
  RaiseError("StdMatrix::SetSparsityPattern(): Not implemented here");
}

void StdMatrix::SetSparsityPattern(PatternPool*, UInt) {
  RaiseError("Sorry, but SetSparsityPattern is only implemented "
             << "for the SCRS_Matrix class currently!");
}

UInt StdMatrix::TransferPatternToPool(PatternPool*) {
  RaiseError("Sorry, but TransferPatternToPool is only implemented "
             << "for the SCRS_Matrix class currently!");
}

// The entry accessors come in a Complex and a Double form. A class that overrides only the form of
// its own entry type keeps the refusal for the other, so a value of the wrong type is not
// converted silently.
void StdMatrix::SetMatrixEntry(UInt, UInt, const Complex&, bool) {
  RaiseError("StdMatrix::SetMatrixEntry(): Not implemented here");
}
void StdMatrix::SetMatrixEntry(UInt, UInt, const Double&, bool) {
  RaiseError("StdMatrix::SetMatrixEntry(): Not implemented here");
}
void StdMatrix::GetMatrixEntry(UInt, UInt, Complex&) const {
  RaiseError("StdMatrix::GetMatrixEntry(): Not implemented here");
}
void StdMatrix::GetMatrixEntry(UInt, UInt, Double&) const {
  RaiseError("StdMatrix::GetMatrixEntry(): Not implemented here");
}

// This default does not raise: dense keeps the value the caller passed in, so a caller that sets
// it to null first can see that no copy was made.
void StdMatrix::CopySCRSMatrix2Vec(Complex*&) const {}

void StdMatrix::AddToMatrixEntry(UInt, UInt, const Complex&) {
  RaiseError("StdMatrix::AddToMatrixEntry(): Not implemented here");
}
void StdMatrix::AddToMatrixEntry(UInt, UInt, const Double&) {
  RaiseError("StdMatrix::AddToMatrixEntry(): Not implemented here");
}
namespace {

// The type of v selects the Complex or Double form of AddToMatrixEntry, and the virtual call
// reaches the storage class. Entries are added one at a time, so a refusal part way leaves the
// earlier ones added.
template <class T>
void AddBlockByEntries(StdMatrix& m, UInt numRows, const UInt* rows, UInt numCols,
                       const UInt* cols, const T* values, bool transposed) {
  for (UInt p = 0; p < numRows; ++p)
    for (UInt q = 0; q < numCols; ++q) {
      // With numCols = 3, p = 1 and q = 2 this is values[5], which goes to (rows[1], cols[2]) or
      // transposed to (cols[2], rows[1]). The widening to size_t keeps the index of a large block
      // from wrapping.
      const T& v = values[std::size_t(p) * numCols + q];
      if (transposed)
        m.AddToMatrixEntry(cols[q], rows[p], v);
      else
        m.AddToMatrixEntry(rows[p], cols[q], v);
    }
}

} // namespace

void StdMatrix::AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                                 const Complex* values, bool transposed) {
  AddBlockByEntries(*this, numRows, rows, numCols, cols, values, transposed);
}
void StdMatrix::AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                                 const Double* values, bool transposed) {
  AddBlockByEntries(*this, numRows, rows, numCols, cols, values, transposed);
}
void StdMatrix::SetDiagEntry(UInt, const Complex&) {
  RaiseError("StdMatrix::SetDiagEntry(): Not implemented here");
}
void StdMatrix::SetDiagEntry(UInt, const Double&) {
  RaiseError("StdMatrix::SetDiagEntry(): Not implemented here");
}
void StdMatrix::GetDiagEntry(UInt, Complex&) const {
  RaiseError("StdMatrix::GetDiagEntry(): Not implemented here");
}
void StdMatrix::GetDiagEntry(UInt, Double&) const {
  RaiseError("StdMatrix::GetDiagEntry(): Not implemented here");
}

} // namespace Tessaron
