#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOCONFIG_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOCONFIG_HH

// Solver factories of the solver layer from a JSON configuration. The
// accepted subset, every other key or type being an error that names it:
//   solver:    {"type": "solver::Cg" | "solver::Bicgstab" | "solver::Gmres",
//               "criteria": [criterion, ...], "preconditioner": precond,
//               "krylov_dim": n (Gmres), "value_type": name}
//              {"type": "solver::Multigrid", "mg_level": [pgm],
//               "criteria": [...], "max_levels": n, "min_coarse_rows": n,
//               "value_type": name}
//   criterion: {"type": "Iteration", "max_iters": n}
//              {"type": "ResidualNorm", "reduction_factor": r,
//               "baseline": "absolute" | "initial_resnorm" | "rhs_norm"}
//   precond:   {"type": "preconditioner::Jacobi", "max_block_size": n}
//              {"type": "preconditioner::Ilu", "l_solver": trs, "u_solver": trs}
//              {"type": "preconditioner::Ic", "l_solver": trs}
//              or a solver
//   trs:       {"type": "solver::LowerTrs"} | {"type": "solver::UpperTrs"}
//   pgm:       {"type": "multigrid::Pgm", "deterministic": b,
//               "max_iterations": n, "max_unassigned_ratio": r, "skip_sorting": b}
// Omitted keys take the defaults of the factories. "value_type" (float32,
// float64, complex<float32>, complex<float64>) must be the descriptor's.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "VELAX/external/ginkgo/GinkgoLayer.hh"

namespace Tessaron::gko::config {

using pnode = nlohmann::json;

//! The JSON file as a configuration tree; an unreadable file or bad JSON is
//! an error naming the file.
pnode parse_json_file(const std::string& fileName);

//! Named factories beyond the built-in types (none are provided).
class registry {};

//! The types a configuration is made for.
class type_descriptor {
public:
  explicit type_descriptor(std::string valueType = "float64", std::string indexType = "int32",
                           std::string globalIndexType = "int64");
  const std::string& get_value_typename() const { return value_; }
  const std::string& get_index_typename() const { return index_; }
  const std::string& get_global_index_typename() const { return global_; }

private:
  std::string value_, index_, global_;
};

//! A checked configuration, made into a factory on an executor.
class deferred_factory_parameter {
public:
  deferred_factory_parameter(pnode config, std::string valueType);
  std::shared_ptr<const LinOpFactory> on(std::shared_ptr<const Executor> exec) const;

private:
  pnode config_;
  std::string valueType_;
};

//! Checks config against the subset above; refuses index types other than
//! int32 and value types the layer lacks.
deferred_factory_parameter parse(const pnode& config, const registry& reg,
                                 const type_descriptor& types = type_descriptor());

} // namespace Tessaron::gko::config

#endif
