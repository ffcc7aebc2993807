/*
 * Builds solver factories from a JSON tree by recursive descent: a node's "type" picks the
 * builder, which refuses keys it does not know, converts the values present and passes child nodes
 * on to further builders. The slash path grows on the way down, so an error names the offending
 * place. parse checks the type names, then the value_type entries of the whole tree, then builds
 * everything once and drops the result. The object it returns keeps the tree and the value type
 * name, and its on() repeats the build for the caller's executor with the matching C++ value type.
 */
#include "VELAX/external/ginkgo/GinkgoConfig.hh"

#include <fstream>
#include <set>

#include "VELAX/external/ginkgo/GinkgoSolvers.hh"

namespace Tessaron::gko::config {

namespace {

using FactoryPtr = std::shared_ptr<const LinOpFactory>;
using ExecPtr = std::shared_ptr<const Executor>;

// Being noreturn, it can end a function that must return a value, as in Trs and Solver, with no
// dummy return after it.
[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
  RaiseError("gko::config: " << path << ": " << what);
}

const pnode& Object(const pnode& node, const std::string& path) {
  if (!node.is_object())
    Refuse(path, "an object is expected");
  return node;
}

//! Refuses keys of node outside allowed.
void OnlyKeys(const pnode& node, const std::string& path, const std::set<std::string>& allowed) {
  // key() works only on iterators of objects, so callers pass node through Type first.
  for (auto it = node.begin(); it != node.end(); ++it)
    if (!allowed.count(it.key()))
      Refuse(path, "unknown key '" + it.key() + "'");
}

std::string Type(const pnode& node, const std::string& path) {
  Object(node, path);
  if (!node.contains("type") || !node["type"].is_string())
    Refuse(path, "a text 'type' is expected");
  return node["type"].get<std::string>();
}

// Tests presence, not value: a key set to null counts as present and is then refused by the code
// that reads it.
bool Has(const pnode& node, const char* key) { return node.contains(key); }

// The key must be present, since operator[] on a const object cannot insert a missing one and is
// undefined then; callers ask Has first.
size_type Unsigned(const pnode& node, const char* key, const std::string& path) {
  const pnode& v = node[key];
  // The test goes by how the JSON number is written: 30 passes, 30.0 and "30" do not. Values above
  // 2^63 - 1 turn negative as long long and are refused too. Zero passes here; a krylov_dim of 0
  // is refused in Krylov::Generate.
  if (!v.is_number_integer() || v.get<long long>() < 0)
    Refuse(path + "/" + key, "a non-negative integer is expected");
  return v.get<size_type>();
}

double Real(const pnode& node, const char* key, const std::string& path) {
  const pnode& v = node[key];
  // Integers count as numbers, so a factor written as 1 is read as 1.0, while the text "1e-8" is
  // refused.
  if (!v.is_number())
    Refuse(path + "/" + key, "a number is expected");
  return v.get<double>();
}

bool Bool(const pnode& node, const char* key, const std::string& path) {
  const pnode& v = node[key];
  if (!v.is_boolean())
    Refuse(path + "/" + key, "true or false is expected");
  return v.get<bool>();
}

template <class V> stop::CriterionList Criteria(const pnode& node, const std::string& path, const ExecPtr& exec) {
  if (!node.is_array())
    Refuse(path, "a list of criteria is expected");
  stop::CriterionList list;
  for (size_type k = 0; k < node.size(); ++k) {
    const std::string at = path + "/" + std::to_string(k);
    const pnode& c = node[k];
    const std::string type = Type(c, at);
    if (type == "Iteration") {
      OnlyKeys(c, at, {"type", "max_iters"});
      auto p = stop::Iteration::build();
      if (Has(c, "max_iters"))
        p.with_max_iters(Unsigned(c, "max_iters", at));
      list.push_back(p.on(exec));
    } else if (type == "ResidualNorm") {
      OnlyKeys(c, at, {"type", "reduction_factor", "baseline"});
      auto p = stop::ResidualNorm<V>::build();
      if (Has(c, "reduction_factor"))
        p.with_reduction_factor(remove_complex<V>(Real(c, "reduction_factor", at)));
      if (Has(c, "baseline")) {
        const pnode& b = c["baseline"];
        const std::string name = b.is_string() ? b.get<std::string>() : "";
        if (name == "absolute")
          p.with_baseline(stop::mode::absolute);
        else if (name == "initial_resnorm")
          p.with_baseline(stop::mode::initial_resnorm);
        else if (name == "rhs_norm")
          p.with_baseline(stop::mode::rhs_norm);
        else
          Refuse(at + "/baseline", "absolute, initial_resnorm or rhs_norm is expected");
      }
      list.push_back(p.on(exec));
    } else {
      Refuse(at, "unknown criterion '" + type + "'");
    }
  }
  return list;
}

// Declared ahead because the builders are mutually recursive: Solver calls Krylov, Krylov calls
// Precond, and Precond falls back to Solver for a nested solver.
template <class V> FactoryPtr Solver(const pnode& node, const std::string& path, const ExecPtr& exec);

template <class V> FactoryPtr Trs(const pnode& node, const std::string& path, const ExecPtr& exec) {
  const std::string type = Type(node, path);
  OnlyKeys(node, path, {"type"});
  if (type == "solver::LowerTrs")
    return solver::LowerTrs<V>::build().on(exec);
  if (type == "solver::UpperTrs")
    return solver::UpperTrs<V>::build().on(exec);
  Refuse(path, "solver::LowerTrs or solver::UpperTrs is expected, not '" + type + "'");
}

template <class V> FactoryPtr Precond(const pnode& node, const std::string& path, const ExecPtr& exec) {
  const std::string type = Type(node, path);
  if (type == "preconditioner::Jacobi") {
    OnlyKeys(node, path, {"type", "max_block_size"});
    auto p = preconditioner::Jacobi<V>::build();
    if (Has(node, "max_block_size"))
      p.with_max_block_size(UInt(Unsigned(node, "max_block_size", path)));
    return p.on(exec);
  }
  if (type == "preconditioner::Ilu" || type == "preconditioner::Ic") {
    const bool ilu = type == "preconditioner::Ilu";
    if (ilu)
      OnlyKeys(node, path, {"type", "l_solver", "u_solver"});
    else
      OnlyKeys(node, path, {"type", "l_solver"});
    // The Ilu and Ic builders are different types, so the lambda is generic and returns FactoryPtr
    // to give both branches of the conditional below one type. ilu is a run-time test, hence
    // with_u_solver must compile for the Ic builder as well, although it is not called there.
    auto build = [&](auto p) {
      if (Has(node, "l_solver"))
        p.with_l_solver(Trs<V>(node["l_solver"], path + "/l_solver", exec));
      if (ilu && Has(node, "u_solver"))
        p.with_u_solver(Trs<V>(node["u_solver"], path + "/u_solver", exec));
      return FactoryPtr(p.on(exec));
    };
    return ilu ? build(preconditioner::Ilu<V>::build()) : build(preconditioner::Ic<V>::build());
  }
  // Types not matched above are tried as solvers, so a misspelt preconditioner name is reported as
  // an unknown solver type.
  return Solver<V>(node, path, exec);
}

template <class V> FactoryPtr Pgm(const pnode& node, const std::string& path, const ExecPtr& exec) {
  const std::string type = Type(node, path);
  if (type != "multigrid::Pgm")
    Refuse(path, "multigrid::Pgm is expected, not '" + type + "'");
  OnlyKeys(node, path, {"type", "deterministic", "max_iterations", "max_unassigned_ratio", "skip_sorting"});
  auto p = multigrid::Pgm<V>::build();
  if (Has(node, "deterministic"))
    p.with_deterministic(Bool(node, "deterministic", path));
  if (Has(node, "max_iterations"))
    p.with_max_iterations(UInt(Unsigned(node, "max_iterations", path)));
  if (Has(node, "max_unassigned_ratio"))
    p.with_max_unassigned_ratio(Real(node, "max_unassigned_ratio", path));
  if (Has(node, "skip_sorting"))
    p.with_skip_sorting(Bool(node, "skip_sorting", path));
  return p.on(exec);
}

// gmres decides both whether krylov_dim is an accepted key and whether it is applied, so for Cg
// and Bicgstab the key is an error instead of being ignored. value_type is let through unread,
// CheckValueTypes having compared it already.
template <class V, class P> FactoryPtr Krylov(P p, const pnode& node, const std::string& path,
                                             const ExecPtr& exec, bool gmres) {
  if (gmres)
    OnlyKeys(node, path, {"type", "value_type", "criteria", "preconditioner", "krylov_dim"});
  else
    OnlyKeys(node, path, {"type", "value_type", "criteria", "preconditioner"});
  // Assigned as a whole: a configured list replaces whatever criteria the builder started with,
  // and an empty list leaves none.
  if (Has(node, "criteria"))
    p.criteria = Criteria<V>(node["criteria"], path + "/criteria", exec);
  if (Has(node, "preconditioner"))
    p.with_preconditioner(Precond<V>(node["preconditioner"], path + "/preconditioner", exec));
  if (gmres && Has(node, "krylov_dim"))
    p.with_krylov_dim(Unsigned(node, "krylov_dim", path));
  return p.on(exec);
}

template <class V> FactoryPtr Solver(const pnode& node, const std::string& path, const ExecPtr& exec) {
  const std::string type = Type(node, path);
  if (type == "solver::Cg")
    return Krylov<V>(solver::Cg<V>::build(), node, path, exec, false);
  if (type == "solver::Bicgstab")
    return Krylov<V>(solver::Bicgstab<V>::build(), node, path, exec, false);
  if (type == "solver::Gmres")
    return Krylov<V>(solver::Gmres<V>::build(), node, path, exec, true);
  if (type == "solver::Multigrid") {
    OnlyKeys(node, path, {"type", "value_type", "mg_level", "criteria", "max_levels", "min_coarse_rows"});
    auto p = solver::Multigrid<V>::build();
    if (Has(node, "mg_level")) {
      const pnode& levels = node["mg_level"];
      if (!levels.is_array())
        Refuse(path + "/mg_level", "a list is expected");
      for (size_type k = 0; k < levels.size(); ++k)
        p.with_mg_level(Pgm<V>(levels[k], path + "/mg_level/" + std::to_string(k), exec));
    }
    if (Has(node, "criteria"))
      p.criteria = Criteria<V>(node["criteria"], path + "/criteria", exec);
    if (Has(node, "max_levels"))
      p.with_max_levels(Unsigned(node, "max_levels", path));
    if (Has(node, "min_coarse_rows"))
      p.with_min_coarse_rows(Unsigned(node, "min_coarse_rows", path));
    return p.on(exec);
  }
  Refuse(path, "unknown solver type '" + type + "'");
}

const std::set<std::string>& ValueTypes() {
  static const std::set<std::string> names{"float32", "float64", "complex<float32>", "complex<float64>"};
  return names;
}

//! Refuses a value_type anywhere in node that differs from valueType.
void CheckValueTypes(const pnode& node, const std::string& path, const std::string& valueType) {
  // A node is compared before its children, and the walk enters every member, known or not. With
  // float64 requested, a float32 in a nested preconditioner is refused under
  // .../preconditioner/value_type. Scalars end the recursion.
  if (node.is_object()) {
    if (node.contains("value_type") &&
        (!node["value_type"].is_string() || node["value_type"].get<std::string>() != valueType))
      Refuse(path + "/value_type", "the value type must be " + valueType);
    for (auto it = node.begin(); it != node.end(); ++it)
      CheckValueTypes(it.value(), path + "/" + it.key(), valueType);
  } else if (node.is_array()) {
    for (size_type k = 0; k < node.size(); ++k)
      CheckValueTypes(node[k], path + "/" + std::to_string(k), valueType);
  }
}

} // namespace

pnode parse_json_file(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in)
    RaiseError("gko::config: cannot read the JSON file '" << fileName << "'");
  // Parser exceptions become the layer's own error so that the message carries the file name; an
  // empty file ends up here as well.
  try {
    return pnode::parse(in);
  } catch (const nlohmann::json::exception& e) {
    RaiseError("gko::config: the file '" << fileName << "' is no valid JSON: " << e.what());
  }
}

type_descriptor::type_descriptor(std::string valueType, std::string indexType, std::string globalIndexType)
    : value_(std::move(valueType)), index_(std::move(indexType)), global_(std::move(globalIndexType)) {}

deferred_factory_parameter::deferred_factory_parameter(pnode config, std::string valueType)
    : config_(std::move(config)), valueType_(std::move(valueType)) {}

// Each call builds a new factory from the stored tree, so one object can serve several executors.
std::shared_ptr<const LinOpFactory> deferred_factory_parameter::on(std::shared_ptr<const Executor> exec) const {
  if (valueType_ == "float32")
    return Solver<float>(config_, "", exec);
  if (valueType_ == "float64")
    return Solver<double>(config_, "", exec);
  if (valueType_ == "complex<float32>")
    return Solver<std::complex<float>>(config_, "", exec);
  // Untested fallback: a name that is none of the three above is taken as complex<float64>. This
  // fits objects made by parse, which admits only the four names of ValueTypes().
  return Solver<std::complex<double>>(config_, "", exec);
}

// The value type name is checked before the tree, because CheckValueTypes compares against it. The
// registry is not consulted, and the global index type is accepted unread.
deferred_factory_parameter parse(const pnode& config, const registry&, const type_descriptor& types) {
  if (!ValueTypes().count(types.get_value_typename()))
    RaiseError("gko::config: unknown value type '" << types.get_value_typename() << "'");
  if (types.get_index_typename() != "int32")
    RaiseError("gko::config: only the index type int32 is provided, not '"
               << types.get_index_typename() << "'");
  CheckValueTypes(config, "", types.get_value_typename());
  // A dry run on a throw-away executor checks the whole tree now.
  deferred_factory_parameter result(config, types.get_value_typename());
  // Called for its errors alone. No matrix is involved yet, so checks that depend on one wait
  // until generation.
  result.on(OmpExecutor::create());
  return result;
}

} // namespace Tessaron::gko::config
