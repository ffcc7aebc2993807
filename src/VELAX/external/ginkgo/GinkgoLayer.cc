/*
 * Implements the operator layer's base: executors, operators, factories and the two matrix types.
 * The public apply() and generate() check their operands, open an Operation that reports to the
 * executor's loggers, then hand over to the virtual apply_impl() or generate_impl(). Matrices are
 * validated once when created, so Csr's multiplication runs on its raw pointers without looking at
 * them again. Loggers attached to an executor see these operations.
 */
#include "VELAX/external/ginkgo/GinkgoLayer.hh"

#include <algorithm>
#include <limits>

#include "VELAX/external/ginkgo/GinkgoKernels.hh"

namespace Tessaron::gko {

// Null loggers are dropped here, which lets the notification loops dereference every entry
// unchecked. A logger added twice is stored twice and hears each event twice.
void EnableLogging::add_logger(std::shared_ptr<const log::Logger> logger) {
  if (logger)
    loggers_.push_back(std::move(logger));
}

void EnableLogging::remove_logger(const log::Logger* logger) {
  // Matches by address and erases every copy, so one call undoes repeated additions of the same
  // logger.
  loggers_.erase(std::remove_if(loggers_.begin(), loggers_.end(),
                                [&](const auto& l) { return l.get() == logger; }),
                 loggers_.end());
}

// The constructor is private, which rules out make_shared. Ownership by a shared_ptr from the
// start is what get_master() relies on for shared_from_this().
std::shared_ptr<OmpExecutor> OmpExecutor::create(std::shared_ptr<CpuAllocator>) {
  return std::shared_ptr<OmpExecutor>(new OmpExecutor());
}

// Keeps only a reference to the executor, which must therefore outlive the operation; in apply()
// and generate() the operator's or factory's own pointer holds it.
Operation::Operation(const Executor& exec, std::string name) : exec_(exec), name_(std::move(name)) {
  for (const auto& l : exec_.get_loggers())
    l->on_operation_started(name_);
}

// Runs during stack unwinding too, so an apply_impl() that raises still gets its completion event.
Operation::~Operation() {
  for (const auto& l : exec_.get_loggers())
    l->on_operation_completed(name_);
}

void LinOp::apply(const LinOp* b, LinOp* x) const {
  if (!b || !x)
    RaiseError("gko::LinOp::apply: missing operand");
  // For a 3 x 5 operator, b must have 5 rows, x must have 3, and both the same number of columns.
  // Rejected calls raise before the Operation exists, so loggers never hear of them.
  if (b->get_size().rows != size_.cols || x->get_size().rows != size_.rows ||
      b->get_size().cols != x->get_size().cols)
    RaiseError("gko::LinOp::apply: a " << size_.rows << " x " << size_.cols
               << " operator cannot map a " << b->get_size().rows << " x " << b->get_size().cols
               << " operand into a " << x->get_size().rows << " x " << x->get_size().cols << " one");
  Operation op(*exec_, "apply(" + get_name() + ")");
  apply_impl(b, x);
}

std::unique_ptr<LinOp> LinOpFactory::generate(std::shared_ptr<const LinOp> system) const {
  if (!system)
    RaiseError("gko::LinOpFactory::generate: no system operator");
  Operation op(*exec_, "generate(" + get_name() + ")");
  return generate_impl(std::move(system));
}

namespace matrix {

template <class V>
Dense<V>::Dense(std::shared_ptr<const Executor> exec, dim2 size, array<V> values, size_type stride)
    : LinOp(std::move(exec), size), values_(std::move(values)), stride_(stride) {}

template <class V>
std::unique_ptr<Dense<V>> Dense<V>::create(std::shared_ptr<const Executor> exec, dim2 size) {
  // exec is copied here because it is moved only in the return statement.
  array<V> values(exec, size.rows * size.cols);
  kernels::Fill(values.get_size(), V(0), values.get_data());
  return std::unique_ptr<Dense>(new Dense(std::move(exec), size, std::move(values), size.cols));
}

template <class V>
std::unique_ptr<Dense<V>> Dense<V>::create(std::shared_ptr<const Executor> exec, dim2 size,
                                           array<V> values, size_type stride) {
  // The last row needs no padding: 3 x 2 with stride 4 takes 2 * 4 + 2 = 10 values, not 12.
  // Testing rows > 0 first keeps the unsigned rows - 1 from wrapping on an empty matrix.
  if (stride < size.cols || (size.rows > 0 && values.get_size() < (size.rows - 1) * stride + size.cols))
    RaiseError("gko::matrix::Dense: " << values.get_size() << " values with stride " << stride
               << " cannot hold a " << size.rows << " x " << size.cols << " matrix");
  return std::unique_ptr<Dense>(new Dense(std::move(exec), size, std::move(values), stride));
}

template <class V> void Dense<V>::apply_impl(const LinOp*, LinOp*) const {
  RaiseError("gko::matrix::Dense: apply is not provided");
}

template <class V, class I>
Csr<V, I>::Csr(std::shared_ptr<const Executor> exec, dim2 size, const V* values, const I* cols,
               const I* rowPtrs, size_type nnz)
    : LinOp(std::move(exec), size), values_(values), cols_(cols), rowPtrs_(rowPtrs), nnz_(nnz) {}

template <class V, class I>
std::shared_ptr<const Csr<V, I>> Csr<V, I>::create_const(std::shared_ptr<const Executor> exec,
                                                         dim2 size, const_array_view<V> values,
                                                         const_array_view<I> colIdxs,
                                                         const_array_view<I> rowPtrs) {
  const size_type nnz = values.get_size();
  if (size.rows >= size_type(std::numeric_limits<I>::max()) ||
      size.cols >= size_type(std::numeric_limits<I>::max()) ||
      nnz >= size_type(std::numeric_limits<I>::max()))
    RaiseError("gko::matrix::Csr: " << size.rows << " x " << size.cols << " with " << nnz
               << " entries exceeds the index type");
  // Must come before the pointer checks, which read ptr[0] and ptr[size.rows].
  if (colIdxs.get_size() != nnz || rowPtrs.get_size() != size.rows + 1)
    RaiseError("gko::matrix::Csr: " << nnz << " values, " << colIdxs.get_size() << " column indices and "
               << rowPtrs.get_size() << " row pointers do not describe a " << size.rows
               << "-row matrix");
  const I* ptr = rowPtrs.get_const_data();
  const I* col = colIdxs.get_const_data();
  if (ptr[0] != 0 || size_type(ptr[size.rows]) != nnz)
    RaiseError("gko::matrix::Csr: row pointers must run from 0 to " << nnz);
  // With the ends fixed at 0 and nnz, rising pointers keep every row's range inside the arrays.
  // Pointers 0, 2, 1, 3 with nnz 3 pass the end test but raise here at row 1. Equal neighbours are
  // fine and mean an empty row.
  for (size_type i = 0; i < size.rows; ++i)
    if (ptr[i + 1] < ptr[i])
      RaiseError("gko::matrix::Csr: the row pointers fall at row " << i);
  for (size_type k = 0; k < nnz; ++k)
    if (col[k] < 0 || size_type(col[k]) >= size.cols)
      RaiseError("gko::matrix::Csr: column index " << col[k] << " of entry " << k << " lies outside "
                 << size.cols << " columns");
  // Only the raw pointers are kept; the view objects end with this call, and the caller's arrays
  // must outlive the matrix.
  return std::shared_ptr<const Csr>(
      new Csr(std::move(exec), size, values.get_const_data(), col, ptr, nnz));
}

// Called directly, this skips both the size checks and the loggers; x needs as many values as the
// matrix has columns, y as many as it has rows.
template <class V, class I> void Csr<V, I>::Multiply(const V* x, V* y) const {
  kernels::Multiply(get_size().rows, rowPtrs_, cols_, values_, x, y);
}

template <class V, class I> void Csr<V, I>::apply_impl(const LinOp* b, LinOp* x) const {
  const auto* db = as<const Dense<V>>(b);
  auto* dx = as<Dense<V>>(x);
  // x's column count needs no test, since apply() has already matched it to b's.
  if (db->get_size().cols != 1 || db->get_stride() != 1 || dx->get_stride() != 1)
    RaiseError("gko::matrix::Csr: apply takes contiguous column vectors");
  Multiply(db->get_const_values(), dx->get_values());
}

// The member bodies live in this source file, so a further value or index type needs its own
// instantiation here to link.
template class Dense<float>;
template class Dense<double>;
template class Dense<std::complex<float>>;
template class Dense<std::complex<double>>;
template class Csr<float, int32>;
template class Csr<double, int32>;
template class Csr<std::complex<float>, int32>;
template class Csr<std::complex<double>, int32>;

} // namespace matrix

} // namespace Tessaron::gko
