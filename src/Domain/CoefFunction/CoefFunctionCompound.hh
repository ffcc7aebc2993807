#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONCOMPOUND_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONCOMPOUND_HH

#include <array>
#include <map>
#include <memory>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

class BaseBOperator;

//! A parser expression over named coefficient functions of any kind. A
//! function registered under the name n is seen by the expression as
//! n_R / n_I (scalar), n_i_R / n_i_I (vector component i) and n_rc_R /
//! n_rc_I (tensor entry); the imaginary names of vectors and tensors exist
//! only for complex functions. Every evaluation sets the coordinates,
//! evaluates every registered function at the point into storage the parser
//! variables are bound to, and evaluates the expression.
//!
//! Every evaluation thread has its own parser handles and its own storage
//! for the values of the registered functions, bound to its handles, so any
//! number of OpenMP threads may evaluate one compound at once (as far as its
//! registered functions allow that too). The bound storage never moves: a
//! registered function that later returns a value of another size is
//! refused.
template <class T>
class CoefFunctionCompound : public CoefFunction {
public:
  static constexpr bool COMPLEX = std::is_same_v<T, std::complex<double>>;
  static constexpr UInt NUM_PARTS = COMPLEX ? 2 : 1;
  using Vars = std::map<std::string, std::shared_ptr<CoefFunction>>;
  using Texts = std::array<std::string, NUM_PARTS>;
  using Lists = std::array<StdVector<std::string>, NUM_PARTS>;

  explicit CoefFunctionCompound(MathParser* mp);
  ~CoefFunctionCompound() override;
  std::string GetName() const override {
    return COMPLEX ? "CoefFunctionCompound_complex" : "CoefFunctionCompound_double";
  }

  //! Set-up: registers every function of vars (in key order), then sets
  //! the expression(s), one per part (real first).
  void SetScalar(const Texts& exprs, const Vars& vars);
  void SetVector(const Lists& exprs, const Vars& vars);
  //! Refuses a (real) list without numRows × numCols entries.
  void SetTensor(const Lists& exprs, UInt numRows, UInt numCols, const Vars& vars);
  //! The forms of the real class with one expression or list.
  void SetScalar(const std::string& expr, const Vars& vars) requires(!COMPLEX) {
    SetScalar(Texts{expr}, vars);
  }
  void SetVector(const StdVector<std::string>& exprs, const Vars& vars) requires(!COMPLEX) {
    SetVector(Lists{exprs}, vars);
  }

  //! Adds one function and binds its variables. Refused inside a parallel
  //! region, for a name registered before and for a name that is no parser
  //! identifier (letters, digits and "_", not starting with a digit).
  void RegisterCoefFunction(const std::string& name, std::shared_ptr<CoefFunction> coef);
  //! Evaluates every registered function at lp into the calling thread's
  //! bound storage.
  void UpdateVariables(const LocPointMapped& lp);

  void GetTensor(Matrix<Complex>& out, const LocPointMapped& lp) override;
  void GetTensor(Matrix<double>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<Complex>& out, const LocPointMapped& lp) override;
  void GetVector(Vector<double>& out, const LocPointMapped& lp) override;
  //! Refused after the switch to the divergence, which the compound does not
  //! evaluate.
  void GetScalar(Complex& out, const LocPointMapped& lp) override;
  void GetScalar(double& out, const LocPointMapped& lp) override;
  UInt GetVecSize() const override;
  void GetTensorSize(UInt& numRows, UInt& numCols) const override;
  std::string ToString() const override;
  //! VECTOR_DIVERGENCE (a = b = dimension) turns a vector compound scalar and
  //! gives it a divergence operator of that dimension.
  void SetDerivativeOperation(int op, UInt a, UInt b) override;
  using CoefFunction::SetDerivativeOperation;

  //! The operator made by the switch to the divergence, or null.
  std::shared_ptr<BaseBOperator> GetDivergenceOperator() const { return divOp_; }

private:
  //! One evaluation thread's state: a handle per part and, per part (real
  //! first), the values of the registered functions its handles read.
  struct Slot {
    std::array<MathParser::Handle, NUM_PARTS> handles{};
    std::array<std::map<std::string, double>, NUM_PARTS> scalars;
    std::array<std::map<std::string, Vector<double>>, NUM_PARTS> vectors;
    std::array<std::map<std::string, Matrix<double>>, NUM_PARTS> tensors;
  };

  void RegisterAll(const Vars& vars);
  //! Gives every handle of every slot the expression of its part.
  void SetExprs();
  //! Sets the coordinates of the slot's handles and updates its variables;
  //! returns the point's global coordinates.
  Vector<double> Prepare(Slot& slot, const LocPointMapped& lp);
  //! The expression's values at lp, real and imaginary handle combined.
  T ScalarValue(const LocPointMapped& lp);
  void VectorValue(Vector<T>& out, const LocPointMapped& lp);
  void TensorValue(Matrix<T>& out, const LocPointMapped& lp);
  void BindScalar(const std::string& name, std::shared_ptr<CoefFunction> coef);
  void BindVector(const std::string& name, std::shared_ptr<CoefFunction> coef);
  void BindTensor(const std::string& name, std::shared_ptr<CoefFunction> coef);
  //! Copies values into bound storage of the same size, or refuses.
  void CopyInto(Vector<double>& slot, const Vector<double>& values, const std::string& name) const;
  void CopyInto(Matrix<double>& slot, const Matrix<double>& values, const std::string& name) const;

  std::shared_ptr<BaseBOperator> divOp_;
  UInt numRows_ = 0;
  UInt numCols_ = 0;
  std::array<std::string, NUM_PARTS> exprs_;
  ThreadLocalStorage<Slot> slots_;
  MathParser* mp_;
  //! Whether mp_ still exists when the handles are given back.
  ParserLifetime parserLife_;
  CoordSystem* varSys_;
  Vars registry_;
  std::map<std::string, int> dimRegistry_;
};

} // namespace Tessaron

#endif
