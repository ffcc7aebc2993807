/*
 * Turns logger events into two kinds of record: the outcome of the latest solve, and time summed
 * per operation name. The profiler pushes each start onto open_, and a completion moves the
 * elapsed time from there into entries_. Its destructor sorts those sums and passes them to the
 * writer. The event methods are const, so the state they update is mutable.
 */
#include "VELAX/external/ginkgo/GinkgoLog.hh"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace Tessaron::gko::log {

template <class V>
void Convergence<V>::on_solve_completed(const LinOp* solver, size_type iterations,
                                        const LinOp* residualNorm, bool converged) const {
  converged_ = converged;
  iterations_ = iterations;
  // Cleared first, so a solve without a norm does not leave the previous one's behind.
  residualNorm_.reset();
  // The cast gives null for a missing norm and for one of another real type. The value is copied
  // because the solver may free its matrix after the callback, as Multigrid does.
  if (const auto* norm = dynamic_cast<const matrix::Dense<remove_complex<V>>*>(residualNorm)) {
    residualNorm_ = matrix::Dense<remove_complex<V>>::create(solver->get_executor(), {1, 1});
    residualNorm_->at(0) = norm->at(0);
  }
}

template class Convergence<float>;
template class Convergence<double>;
template class Convergence<std::complex<float>>;
template class Convergence<std::complex<double>>;

// The stream is held by reference and must outlive the profiler that owns this writer, as the
// table is written in the profiler's destructor.
ProfilerHook::TableSummaryWriter::TableSummaryWriter(std::ostream& out, std::string header)
    : out_(out), header_(std::move(header)) {}

void ProfilerHook::TableSummaryWriter::write(const std::vector<Entry>& entries, double totalSeconds) {
  out_ << header_ << "\n";
  char line[256];
  std::snprintf(line, sizeof line, "%-48s %14s %10s\n", "name", "total [s]", "count");
  out_ << line;
  for (const Entry& e : entries) {
    std::snprintf(line, sizeof line, "%-48s %14.6f %10zu\n", e.name.c_str(), e.seconds, e.count);
    out_ << line;
  }
  std::snprintf(line, sizeof line, "%-48s %14.6f\n", "(lifetime of the profiler)", totalSeconds);
  out_ << line << std::flush;
}

ProfilerHook::ProfilerHook(std::shared_ptr<CpuTimer> timer, std::unique_ptr<SummaryWriter> writer,
                           bool check)
    : timer_(std::move(timer)), writer_(std::move(writer)), checkNesting_(check),
      created_(timer_->now()) {}

std::shared_ptr<ProfilerHook> ProfilerHook::create_summary(std::shared_ptr<CpuTimer> timer,
                                                           std::unique_ptr<SummaryWriter> writer,
                                                           bool debugCheckNesting) {
  if (!timer || !writer)
    RaiseError("gko::log::ProfilerHook: a timer and a summary writer are needed");
  return std::shared_ptr<ProfilerHook>(
      new ProfilerHook(std::move(timer), std::move(writer), debugCheckNesting));
}

ProfilerHook::~ProfilerHook() {
  // Operations still open at this point have no share in the sums. Entries with equal times stay
  // in name order, the order of the map.
  std::vector<Entry> list;
  for (const auto& [name, e] : entries_)
    list.push_back(e);
  std::stable_sort(list.begin(), list.end(),
                   [](const Entry& a, const Entry& b) { return a.seconds > b.seconds; });
  const double total = std::chrono::duration<double>(timer_->now() - created_).count();
  try {
    writer_->write(list, total);
  } catch (...) {
    // A failing stream must not end the process from a destructor.
  }
}

void ProfilerHook::on_operation_started(const std::string& name) const {
  open_.emplace_back(name, timer_->now());
}

void ProfilerHook::on_operation_completed(const std::string& name) const {
  auto it = open_.end();
  // Searches from the newest start, so a nested operation of the same name closes the inner one
  // first.
  for (auto k = open_.rbegin(); k != open_.rend(); ++k)
    if (k->first == name) {
      // Converts the reverse iterator to a forward one on the same element: for index 1 of 3,
      // next(k) is rbegin + 2, whose base is begin + 1.
      it = std::next(k).base();
      break;
    }
  // A completion without a recorded start is ignored, as happens when the hook is attached while
  // an operation is running.
  if (it == open_.end())
    return;
  if (checkNesting_ && it + 1 != open_.end())
    RaiseError("gko::log::ProfilerHook: operation " << name << " ended before the ones it started");
  Entry& e = entries_[name];
  e.name = name;
  // The time includes nested operations, so the rows of the table can add up to more than the
  // profiler's lifetime.
  e.seconds += std::chrono::duration<double>(timer_->now() - it->second).count();
  ++e.count;
  open_.erase(it);
}

} // namespace Tessaron::gko::log
