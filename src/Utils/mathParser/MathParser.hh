#ifndef TESSARON_UTILS_MATHPARSER_MATHPARSER_HH
#define TESSARON_UTILS_MATHPARSER_MATHPARSER_HH

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include <boost/signals2/signal.hpp>
#include <muParser.h>

namespace Tessaron {

template <typename T> class Vector;
template <typename T> class Matrix;
template <typename T> class StdVector;
class CoordSystem;

//! Evaluates user expressions. Every expression lives in a muParser parser of
//! its own, addressed by a handle. Handle 0 (GLOBAL) holds the variables that
//! every handle sees; changing one of them notifies the handles whose
//! expressions use it.
//!
//! Parsers read variables through bound addresses: the pools below are
//! node-based maps whose entries never move, and a value written into a pool
//! is seen by every parser bound to it at its next evaluation.
//!
//! Several threads may evaluate at once as long as each uses handles of its
//! own (a parser keeps its work stack in itself); handles, expressions and
//! global variables change only while no thread evaluates.
class MathParser {
public:
  using Handle = std::uint32_t;
  using ChangeSignal = boost::signals2::signal<void()>;
  using Callback = std::function<void()>;

  static constexpr Handle GLOBAL = 0;

  MathParser();
  MathParser(const MathParser&) = delete;
  MathParser& operator=(const MathParser&) = delete;
  virtual ~MathParser();

  //! A new handle: the largest active handle plus one. With
  //! setDefaultVariables, t, f, x, y and z are bound (1.0 unless global).
  virtual Handle GetNewHandle(bool setDefaultVariables);
  virtual void ReleaseHandle(Handle h);

  //! Single quotes in the expression become double quotes (string arguments).
  virtual void SetExpr(Handle h, const std::string& expression);

  virtual double Eval(Handle h);
  //! All results of a comma-separated expression; v is resized to their number.
  virtual void EvalVector(Handle h, Vector<double>& v);
  //! Plain sum of the partial derivatives of result i by the i-th coordinate
  //! (x, y, z or r, phi, z), for the coordinates the expression uses.
  virtual void EvalDivergence(Handle h, double& result);
  //! Results row by row into m; the shape comes from numRows/numCols, one of
  //! them may be 0 (derived from the number of results), both 0 takes m's.
  virtual void EvalMatrix(Handle h, Matrix<double>& m, unsigned numRows,
                          unsigned numCols);

  virtual void Dump(std::ostream& out);

  //! Sets name to value in h's pool (h = GLOBAL: seen by every handle).
  //! Every handle whose expression uses name and whose parser then reads a
  //! new value is notified: a new value of an existing variable, and a new
  //! variable that replaces the double a parser read before (a global that
  //! replaces a handle's default, as the first time or frequency does).
  virtual void RegisterVariable(Handle h, const std::string& name, double value);
  //! Binds name to a double the caller owns and keeps alive while bound.
  virtual void RegisterExternalVariable(Handle h, const std::string& name,
                                        double* address);
  //! Registers the point's coordinates in the system under its component names.
  virtual void SetCoordinates(Handle h, const CoordSystem& coordSys,
                              const Vector<double>& globalPoint);

  //! Connects callback to h's change signal (created on first use); the
  //! returned connection lets the caller disconnect it.
  virtual boost::signals2::connection AddChangeCallback(const Callback& callback,
                                                        Handle h);

  mu::Parser& GetParser(Handle h);
  //! Raises the Exception that Eval raises when h's evaluation fails: for
  //! callers that evaluate GetParser(h) themselves in a loop over entities.
  [[noreturn, gnu::noinline]] void RaiseEvalError(Handle h,
                                                  const mu::ParserError& e) const;
  //! Changes whenever a variable is bound anew on any handle, so a caller
  //! that bound variables of its own needs to check them only after a change.
  std::uint64_t GetBindingGeneration() const { return bindingGeneration_; }

  //! Five-point numerical derivative of result index by the variable name.
  //! It perturbs the double the expression reads (the handle's own variable,
  //! the global one or an external one) and restores it afterwards, also
  //! when an evaluation fails; a name the parser has no binding for gives 0.
  double EvalDerivative(Handle h, std::string name, int index);

  std::string GetExpr(Handle h);
  int GetNumResults(Handle h);
  bool IsVariableUsed(Handle h, const std::string& name) const;
  //! Appends the names the expression of h uses, in ascending order.
  void GetUsedVariables(Handle h, StdVector<std::string>& names);
  StdVector<std::pair<std::string, double>> GetRegisteredVariables(Handle h) const;
  //! The names of h's own variables joined by ", ".
  std::string GetVariableList(Handle h) const;

  void SetupParser(mu::Parser& parser, std::map<std::string, double>& pool,
                   bool global, bool setDefaultVariables);

  //! Registers the suite's operators, constant and functions on a parser.
  static void DefineFunctions(mu::Parser& parser);

private:
  using VarPool = std::map<std::string, double>;

  VarPool& GetPool(Handle h, const char* caller);
  // The slow path of GetParser, kept out of line so that the evaluation
  // path stays a short call.
  [[gnu::noinline]] mu::Parser& FindParser(Handle h);
  void FireChange(Handle g, const std::string& name);

  std::map<Handle, mu::Parser> parsers_;
  std::map<Handle, VarPool> varPools_;
  std::map<std::string, std::set<Handle>> globalVarHandles_;
  std::map<Handle, std::set<std::string>> usedVars_;
  std::set<Handle> handles_;
  std::map<Handle, std::shared_ptr<ChangeSignal>> changeSignals_;

  // The map entry found by the last GetParser: repeated evaluations of one
  // handle skip the map lookup. Map nodes never move, so the pointer stays
  // valid until that handle is released. One atomic word holds handle and
  // parser together, so threads evaluating their own handles at once never
  // see the handle of one entry with the parser of another.
  using ParserEntry = std::map<Handle, mu::Parser>::value_type;
  std::atomic<ParserEntry*> lastEntry_{nullptr};
  // Counts the bindings made (parsers set up, variables defined); changed
  // only while no thread evaluates, like the bindings themselves.
  std::uint64_t bindingGeneration_ = 0;
};

} // namespace Tessaron

#endif
