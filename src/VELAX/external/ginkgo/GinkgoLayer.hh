#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOLAYER_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOLAYER_HH

// A small sparse iterative-solver library with executor, array views,
// operators and factories, typed on the value type V (float, double and
// their complex types) with 32-bit indices:
// - an OpenMP executor (host memory) carrying loggers;
// - arrays that own their memory or view the caller's;
// - dense column vectors and a constant compressed-row matrix over views of
//   the caller's arrays (checked once, then referenced, not copied);
// - factories (parameters .with_...().on(exec)) that generate operators:
//   the solvers Cg, Bicgstab and restarted Gmres (Krylov dimension 100,
//   right preconditioned), the preconditioners Jacobi (blocks of
//   max_block_size consecutive unknowns, inverted with partial pivoting),
//   Ilu (ILU(0) applied through LowerTrs and UpperTrs) and Ic (IC(0),
//   L L^H), and Multigrid with Pgm levels (smoothed aggregation over two
//   passes of deterministic pairwise matching; V-cycle with one damped
//   Jacobi sweep before and after the coarse correction; dense LU on the
//   coarsest level);
// - stopping criteria: an iteration limit, and the residual norm against an
//   absolute bound or relative to the initial residual or the right-hand
//   side;
// - loggers: the convergence logger and a profiler summary.
// The factorisations are the exact incomplete ones, not iterative
// approximations; nothing runs on a GPU.

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "General/Exception.hh"
#include "Utils/StdVector.hh"

namespace Tessaron::gko {

using int32 = std::int32_t;
using int64 = std::int64_t;
using size_type = std::size_t;

template <class V> struct RealOf { using type = V; };
template <class R> struct RealOf<std::complex<R>> { using type = R; };
//! The real type of V.
template <class V> using remove_complex = typename RealOf<V>::type;

template <class V> inline constexpr bool is_complex_v = !std::is_same_v<V, remove_complex<V>>;

struct dim2 {
  size_type rows = 0;
  size_type cols = 0;
};

class LinOp;

namespace log {

//! Receives the events of the executors and operators it is attached to.
class Logger {
public:
  virtual ~Logger() = default;
  virtual void on_operation_started(const std::string&) const {}
  virtual void on_operation_completed(const std::string&) const {}
  //! A solver ended after iterations; residualNorm is its last residual
  //! norm (a 1 x 1 dense matrix of the real type) or null without one.
  virtual void on_solve_completed(const LinOp*, size_type, const LinOp*, bool) const {}
};

} // namespace log

//! A list of attached loggers.
class EnableLogging {
public:
  void add_logger(std::shared_ptr<const log::Logger> logger);
  void remove_logger(const log::Logger* logger);
  const std::vector<std::shared_ptr<const log::Logger>>& get_loggers() const { return loggers_; }

protected:
  std::vector<std::shared_ptr<const log::Logger>> loggers_;
};

//! Host memory through new and delete.
class CpuAllocator {};

//! Where the kernels run; its loggers see every operation that it runs. The
//! loggers are released with the executor.
class Executor : public EnableLogging, public std::enable_shared_from_this<Executor> {
public:
  virtual ~Executor() = default;
  //! The host executor of this one (itself).
  std::shared_ptr<const Executor> get_master() const { return shared_from_this(); }

protected:
  Executor() = default;
};

//! The kernels as OpenMP loops on the host.
class OmpExecutor : public Executor {
public:
  static std::shared_ptr<OmpExecutor> create(
      std::shared_ptr<CpuAllocator> allocator = std::make_shared<CpuAllocator>());

private:
  OmpExecutor() = default;
};

//! Tells the loggers of an executor that an operation runs while it lives.
class Operation {
public:
  Operation(const Executor& exec, std::string name);
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

private:
  const Executor& exec_;
  std::string name_;
};

template <class T> class const_array_view;

//! Contiguous values on an executor: owned, or a view of the caller's
//! memory, which must outlive it.
template <class T> class array {
public:
  array() = default;
  array(std::shared_ptr<const Executor> exec, size_type size)
      : exec_(std::move(exec)), own_(size), data_(own_.data()), size_(size) {}
  array(array&&) noexcept = default;
  array& operator=(array&&) noexcept = default;

  static array view(std::shared_ptr<const Executor> exec, size_type size, T* data) {
    array a;
    a.exec_ = std::move(exec);
    a.data_ = data;
    a.size_ = size;
    return a;
  }
  static const_array_view<T> const_view(std::shared_ptr<const Executor> exec, size_type size,
                                        const T* data) {
    return const_array_view<T>(std::move(exec), size, data);
  }

  T* get_data() { return data_; }
  const T* get_const_data() const { return data_; }
  size_type get_size() const { return size_; }
  std::shared_ptr<const Executor> get_executor() const { return exec_; }

private:
  std::shared_ptr<const Executor> exec_;
  std::vector<T> own_;
  T* data_ = nullptr;
  size_type size_ = 0;
};

//! A read-only view of the caller's memory, which must outlive it.
template <class T> class const_array_view {
public:
  const_array_view(std::shared_ptr<const Executor> exec, size_type size, const T* data)
      : exec_(std::move(exec)), data_(data), size_(size) {}
  const T* get_const_data() const { return data_; }
  size_type get_size() const { return size_; }
  std::shared_ptr<const Executor> get_executor() const { return exec_; }

private:
  std::shared_ptr<const Executor> exec_;
  const T* data_;
  size_type size_;
};

//! An operator x = op(b) on dense vectors.
class LinOp : public EnableLogging {
public:
  virtual ~LinOp() = default;
  const dim2& get_size() const { return size_; }
  std::shared_ptr<const Executor> get_executor() const { return exec_; }
  //! x = op(b), reported to the executor's loggers; x is the initial guess
  //! of a solver.
  void apply(const LinOp* b, LinOp* x) const;
  //! The operator's type name, for the profiler.
  virtual std::string get_name() const = 0;

protected:
  LinOp(std::shared_ptr<const Executor> exec, dim2 size) : exec_(std::move(exec)), size_(size) {}
  virtual void apply_impl(const LinOp* b, LinOp* x) const = 0;

private:
  std::shared_ptr<const Executor> exec_;
  dim2 size_;
};

//! Generates an operator (a solver or preconditioner) for a system matrix.
class LinOpFactory {
public:
  virtual ~LinOpFactory() = default;
  //! Reported to the executor's loggers.
  std::unique_ptr<LinOp> generate(std::shared_ptr<const LinOp> system) const;
  std::shared_ptr<const Executor> get_executor() const { return exec_; }
  virtual std::string get_name() const = 0;

protected:
  explicit LinOpFactory(std::shared_ptr<const Executor> exec) : exec_(std::move(exec)) {}
  virtual std::unique_ptr<LinOp> generate_impl(std::shared_ptr<const LinOp> system) const = 0;

private:
  std::shared_ptr<const Executor> exec_;
};

//! The checked conversion of an operator: raises when p is null or not a T.
template <class T, class U> T* as(U* p) {
  auto* q = dynamic_cast<T*>(p);
  if (!q)
    RaiseError("gko::as: the object is " << (p ? "of another type" : "missing")
               << " where a " << typeid(T).name() << " is needed");
  return q;
}

namespace matrix {

//! A dense rows x cols matrix, row-major with a row stride; the solvers take
//! column vectors (cols 1).
template <class V> class Dense : public LinOp {
public:
  static std::unique_ptr<Dense> create(std::shared_ptr<const Executor> exec, dim2 size);
  //! Over the given values (owned or a view) with the given row stride.
  static std::unique_ptr<Dense> create(std::shared_ptr<const Executor> exec, dim2 size,
                                       array<V> values, size_type stride);
  V* get_values() { return values_.get_data(); }
  const V* get_const_values() const { return values_.get_const_data(); }
  size_type get_stride() const { return stride_; }
  V& at(size_type row, size_type col = 0) { return values_.get_data()[row * stride_ + col]; }
  V at(size_type row, size_type col = 0) const { return values_.get_const_data()[row * stride_ + col]; }
  std::string get_name() const override { return "gko::matrix::Dense"; }

protected:
  void apply_impl(const LinOp* b, LinOp* x) const override;

private:
  Dense(std::shared_ptr<const Executor> exec, dim2 size, array<V> values, size_type stride);
  array<V> values_;
  size_type stride_;
};

//! A constant compressed-row matrix over views of the caller's arrays,
//! which must stay alive and unchanged while it is used. Columns within a
//! row may come in any order.
template <class V, class I> class Csr : public LinOp {
public:
  //! Checks the arrays once: sizes, row pointers from 0 rising to nnz,
  //! columns within the matrix.
  static std::shared_ptr<const Csr> create_const(std::shared_ptr<const Executor> exec, dim2 size,
                                                 const_array_view<V> values,
                                                 const_array_view<I> colIdxs,
                                                 const_array_view<I> rowPtrs);
  const V* get_const_values() const { return values_; }
  const I* get_const_col_idxs() const { return cols_; }
  const I* get_const_row_ptrs() const { return rowPtrs_; }
  size_type get_num_stored_elements() const { return nnz_; }
  //! y = A x on raw arrays.
  void Multiply(const V* x, V* y) const;
  std::string get_name() const override { return "gko::matrix::Csr"; }

protected:
  void apply_impl(const LinOp* b, LinOp* x) const override;

private:
  Csr(std::shared_ptr<const Executor> exec, dim2 size, const V* values, const I* cols,
      const I* rowPtrs, size_type nnz);
  const V* values_;
  const I* cols_;
  const I* rowPtrs_;
  size_type nnz_;
};

} // namespace matrix

//! An operator that the solvers apply to raw arrays, z = M r (z of a solver
//! or multigrid preconditioner starts from zero).
template <class V> class RawApply {
public:
  virtual ~RawApply() = default;
  virtual void ApplyRaw(const V* r, V* z) const = 0;
};

} // namespace Tessaron::gko

#endif
