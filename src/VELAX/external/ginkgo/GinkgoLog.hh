#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOLOG_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOLOG_HH

// Loggers of the solver layer: the convergence record of the last solve,
// and a profiler that sums the time of every operation that an executor
// runs and writes a table when it is released.

#include <chrono>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VELAX/external/ginkgo/GinkgoLayer.hh"
#include "VELAX/external/ginkgo/GinkgoStop.hh"

namespace Tessaron::gko {

//! Wall-clock time on the host.
class CpuTimer {
public:
  std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
};

namespace log {

//! What the last solve of an operator it is attached to ended with.
template <class V> class Convergence : public Logger {
public:
  static std::shared_ptr<Convergence> create() { return std::shared_ptr<Convergence>(new Convergence()); }
  bool has_converged() const { return converged_; }
  size_type get_num_iterations() const { return iterations_; }
  //! A 1 x 1 dense matrix of the real type, or null when the solve had no
  //! residual-norm criterion.
  const LinOp* get_residual_norm() const { return residualNorm_.get(); }

  void on_solve_completed(const LinOp*, size_type iterations, const LinOp* residualNorm,
                          bool converged) const override;

private:
  Convergence() = default;
  mutable bool converged_ = false;
  mutable size_type iterations_ = 0;
  mutable std::unique_ptr<matrix::Dense<remove_complex<V>>> residualNorm_;
};

//! Sums the wall-clock time and count of every operation by name.
class ProfilerHook : public Logger {
public:
  struct Entry {
    std::string name;
    double seconds = 0.0;
    size_type count = 0;
  };
  class SummaryWriter {
  public:
    virtual ~SummaryWriter() = default;
    virtual void write(const std::vector<Entry>& entries, double totalSeconds) = 0;
  };
  //! A table under a header line, longest operation first.
  class TableSummaryWriter : public SummaryWriter {
  public:
    explicit TableSummaryWriter(std::ostream& out, std::string header = "Runtime summary");
    void write(const std::vector<Entry>& entries, double totalSeconds) override;

  private:
    std::ostream& out_;
    std::string header_;
  };

  //! debugCheckNesting: refuse an operation that ends out of order.
  static std::shared_ptr<ProfilerHook> create_summary(std::shared_ptr<CpuTimer> timer,
                                                      std::unique_ptr<SummaryWriter> writer,
                                                      bool debugCheckNesting = false);
  //! Writes the summary.
  ~ProfilerHook() override;

  void on_operation_started(const std::string& name) const override;
  void on_operation_completed(const std::string& name) const override;

private:
  ProfilerHook(std::shared_ptr<CpuTimer> timer, std::unique_ptr<SummaryWriter> writer, bool check);
  std::shared_ptr<CpuTimer> timer_;
  std::unique_ptr<SummaryWriter> writer_;
  bool checkNesting_;
  std::chrono::steady_clock::time_point created_;
  mutable std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> open_;
  mutable std::map<std::string, Entry> entries_;
};

} // namespace log
} // namespace Tessaron::gko

#endif
