#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONEXPRESSION_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONEXPRESSION_HH

#include <array>
#include <memory>

#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

//! A user expression of the coordinates x, y, z (and possibly of t and f),
//! evaluated by the parser at every point asked. The complex function keeps
//! one expression set for the real and one for the imaginary part.
//!
//! Every evaluation thread has its own parser handle per part, bound to its
//! own coordinate variables: an evaluation writes and reads only the calling
//! thread's slot and takes no lock, so any number of OpenMP threads may
//! evaluate one function at once.
template <class T>
class CoefFunctionExpression : public CoefFunctionAnalytic,
                               public std::enable_shared_from_this<CoefFunctionExpression<T>> {
public:
  static constexpr bool COMPLEX = std::is_same_v<T, std::complex<double>>;
  static constexpr UInt NUM_PARTS = COMPLEX ? 2 : 1;
  using Texts = std::array<std::string, NUM_PARTS>;
  using Lists = std::array<StdVector<std::string>, NUM_PARTS>;

  //! Takes the handle(s) of every evaluation thread from the parser, which
  //! outlives the function.
  explicit CoefFunctionExpression(MathParser* mp);
  //! Releases the handles.
  ~CoefFunctionExpression() override;
  //! The complex function keeps the base name "CoefFunctionAnalytic".
  std::string GetName() const override {
    return COMPLEX ? "CoefFunctionAnalytic" : "CoefFunctionExpression";
  }

  //! Set-up, one text or list per part (real first). A refused set-up
  //! changes nothing.
  void SetScalar(const Texts& exprs);
  void SetVector(const Lists& exprs);
  //! Refuses lists (real and imaginary) without numRows × numCols entries.
  void SetTensor(const Lists& exprs, UInt numRows, UInt numCols);

  std::shared_ptr<CoefFunction> GetComplexPart(ComplexPart part) override;
  void GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) override;
  void GetTensor(Matrix<double>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<Complex>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<double>& out, const LocPointMapped& lp) override;
  void GetScalar(Complex& out, const LocPointMapped& lp) override;
  void GetScalar(double& out, const LocPointMapped& lp) override;
  UInt GetVecSize() const override { return parts_[0].vector.GetSize(); }
  void GetTensorSize(UInt& numRows, UInt& numCols) const override;
  std::string ToString() const override;

  //! Direct evaluation at the points in the default system: no search, the
  //! grid and the lists are not used, the derivative operation is ignored.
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
  //! The complex scalar values at points with a geometry flag (not read).
  virtual void GetScalarValuesAtCoords(const Points& points, StdVector<Complex>& values, Grid* grid,
                                       const EntityLists& lists, bool updatedGeo);

  void GetStrScalar(std::string& real, std::string& imag) override;
  void GetStrVector(StdVector<std::string>& real, StdVector<std::string>& imag) override;
  void GetStrTensor(UInt& numRows, UInt& numCols, StdVector<std::string>& real,
                    StdVector<std::string>& imag) override;

private:
  struct Part {
    StdVector<std::string> tensor;
    StdVector<std::string> vector;
    std::string scalar;
  };

  //! One evaluation thread's state: a handle per part, the coordinate
  //! variables its parsers read and the buffer of the global point.
  struct Slot {
    std::array<MathParser::Handle, NUM_PARTS> handles{};
    double coords[NUM_PARTS][3] = {};
    Vector<double> point;
    //! The parser's binding generation when the coordinates were last
    //! checked (none yet: the largest value).
    std::uint64_t checkedGeneration = ~std::uint64_t(0);
  };

  //! The calling thread's slot.
  Slot& MySlot() { return slots_.Mine(); }
  //! Sets the coordinate variables of the slot's handles to point, measured
  //! in cs.
  void SetPoint(Slot& slot, const CoordSystem& cs, const Vector<double>& point);
  //! Binds the coordinate variables of the slot's handles to its storage,
  //! again where something (a new global variable of that name) bound them
  //! elsewhere since.
  void BindCoordinates(Slot& slot);
  //! Writes point, measured in the variable system, into the bound storage.
  void WritePoint(Slot& slot, const Vector<double>& point);
  //! Per part the handles of every slot, for set-up.
  std::array<StdVector<MathParser::Handle>, NUM_PARTS> AllHandles() const;
  //! The scalar of the handles (their divergence when asked and switched).
  T EvalScalar(Slot& slot, bool withDerivative);
  //! The vector at the point set (a one-entry vector for a scalar), turned
  //! into the global frame by the function's coordinate system at point
  //! (global coordinates of the point set).
  void VectorAtPoint(Slot& slot, Vector<T>& out, bool withDerivative, const Vector<double>& point);
  void EvalVector(Slot& slot, Vector<T>& out);
  void EvalTensor(Slot& slot, Matrix<T>& out);
  void ScalarAt(const Points& points, StdVector<T>& values);
  void VectorAt(const Points& points, StdVector<Vector<T>>& values);
  void TensorAt(const Points& points, StdVector<Matrix<T>>& values);
  void SetDependency(bool timeFreq);

  std::array<Part, NUM_PARTS> parts_;
  ThreadLocalStorage<Slot> slots_;
  UInt numRows_ = 0;
  UInt numCols_ = 0;
  MathParser* mp_;
  //! Whether mp_ still exists when the handles are given back.
  ParserLifetime parserLife_;
  //! Names and measures the coordinate variables ("default").
  CoordSystem* varSys_;
  std::array<std::string, 3> coordNames_;
  UInt numCoords_ = 0;
  bool varSysIsDefault_ = true;
};

} // namespace Tessaron

#endif
