#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONTIMEFREQ_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONTIMEFREQ_HH

#include <array>
#include <memory>

#include <boost/signals2/connection.hpp>

#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

//! Expressions of time or frequency alone ("t", "f"; no "x", "y", "z"). The
//! value is the same at every point: it is evaluated once per set-up and
//! again whenever the parser reports a change of a variable the expressions
//! use, and every getter returns the kept value. Any number of threads may
//! evaluate it; variables must not change meanwhile.
template <class T>
class CoefFunctionTimeFreq : public CoefFunctionAnalytic,
                             public std::enable_shared_from_this<CoefFunctionTimeFreq<T>> {
public:
  static constexpr bool COMPLEX = std::is_same_v<T, std::complex<double>>;
  static constexpr UInt NUM_PARTS = COMPLEX ? 2 : 1;
  using Texts = std::array<std::string, NUM_PARTS>;
  using Lists = std::array<StdVector<std::string>, NUM_PARTS>;

  //! Takes the handle(s) and connects to their change signals.
  explicit CoefFunctionTimeFreq(MathParser* mp);
  //! Disconnects, then releases the handles.
  ~CoefFunctionTimeFreq() override;
  std::string GetName() const override {
    return COMPLEX ? "CoefFunctionTimeFreq<complex>" : "CoefFunctionTimeFreq<double>";
  }

  //! Set-up, one text or list per part (real first). Space-dependent
  //! expressions and tensor lists of the wrong length are refused before
  //! anything changes.
  void SetScalar(const Texts& exprs);
  void SetVector(const Lists& exprs);
  void SetTensor(const Lists& exprs, UInt numRows, UInt numCols);
  //! Evaluates the expressions of the dimension type into the kept value.
  void UpdateValues();

  std::shared_ptr<CoefFunction> GetComplexPart(ComplexPart part) override;
  void GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) override;
  void GetTensor(Matrix<double>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<Complex>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<double>& out, const LocPointMapped& lp) override;
  void GetScalar(Complex& out, const LocPointMapped& lp) override;
  void GetScalar(double& out, const LocPointMapped& lp) override;
  //! The number of vector expressions.
  UInt GetVecSize() const override { return parts_[0].vector.GetSize(); }
  void GetTensorSize(UInt& numRows, UInt& numCols) const override;
  std::string ToString() const override;

  //! The kept value at every point, inside the mesh or not.
  void GetVectorValuesAtCoords(const Points& points, StdVector<Vector<Complex>>& values, Grid* grid,
                               const EntityLists& lists, bool updatedGeo) override;
  void GetVectorValuesAtCoords(const Points& points, StdVector<Vector<double>>& values, Grid* grid,
                               const EntityLists& lists, bool updatedGeo) override;
  void GetTensorValuesAtCoords(const Points& points, StdVector<Matrix<Complex>>& values,
                               Grid* grid) override;
  void GetTensorValuesAtCoords(const Points& points, StdVector<Matrix<double>>& values,
                               Grid* grid) override;
  //! The interface's scalar forms search the mesh; this one gives the kept
  //! scalar at every point.
  using CoefFunction::GetScalarValuesAtCoords;
  virtual void GetScalarValuesAtCoords(const Points& points, StdVector<T>& values);

  void GetStrScalar(std::string& real, std::string& imag) override;
  void GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) override;
  void GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                    StdVector<std::string>& imag) override;

private:
  struct Part {
    boost::signals2::scoped_connection change;
    StdVector<std::string> tensor;
    StdVector<std::string> vector;
    std::string scalar;
    MathParser::Handle handle = 0;
  };

  //! Refuses a space-dependent list, naming it.
  void RefuseSpatial(const StdVector<std::string>& exprs) const;
  //! The value at a global point: the vector turned into the global frame
  //! there when the function has a coordinate system.
  void VectorValue(Vector<T>& out, const Vector<double>& globalPoint) const;
  //! The same at a mapped point; its global position is computed only for a
  //! coordinate system.
  void VectorValue(Vector<T>& out, const LocPointMapped& lp) const;
  template <class V> void VectorValues(const Points& points, StdVector<Vector<V>>& values);
  template <class V> void TensorValues(const Points& points, StdVector<Matrix<V>>& values);

  std::array<Part, NUM_PARTS> parts_;
  UInt numRows_ = 0;
  UInt numCols_ = 0;
  MathParser* mp_;
  //! Whether mp_ still exists when the handles are given back.
  ParserLifetime parserLife_;
  Matrix<T> tensorValue_;
  Vector<T> vectorValue_;
  T scalarValue_ = T();
};

} // namespace Tessaron

#endif
