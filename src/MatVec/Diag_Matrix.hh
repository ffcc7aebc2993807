#ifndef TESSARON_MATVEC_DIAG_MATRIX_HH
#define TESSARON_MATVEC_DIAG_MATRIX_HH

#include "MatVec/SparseVELAXMatrix.hh"

namespace Tessaron {

//! Square matrix that stores only its diagonal (storage diag): entry i of
//! the value array is a(i,i). It has no pattern; products are entry-wise,
//! the transposed ones equal to the plain ones (no conjugation).
template <class T>
class Diag_Matrix : public SparseVELAXMatrix<T> {
  using Base = SparseVELAXMatrix<T>;
  using Base::ncols_;
  using Base::nnz_;
  using Base::nrows_;

public:
  using IndexSet = StdMatrix::IndexSet;
  using Base::Add;
  using Base::CompRes;
  using Base::Mult;
  using Base::MultAdd;
  using Base::MultSub;
  using Base::MultT;
  using Base::MultTAdd;
  using Base::MultTSub;
  using Base::Scale;
  using Base::SetSparsityPattern;
  using Base::SetMatrixEntry;
  using Base::GetMatrixEntry;
  using Base::AddToMatrixEntry;
  using Base::SetDiagEntry;
  using Base::GetDiagEntry;

  //! An n x n matrix of zeros.
  explicit Diag_Matrix(UInt n);
  //! Always refused: a diagonal matrix is not made as a copy.
  Diag_Matrix(const Diag_Matrix& other);
  ~Diag_Matrix() override { delete[] data_; }
  Diag_Matrix& operator=(const Diag_Matrix&) = delete;

  MatrixStorageType GetStorageType() const override { return DIAG; }
  Double GetMemoryUsage() const override { return Double(nnz_) * sizeof(T); }
  void Init() override;
  UInt GetRowSize(UInt) const override { return 1; }
  T GetDiagValue(UInt row) const override { return data_[row]; }
  const T* GetDataPointer() const override { return data_; }
  T* GetDataPointer() override { return data_; }
  const UInt* GetRowPointer() const override;
  UInt* GetRowPointer() override;
  const UInt* GetColPointer() const override;
  UInt* GetColPointer() override;

  // --- pattern: none ------------------------------------------------------------
  void SetSparsityPattern(const BaseGraph&) override {}
  void SetSparsityPattern(const StdMatrix& other) override;
  UInt TransferPatternToPool(PatternPool*) override { return 0; }

  // --- entries --------------------------------------------------------------------
  void SetMatrixEntry(UInt row, UInt col, const T& value, bool setCounterPart) override;
  void GetMatrixEntry(UInt row, UInt col, T& value) const override;
  //! Adds on the diagonal; an off-diagonal position is ignored.
  void AddToMatrixEntry(UInt row, UInt col, const T& value) override;
  void SetDiagEntry(UInt row, const T& value) override { data_[row] = value; }
  void GetDiagEntry(UInt row, T& value) const override { value = data_[row]; }

  // --- products -------------------------------------------------------------------
  void Mult(const Vector<T>& x, Vector<T>& y) const override;
  void MultT(const Vector<T>& x, Vector<T>& y) const override;
  void MultAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultTAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultSub(const Vector<T>& x, Vector<T>& y) const override;
  void MultTSub(const Vector<T>& x, Vector<T>& y) const override;
  void CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const override;

  // --- scaling and additions --------------------------------------------------------
  void Scale(Double factor) override;
  void Scale(Double factor, const IndexSet& rows, const IndexSet& cols) override;
  //! this += factor * mat; mat must be a Diag_Matrix of the same entry type.
  void Add(Double factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;
  void Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;

  // --- text -----------------------------------------------------------------------
  //! One record per row: row, colSep, value, rowSep; then a newline.
  std::string Print(char colSep = ' ', char rowSep = '\n') const override;
  void ExportMatrixMarket(const std::string& fileName, const std::string& comment) const override;

private:
  //! y[i] = (ADD ? y[i] : 0) + sign * a(i,i) x[i], parallel when parallel.
  template <int MODE> void Product(const Vector<T>& x, Vector<T>& y, bool parallel) const;

  T* data_ = nullptr;
};

extern template class Diag_Matrix<Double>;
extern template class Diag_Matrix<Complex>;

} // namespace Tessaron

#endif
