#ifndef TESSARON_UTILS_LAZYLIBRARY_HH
#define TESSARON_UTILS_LAZYLIBRARY_HH

// A shared library opened on the first call of one of its functions, not at
// program start: the numeric libraries (BLAS and LAPACK, ARPACK, SuiteSparse,
// METIS) and what they pull in are most of the libraries the loader would
// otherwise map and relocate for every run, also for the runs that only read
// and compare files. A library or function that cannot be found gives an
// Exception naming it, at the first call.
//
// A source file that calls such functions defines, in its own namespace, an
// object of the function's name and declared type, and its calls stay as
// they are:
//   VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_start);
//   ...
//   cholmod_start(&common);
// The header's declaration only gives the type: the program does not link the
// library.

#include <atomic>
#include <mutex>
#include <string>

namespace Tessaron {

class LazyLibrary {
public:
  //! `name` names the library in messages; `file` is what the loader is
  //! given (a path or a file name its search finds). The library's symbols
  //! serve the libraries loaded after it. A library named in `first` is
  //! loaded before this one, so that this one's references bind to it.
  LazyLibrary(std::string name, std::string file, const LazyLibrary* first = nullptr);
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  //! The address of the function, loading the library on the first call.
  void* Symbol(const char* function) const;

  const std::string& GetName() const { return name_; }
  const std::string& GetFile() const { return file_; }

private:
  void* Handle() const;

  std::string name_;
  std::string file_;
  const LazyLibrary* first_;
  mutable std::mutex mutex_;
  mutable void* handle_ = nullptr;
};

template <class Function>
class LazyFunction;

//! A function of a LazyLibrary, found at its first call. A failed lookup
//! raises, and the next call tries again.
template <class Result, class... Args>
class LazyFunction<Result(Args...)> {
public:
  using Pointer = Result (*)(Args...);

  constexpr LazyFunction(const LazyLibrary& (*library)(), const char* name)
      : library_(library), name_(name) {}

  Result operator()(Args... args) const { return Get()(args...); }

  Pointer Get() const {
    Pointer function = function_.load(std::memory_order_acquire);
    if (!function) {
      function = reinterpret_cast<Pointer>(library_().Symbol(name_));
      function_.store(function, std::memory_order_release);
    }
    return function;
  }

private:
  const LazyLibrary& (*library_)();
  const char* name_;
  mutable std::atomic<Pointer> function_{nullptr};
};

} // namespace Tessaron

//! Defines `function` as the function of that name and declared type from
//! the library that `library()` gives (see above).
#define VRT_LAZY_FUNCTION(library, function) \
  const ::Tessaron::LazyFunction<decltype(::function)> function(library, #function)

#endif
