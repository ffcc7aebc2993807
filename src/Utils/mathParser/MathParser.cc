/*
 * Manages muParser instances under numbered handles. Each handle has a pool of doubles that its
 * parser reads by address, and the variables in the GLOBAL pool are bound into the other parsers
 * too. SetExpr records which names an expression uses and links the handle to the global ones in
 * globalVarHandles_. RegisterVariable writes a value and, through those records, runs the change
 * callbacks of the handles that use it. Evaluations read the bound doubles in place, so a pool
 * entry must keep its address while a parser is bound to it.
 */
#include "Utils/mathParser/MathParser.hh"

#include <vector>

#include "General/Exception.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"
#include "Utils/mathParser/CoordSystem.hh"
#include "Utils/mathParser/Interpolate1D.hh"
#include "Utils/mathParser/MathFunctions.hh"

namespace Tessaron {

namespace {

// Converts an error of the expression library into a plain error.
[[noreturn]] void RaiseParserError(const mu::ParserError& e) {
  RaisePlainError("MathParser reports '" << e.GetMsg() << "' in formula '"
                                         << e.GetExpr() << "'");
}

// muParser keeps the expression with one blank appended; callers see the
// text as they set it.
std::string StripAppendedBlank(std::string text) {
  // Takes off one blank at most, so further blanks that the caller wrote at the end remain.
  if (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// The library's used-variable query compiles byte code in which undefined
// names read as 0, and a failed compile leaves part of the byte code behind;
// its multiple-result evaluation runs whatever byte code is there. Setting
// the same text again drops it, so that the next evaluation parses afresh
// and refuses undefined names.
void DropByteCode(mu::Parser& parser) noexcept {
  try {
    parser.SetExpr(StripAppendedBlank(parser.GetExpr()));
  } catch (const mu::ParserError&) {
    // The text was accepted before; it is accepted again.
  }
}

} // namespace

// GLOBAL has to exist before any other handle, because SetupParser reads its pool for each later
// one. Its own setup passes global = true and so skips that step.
MathParser::MathParser() {
  VarPool& pool = varPools_[GLOBAL];
  mu::Parser& parser = parsers_[GLOBAL];
  SetupParser(parser, pool, true, false);
  SetExpr(GLOBAL, "0.0 ");
  handles_.insert(GLOBAL);
}

MathParser::~MathParser() {
  for (auto& entry : varPools_)
    entry.second.clear();
  // The cached pointer refers to an entry of parsers_ and is cleared before the entries go.
  lastEntry_.store(nullptr);
  parsers_.clear();
  for (auto& entry : changeSignals_)
    if (entry.second)
      entry.second->disconnect_all_slots();
  changeSignals_.clear();
}

// The four comparisons are infix operators, written as in "a gt b"; the remaining names are called
// with arguments in parentheses.
void MathParser::DefineFunctions(mu::Parser& parser) {
  using namespace MathFunctions;
  parser.DefineOprt("gt", Greater, 2, mu::oaLEFT, false);
  parser.DefineOprt("ge", GreaterEqual, 2, mu::oaLEFT, false);
  parser.DefineOprt("le", LessEqual, 2, mu::oaLEFT, false);
  parser.DefineOprt("lt", Less, 2, mu::oaLEFT, false);
  parser.DefineConst("pi", 3.141592653589793);
  // Without optimisation the library calls each function at every
  // evaluation, also when all its arguments are constants.
  parser.DefineFun("if", If, false);
  parser.DefineFun("sample1D", Interpolate1D, false);
  parser.DefineFun("sinBurst", SinBurst, false);
  parser.DefineFun("fadeIn", FadeIn, false);
  parser.DefineFun("spike", Spike, false);
  parser.DefineFun("chirp", Chirp, false);
  parser.DefineFun("cosPulseComb", CosPulseComb, false);
  parser.DefineFun("squareBurst", SquareBurst, false);
  parser.DefineFun("gauss", Gauss, false);
  parser.DefineFun("triangle", Triangle, false);
  parser.DefineFun("mod", Mod, false);
  parser.DefineFun("besselCylJ", BesselCylJ, false);
  parser.DefineFun("besselCylY", BesselCylY, false);
  parser.DefineFun("besselSphJ", BesselSphJ, false);
  parser.DefineFun("besselSphY", BesselSphY, false);
}

void MathParser::SetupParser(mu::Parser& parser, VarPool& pool, bool global,
                             bool setDefaultVariables) {
  // Counts changes of the bindings between names and doubles. Writing a new value into a variable
  // that is already bound leaves it alone.
  ++bindingGeneration_;
  DefineFunctions(parser);
  if (global)
    return;
  VarPool& globalPool = varPools_.at(GLOBAL);
  // Binds the addresses of the global doubles, not their values, so a later write to one is seen
  // by this parser without binding it again.
  for (auto& [name, value] : globalPool)
    parser.DefineVar(name, &value);
  if (!setDefaultVariables)
    return;
  for (const char* name : {"t", "f", "x", "y", "z"}) {
    // A global variable of the same name takes precedence: a default of the handle's own would
    // hide it.
    if (globalPool.count(name))
      continue;
    double& value = pool[name];
    value = 1.0;
    parser.DefineVar(name, &value);
  }
}

MathParser::Handle MathParser::GetNewHandle(bool setDefaultVariables) {
  // One above the highest handle in use: with 5 as the highest the next is 6. Once the highest is
  // released its number is given out again, which is why ReleaseHandle must remove every trace of
  // a handle.
  const Handle h = handles_.empty() ? GLOBAL : *handles_.rbegin() + 1;
  handles_.insert(h);
  VarPool& pool = varPools_[h];
  mu::Parser& parser = parsers_[h];
  SetupParser(parser, pool, false, setDefaultVariables);
  // Gives the new handle a valid expression, so that it evaluates to 0 until the caller sets one.
  SetExpr(h, "0.0 ");
  return h;
}

void MathParser::ReleaseHandle(Handle h) {
  if (h == GLOBAL)
    RaiseError("Can not dynamically release the GLOBAL handle!");
  if (!handles_.count(h))
    RaiseError("MathParser handle '" << h << "' is not registered!");
  // GetParser would otherwise return a reference into the entry that is erased below.
  ParserEntry* last = lastEntry_.load(std::memory_order_relaxed);
  if (last && last->first == h)
    lastEntry_.store(nullptr);
  varPools_.erase(h);
  parsers_.erase(h);
  usedVars_.erase(h);
  auto signal = changeSignals_.find(h);
  if (signal != changeSignals_.end()) {
    // FireChange may hold its own reference to this signal at the moment. Erasing the map entry
    // would not stop that copy, but disconnecting its slots does.
    if (signal->second)
      signal->second->disconnect_all_slots();
    changeSignals_.erase(signal);
  }
  // Drop the released handle's links, so that a later handle with the same
  // number starts without stale ones.
  for (auto& entry : globalVarHandles_)
    entry.second.erase(h);
  handles_.erase(h);
}

mu::Parser& MathParser::GetParser(Handle h) {
  // Shortcut for repeated use of the same handle without a map search. The acquire load pairs with
  // the release store in FindParser.
  ParserEntry* last = lastEntry_.load(std::memory_order_acquire);
  if (last && last->first == h)
    return last->second;
  return FindParser(h);
}

mu::Parser& MathParser::FindParser(Handle h) {
  auto found = parsers_.find(h);
  if (found == parsers_.end())
    RaiseError("GetParser: MathParser with handler '" << h << "' not known!");
  lastEntry_.store(&*found, std::memory_order_release);
  return found->second;
}

void MathParser::SetExpr(Handle h, const std::string& expression) {
  mu::Parser& parser = GetParser(h);
  std::set<std::string>& used = usedVars_[h];
  // Unlinks the names of the previous expression first; otherwise changes of global variables that
  // the new one does not use would still go through this handle.
  for (const std::string& name : used) {
    auto link = globalVarHandles_.find(name);
    if (link != globalVarHandles_.end())
      link->second.erase(h);
  }
  used.clear();

  std::string text = expression;
  // The library delimits strings with double quotes. The replacement lets sample1D('file', x, 1)
  // be written inside text that is itself in double quotes.
  for (char& c : text)
    if (c == '\'')
      c = '"';
  try {
    parser.SetExpr(text);
  } catch (const mu::ParserError& e) {
    RaiseParserError(e);
  }

  StdVector<std::string> names;
  try {
    // Parses the text to list its variables. A syntax error therefore surfaces here, when the
    // expression is set, and leaves the handle with no recorded names.
    GetUsedVariables(h, names);
  } catch (...) {
    DropByteCode(parser);
    throw;
  }
  DropByteCode(parser);
  const VarPool& pool = varPools_.at(h);
  const VarPool& globalPool = varPools_.at(GLOBAL);
  for (const std::string& name : names) {
    // Names that are not defined yet are recorded as well, so a global variable registered later
    // finds this handle through IsVariableUsed.
    used.insert(name);
    // A variable in the handle's own pool hides the global one, so only names missing from that
    // pool are linked.
    if (!pool.count(name) && globalPool.count(name))
      globalVarHandles_[name].insert(h);
  }
}

double MathParser::Eval(Handle h) {
  mu::Parser& parser = GetParser(h);
  try {
    return parser.Eval();
  } catch (const mu::ParserError& e) {
    RaiseEvalError(h, e);
  }
}

// The list comes from the pools; a double bound by RegisterExternalVariable does not enter them
// and is not named for that reason.
void MathParser::RaiseEvalError(Handle h, const mu::ParserError& e) const {
  std::string variables = GetVariableList(GLOBAL);
  if (h != GLOBAL) {
    const std::string own = GetVariableList(h);
    if (!own.empty())
      variables += ", " + own;
  }
  RaisePlainError("MathParser error '" << e.GetMsg() << "' in formula '"
                                       << e.GetExpr()
                                       << "' with registered variables "
                                       << variables);
}

namespace {

// All results of the parser's expression; n is their number. A failed
// evaluation drops the byte code it left, so a later one fails alike.
const double* EvalAll(mu::Parser& parser, int& n) {
  try {
    // The returned array belongs to the parser and is overwritten by its next evaluation, so
    // callers copy what they need straight away.
    return parser.Eval(n);
  } catch (const mu::ParserError& e) {
    DropByteCode(parser);
    RaiseParserError(e);
  }
}

} // namespace

void MathParser::EvalVector(Handle h, Vector<double>& v) {
  int n = 0;
  const double* results = EvalAll(GetParser(h), n);
  v.Resize(static_cast<UInt>(n));
  for (int i = 0; i < n; ++i)
    v[i] = results[i];
}

// Fills the matrix row by row from the flat list of results. Dimensions given as 0 are taken from
// m when both are 0, or derived from the number of results when one is.
void MathParser::EvalMatrix(Handle h, Matrix<double>& m, unsigned numRows,
                            unsigned numCols) {
  int count = 0;
  const double* results = EvalAll(GetParser(h), count);
  const unsigned n = static_cast<unsigned>(count);
  // A single result gives a 1 x 1 matrix whatever dimensions were asked for.
  if (n == 1) {
    m.Resize(1, 1);
    m[0][0] = results[0];
    return;
  }
  unsigned r = numRows, c = numCols;
  if (r == 0 && c == 0) {
    r = m.GetNumRows();
    c = m.GetNumCols();
  }
  if (r == 0 && c == 0)
    RaiseError("Neither numRows/numCols was given, nor a pre- initialized matrix");
  // The known dimension must divide the number of results: 6 results with 3 columns give 2 rows, 7
  // are refused.
  if (r == 0) {
    if (n % c != 0)
      RaiseError("Can not determine unique matrix size");
    r = n / c;
  } else if (c == 0) {
    if (n % r != 0)
      RaiseError("Can not determine unique matrix size.");
    c = n / r;
  }
  // Only the results the expression gave may be read.
  if (static_cast<unsigned long long>(r) * c > n)
    RaiseError("EvalMatrix: the expression '" << GetExpr(h) << "' gives " << n
                                             << " results, too few for a " << r
                                             << " x " << c << " matrix");
  // Results beyond r * c are ignored: 5 results for a 2 x 2 matrix fill it with the first four.
  m.Resize(r, c);
  for (unsigned i = 0; i < r; ++i)
    for (unsigned j = 0; j < c; ++j)
      m[i][j] = results[i * c + j];
}

// Adds the derivative of result 0 by x or r, of result 1 by y or phi and of result 2 by z, for the
// names the expression uses. For "x*x, 3*y" at x = 2 this is 4 + 3 = 7.
void MathParser::EvalDivergence(Handle h, double& result) {
  static const std::pair<const char*, int> coordinates[] = {
      {"x", 0}, {"y", 1}, {"z", 2}, {"r", 0}, {"phi", 1}};
  result = 0.0;
  bool evaluated = false;
  for (const auto& [name, index] : coordinates)
    if (IsVariableUsed(h, name)) {
      result += EvalDerivative(h, name, index);
      evaluated = true;
    }
  // An expression of none of the coordinates has divergence 0, but one that
  // names an undefined variable is refused as every evaluation refuses it.
  if (!evaluated && parsers_.count(h)) {
    int n = 0;
    EvalAll(GetParser(h), n);
  }
}

// Differentiates one result numerically: evaluates it at four points around the current value of
// the variable, then puts the value back.
double MathParser::EvalDerivative(Handle h, std::string name, int index) {
  mu::Parser& parser = GetParser(h);
  auto evalResult = [&]() {
    int n = 0;
    const double* results = EvalAll(parser, n);
    if (index < 0 || index >= n)
      RaisePlainError("Invalid indices for vector diff");
    return results[index];
  };

  // Perturb the double the parser actually reads under name: the handle's
  // own variable, the global one, or a caller's external double.
  const mu::varmap_type& bound = parser.GetVar();
  const auto binding = bound.find(name);
  // The evaluation still runs for its checks, so a wrong index or an undefined name is reported
  // here too.
  if (binding == bound.end()) {
    // The expression cannot read the variable: its derivative is exactly 0.
    evalResult();
    return 0.0;
  }
  double* address = binding->second;
  // Compares addresses and not just names, because a pool entry can remain after its name was
  // bound to an external double; writing to that entry would not change what the parser reads.
  auto owns = [&](Handle owner) {
    auto pool = varPools_.find(owner);
    if (pool == varPools_.end())
      return false;
    auto entry = pool->second.find(name);
    return entry != pool->second.end() && &entry->second == address;
  };
  const bool local = owns(h);
  const bool global = !local && owns(GLOBAL);
  // Pool variables go through RegisterVariable, so the change callbacks run for each shifted value
  // and for the final restore. An external double is written directly and no callback runs.
  auto set = [&](double value) {
    if (local)
      RegisterVariable(h, name, value);
    else if (global)
      RegisterVariable(GLOBAL, name, value);
    else
      *address = value;
  };

  const double v = *address;
  // The step is relative to the value, 2e-7 for v = 2, with a fixed one at zero, where a relative
  // step would vanish. A negative v makes s negative, which the division by s balances.
  const double s = v != 0.0 ? v * 1e-7 : 1e-10;
  double fp2, fp1, fm1, fm2;
  try {
    set(v + 2.0 * s);
    fp2 = evalResult();
    set(v + s);
    fp1 = evalResult();
    set(v - s);
    fm1 = evalResult();
    set(v - 2.0 * s);
    fm2 = evalResult();
  } catch (...) {
    set(v);
    // The value has been put back before the error goes on, so a failed derivative does not leave
    // the variable shifted.
    throw;
  }
  set(v);
  // Five-point central difference. For x*x the terms with weight 8 give 32 * v * s and the outer
  // ones take off 8 * v * s; divided by 12 * s this is 2 * v.
  return (8.0 * fp1 - fp2 - 8.0 * fm1 + fm2) / (12.0 * s);
}

MathParser::VarPool& MathParser::GetPool(Handle h, const char* caller) {
  auto pool = varPools_.find(h);
  if (pool == varPools_.end())
    RaiseError(caller << ": Variable pool for handler '" << h
                      << "' could not be found!");
  return pool->second;
}

void MathParser::FireChange(Handle g, const std::string& name) {
  // Variables that the expression does not read cause no callback, so callers may pass any handle
  // that could be affected.
  if (!IsVariableUsed(g, name))
    return;
  auto signal = changeSignals_.find(g);
  if (signal == changeSignals_.end() || !signal->second)
    return;
  // Held here, so that a callback that releases the handle does not destroy
  // the signal while it fires.
  std::shared_ptr<ChangeSignal> keep = signal->second;
  (*keep)();
}

namespace {

bool IsBound(const mu::Parser& parser, const std::string& name) {
  const mu::varmap_type& bound = parser.GetVar();
  return bound.find(name) != bound.end();
}

} // namespace

// The first registration of a name creates the double and binds it; later ones only write the
// value. Callbacks run last in both cases, when all parsers already read the new value.
void MathParser::RegisterVariable(Handle h, const std::string& name,
                                  double value) {
  mu::Parser& parser = GetParser(h);
  VarPool& pool = GetPool(h, "RegisterVariable");
  auto entry = pool.find(name);
  if (entry == pool.end()) {
    ++bindingGeneration_;
    // A parser that read another double under this name (its own default,
    // or the global one that a variable of its own now hides) reads a new
    // value from here on: it is told like for a change of value. A name
    // bound for the first time had no value to change.
    std::vector<Handle> rebound;
    // Must be asked before DefineVar, after which the name is bound in any case.
    if (IsBound(parser, name))
      rebound.push_back(h);
    double& slot = pool.emplace(name, value).first->second;
    try {
      parser.DefineVar(name, &slot);
    } catch (const mu::ParserError& e) {
      // The library refuses names that are not valid identifiers; the entry is removed again so
      // that the pool holds no variable without a binding.
      pool.erase(name);
      RaiseParserError(e);
    }
    if (h == GLOBAL) {
      for (auto& [g, other] : parsers_) {
        if (g == GLOBAL)
          continue;
        if (IsBound(other, name))
          rebound.push_back(g);
        try {
          other.DefineVar(name, &slot);
        } catch (const mu::ParserError& e) {
          RaiseParserError(e);
        }
        // A handle that uses the name now follows the global variable. Its own entry is erased
        // only after the parser has been bound to the new double, so the parser never refers to a
        // removed one.
        if (IsVariableUsed(g, name)) {
          globalVarHandles_[name].insert(g);
          varPools_.at(g).erase(name);
        }
      }
    }
    for (Handle g : rebound)
      FireChange(g, name);
    return;
  }

  // Written in place, so every parser bound to this double sees it. The callbacks below run even
  // when the value is the same as before.
  entry->second = value;
  // A copy of the links: a callback may call SetExpr, which changes globalVarHandles_, without
  // disturbing the loop below.
  std::set<Handle> notify{h};
  if (h == GLOBAL) {
    auto link = globalVarHandles_.find(name);
    if (link != globalVarHandles_.end())
      notify.insert(link->second.begin(), link->second.end());
  }
  for (Handle g : notify)
    FireChange(g, name);
}

// Binds a double owned by the caller, which must outlive its use by the parsers. Writing to it
// runs no callback. For GLOBAL the binding is passed on to the handles that exist at this moment.
void MathParser::RegisterExternalVariable(Handle h, const std::string& name,
                                          double* address) {
  ++bindingGeneration_;
  try {
    GetParser(h).DefineVar(name, address);
    if (h != GLOBAL)
      return;
    for (auto& [g, other] : parsers_) {
      if (g == GLOBAL)
        continue;
      other.DefineVar(name, address);
      if (IsVariableUsed(g, name)) {
        globalVarHandles_[name].insert(g);
        varPools_.at(g).erase(name);
      }
    }
  } catch (const mu::ParserError& e) {
    RaiseParserError(e);
  }
}

void MathParser::SetCoordinates(Handle h, const CoordSystem& coordSys,
                                const Vector<double>& globalPoint) {
  // Called for its check alone: an unknown handle is refused before the point is transformed.
  GetParser(h);
  Vector<double> local;
  coordSys.Global2LocalCoord(local, globalPoint);
  UInt k = local.GetSize();
  // A two-dimensional system has no third name to register, so the extra component is dropped.
  if (k == 3 && coordSys.GetDim() == 2)
    k = 2;
  for (UInt i = 1; i <= k; ++i)
    RegisterVariable(h, coordSys.GetDofName(i), local[i - 1]);
}

// Creates the signal of the handle on first use. The callback runs when a variable used by the
// expression changes, not when SetExpr replaces the expression; the returned connection lets the
// caller end it.
boost::signals2::connection MathParser::AddChangeCallback(const Callback& callback,
                                                          Handle h) {
  std::shared_ptr<ChangeSignal>& signal = changeSignals_[h];
  if (!signal)
    signal = std::make_shared<ChangeSignal>();
  return signal->connect(callback);
}

std::string MathParser::GetExpr(Handle h) {
  mu::Parser& parser = GetParser(h);
  try {
    return StripAppendedBlank(parser.GetExpr());
  } catch (const mu::ParserError& e) {
    RaiseParserError(e);
  }
}

int MathParser::GetNumResults(Handle h) { return GetParser(h).GetNumResults(); }

// Answers from the names SetExpr recorded, without parsing; an unknown handle uses nothing.
bool MathParser::IsVariableUsed(Handle h, const std::string& name) const {
  auto used = usedVars_.find(h);
  return used != usedVars_.end() && used->second.count(name) > 0;
}

void MathParser::GetUsedVariables(Handle h, StdVector<std::string>& names) {
  mu::Parser& parser = GetParser(h);
  try {
    const mu::varmap_type& used = parser.GetUsedVar();
    // The names are appended, so whatever the caller's list already holds is kept.
    names.Reserve(names.GetSize() + static_cast<UInt>(used.size()));
    for (const auto& entry : used)
      names.Push_back(entry.first);
  } catch (const mu::ParserError& e) {
    RaiseParserError(e);
  }
}

StdVector<std::pair<std::string, double>>
MathParser::GetRegisteredVariables(Handle h) const {
  StdVector<std::pair<std::string, double>> variables;
  auto pool = varPools_.find(h);
  // An unknown handle gives an empty list here and in GetVariableList, not an error.
  if (pool == varPools_.end())
    return variables;
  variables.Reserve(static_cast<UInt>(pool->second.size()));
  for (const auto& entry : pool->second)
    variables.Push_back(entry);
  return variables;
}

std::string MathParser::GetVariableList(Handle h) const {
  std::string list;
  auto pool = varPools_.find(h);
  if (pool == varPools_.end())
    return list;
  for (const auto& entry : pool->second) {
    if (!list.empty())
      list += ", ";
    list += entry.first;
  }
  return list;
}

void MathParser::Dump(std::ostream& out) {
  out << "====================\n MATH PARSER STATUS \n====================\n\n";
  out << " 1) Active Handles\n -----------------\n";
  for (Handle h : handles_)
    out << "\t" << h << std::endl;
  out << std::endl;

  out << " 2) Parser instances\n --------------------\n";
  for (auto& [h, parser] : parsers_) {
    out << " Handle: " << h << std::endl << " ----------" << std::endl
        << "\tExpression: '" << StripAppendedBlank(parser.GetExpr()) << "'\n\n";
    out << "\tUsed variables: ";
    for (const std::string& name : usedVars_[h])
      out << name << ", ";
    out << std::endl;
    // These are all bindings of the parser, global and external ones included, whereas the pool
    // printed after them holds only the handle's own variables.
    const mu::varmap_type& vars = parser.GetVar();
    out << "\n\t#Variables registered in parser: " << static_cast<int>(vars.size())
        << "\n";
    for (const auto& [name, address] : vars)
      out << "\t\tvar: '" << name << "' Address: [0x" << static_cast<const void*>(address)
          << "]\n";
    out << "\n\tVariables in pool:\n";
    for (const auto& [name, value] : varPools_[h])
      out << "\t\tvar: '" << name << "' \t value: " << value << std::endl;
    out << std::endl;
  }

  out << "\n\n" << "3) Map: global variables <-> parser instances:\n"
      << "--------------------------------------------\n";
  // Links are removed from the sets but the names stay, so a variable without users is printed
  // with an empty list.
  for (const auto& [name, users] : globalVarHandles_) {
    out << "\tvar '" << name << "' used in Parser handles: ";
    for (Handle g : users)
      out << g << ",";
    out << std::endl;
  }
}

} // namespace Tessaron
