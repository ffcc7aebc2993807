#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONCONST_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONCONST_HH

#include <memory>

#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"

namespace Tessaron {

//! One constant value, scalar, vector or tensor, real (T double) or complex.
//! The creator writes the value field of its choice and the dimension type;
//! evaluation returns it at every point, vectors turned into the global frame
//! and tensors rotated when the function has a coordinate system of its own.
//! Any number of threads may evaluate one constant.
template <class T>
class CoefFunctionConst : public CoefFunctionAnalytic,
                          public std::enable_shared_from_this<CoefFunctionConst<T>> {
public:
  CoefFunctionConst();
  ~CoefFunctionConst() override;
  std::string GetName() const override { return "CoefFunctionConst"; }

  //! Real: itself for RealPart. Complex: itself for Complex, a new real
  //! constant of the part for RealPart and ImaginaryPart, else null.
  std::shared_ptr<CoefFunction> GetComplexPart(ComplexPart part) override;
  void GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) override;
  void GetTensor(Matrix<double>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<Complex>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<double>& out, const LocPointMapped& lp) override;
  void GetScalar(Complex& out, const LocPointMapped& lp) override;
  void GetScalar(double& out, const LocPointMapped& lp) override;
  UInt GetVecSize() const override { return vectorValue.GetSize(); }
  void GetTensorSize(UInt& numRows, UInt& numCols) const override;
  //! A system named "default" changes nothing.
  void SetCoordinateSystem(CoordSystem* cs) override;
  //! Every entry's magnitude below the smallest normal double; false for an
  //! empty vector or tensor, true for NO_DIM.
  bool IsZero() const override;
  std::string ToString() const override;
  //! The derivative of a constant: its value becomes zero.
  void SetDerivativeOperation(int op) override;
  using CoefFunction::SetDerivativeOperation;

  //! No search: every point gets the value.
  void GetVectorValuesAtCoords(const Points& points, StdVector<Vector<Complex>>& values, Grid* grid,
                               const EntityLists& lists, bool updatedGeo) override;
  void GetVectorValuesAtCoords(const Points& points, StdVector<Vector<double>>& values, Grid* grid,
                               const EntityLists& lists, bool updatedGeo) override;
  void GetScalarValuesAtCoords(const Points& points, StdVector<Complex>& values, Grid* grid,
                               const EntityLists& lists) override;
  void GetScalarValuesAtCoords(const Points& points, StdVector<double>& values, Grid* grid,
                               const EntityLists& lists) override;
  void GetTensorValuesAtCoords(const Points& points, StdVector<Matrix<Complex>>& values,
                               Grid* grid) override;
  void GetTensorValuesAtCoords(const Points& points, StdVector<Matrix<double>>& values,
                               Grid* grid) override;

  void GetStrScalar(std::string& real, std::string& imag) override;
  void GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) override;
  void GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                    StdVector<std::string>& imag) override;

  Matrix<T> tensorValue;
  Vector<T> vectorValue;
  T scalarValue = T();

private:
  static constexpr bool COMPLEX = std::is_same_v<T, Complex>;
  //! The value at a global point: the vector turned into the global frame
  //! there when the function has a coordinate system.
  void VectorAt(Vector<T>& out, const Vector<double>& globalPoint) const;
  //! The same at a mapped point; its global position is computed only for a
  //! coordinate system.
  void VectorAt(Vector<T>& out, const LocPointMapped& lp) const;
  template <class V> void ScalarValues(const Points& points, StdVector<V>& values);
  template <class V> void VectorValues(const Points& points, StdVector<Vector<V>>& values);
  template <class V> void TensorValues(const Points& points, StdVector<Matrix<V>>& values);
};

} // namespace Tessaron

#endif
