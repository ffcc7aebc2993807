#ifndef TESSARON_FORMS_BASEBOPERATOR_HH
#define TESSARON_FORMS_BASEBOPERATOR_HH

#include <complex>
#include <memory>
#include <string>
#include <type_traits>

#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/BaseFE.hh"
#include "Forms/VrtCopyable.hh"
#include "General/Exception.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

class CoefFunction;

//! The element a mapped point lies on: that of its shape map, else the one
//! the point records.
inline const Elem* ElemOfPoint(const LocPointMapped& lp) {
  return lp.shapeMap ? lp.shapeMap->GetElem() : lp.elem;
}

//! A differential operator: turns the shape functions of a reference element
//! at a mapped point into the operator matrix B that maps the element's
//! degrees of freedom (column i·DOFS + c: shape function i, component c) to
//! the value of the operator there. Matrices are real; the complex forms are
//! the real matrix with zero imaginary parts. An operator keeps no state
//! between calls apart from its three fields (and work buffers).
class BaseBOperator : public VrtCopyable {
public:
  using Complex = std::complex<double>;

  BaseBOperator() = default;
  BaseBOperator(const BaseBOperator& other) = default;
  ~BaseBOperator() override = default;

  BaseBOperator* Clone() const override = 0;

  virtual void CalcOpMat(Matrix<Complex>& out, const LocPointMapped& lp, BaseFE* fe) {
    Matrix<double> b;
    CalcOpMat(b, lp, fe);
    ToComplex(out, b);
  }
  virtual void CalcOpMat(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) = 0;
  virtual void CalcOpMatTransposed(Matrix<Complex>& out, const LocPointMapped& lp, BaseFE* fe) {
    Matrix<double> b;
    CalcOpMatTransposed(b, lp, fe);
    ToComplex(out, b);
  }
  virtual void CalcOpMatTransposed(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) = 0;

  //! out = B in; in needs at least as many entries as B has columns (a
  //! shorter one is refused).
  virtual void ApplyOp(Vector<Complex>& out, const LocPointMapped& lp, BaseFE* fe,
                       const Vector<Complex>& in) {
    Apply(out, lp, fe, in, false);
  }
  virtual void ApplyOp(Vector<double>& out, const LocPointMapped& lp, BaseFE* fe,
                       const Vector<double>& in) {
    Apply(out, lp, fe, in, false);
  }
  //! out = B^T in, B read by columns.
  virtual void ApplyTransposedOp(Vector<Complex>& out, const LocPointMapped& lp, BaseFE* fe,
                                 const Vector<Complex>& in) {
    Apply(out, lp, fe, in, true);
  }
  virtual void ApplyTransposedOp(Vector<double>& out, const LocPointMapped& lp, BaseFE* fe,
                                 const Vector<double>& in) {
    Apply(out, lp, fe, in, true);
  }

  //! Order of the derivative the operator takes.
  virtual UInt GetDiffOrder() const = 0;
  //! Degrees of freedom per shape function.
  virtual UInt GetDimDof() const = 0;
  virtual UInt GetDimSpace() const = 0;
  virtual UInt GetDimElem() const = 0;
  //! Components of the result: the size of the material tensor it pairs with.
  virtual UInt GetDimDMat() const = 0;

  //! Stored, read by no operator computation.
  virtual void SetCoef(std::shared_ptr<CoefFunction> coef) { coef_ = std::move(coef); }
  virtual std::shared_ptr<CoefFunction> GetCoef() const { return coef_; }
  //! Evaluates on the volume neighbour of a surface point from now on.
  virtual void SetUseVolumeElem() { useVolumeElem_ = true; }

  const std::string& GetName() const { return name_; }
  bool UsesVolumeElem() const { return useVolumeElem_; }

protected:
  explicit BaseBOperator(std::string name) : name_(std::move(name)) {}

  //! fe as the element family FE the operator is built for; any other
  //! element (or none) is refused naming the operator.
  template <class FE>
  FE* AsFamily(BaseFE* fe, const char* family) const {
    FE* typed = nullptr;
    if constexpr (std::is_same_v<FE, FeH1>)
      typed = fe ? fe->AsH1() : nullptr;
    else if constexpr (std::is_same_v<FE, FeHCurl>)
      typed = fe ? fe->AsHCurl() : nullptr;
    else
      typed = dynamic_cast<FE*>(fe);
    if (typed == nullptr)
      RaiseError(OperatorName() << ": the operator needs an element of family " << family << ", but "
                 << (fe ? "one of another family" : "no element") << " was given");
    return typed;
  }
  //! out sized as B (rows x cols) or as its transpose, every entry 0.
  static void ZeroOpMat(Matrix<double>& out, UInt rows, UInt cols, bool transposed) {
    if (transposed)
      out.Resize(cols, rows);
    else
      out.Resize(rows, cols);
    out.Init();
  }
  //! Entry (row, col) of B, or (col, row) of its transpose.
  static void SetOpEntry(Matrix<double>& out, UInt row, UInt col, double value, bool transposed) {
    if (transposed)
      out[col][row] = value;
    else
      out[row][col] = value;
  }
  //! The name, or "B-operator" for an unnamed one (messages).
  std::string OperatorName() const { return name_.empty() ? std::string("B-operator") : name_; }

  static void ToComplex(Matrix<Complex>& out, const Matrix<double>& b) {
    out.Resize(b.GetNumRows(), b.GetNumCols());
    for (UInt i = 0; i < b.GetNumRows(); ++i)
      for (UInt j = 0; j < b.GetNumCols(); ++j)
        out[i][j] = Complex(b[i][j], 0.0);
  }

  std::string name_;
  std::shared_ptr<CoefFunction> coef_;
  bool useVolumeElem_ = false;

private:
  //! out = B in or B^T in, summed in increasing index.
  template <class T>
  void Apply(Vector<T>& out, const LocPointMapped& lp, BaseFE* fe, const Vector<T>& in,
             bool transposed) {
    Matrix<double> b;
    CalcOpMat(b, lp, fe);
    const UInt rows = transposed ? b.GetNumCols() : b.GetNumRows();
    const UInt inner = transposed ? b.GetNumRows() : b.GetNumCols();
    if (in.GetSize() < inner)
      RaiseError(OperatorName() << ": the input vector has " << in.GetSize() << " entries, but the "
                 << (transposed ? "transposed " : "") << "operator matrix needs " << inner);
    out.Resize(rows);
    for (UInt i = 0; i < rows; ++i) {
      T sum = T();
      for (UInt j = 0; j < inner; ++j)
        sum += (transposed ? b[j][i] : b[i][j]) * in[j];
      out[i] = sum;
    }
  }
};

} // namespace Tessaron

#endif
