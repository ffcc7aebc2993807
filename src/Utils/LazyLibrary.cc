#include "Utils/LazyLibrary.hh"

#include <dlfcn.h>

#include <utility>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

std::string LoaderMessage() {
  const char* text = dlerror();
  return text ? text : "no reason given";
}

} // namespace

LazyLibrary::LazyLibrary(std::string name, std::string file, const LazyLibrary* first)
    : name_(std::move(name)), file_(std::move(file)), first_(first) {}

void* LazyLibrary::Handle() const {
  if (first_)
    first_->Handle();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!handle_) {
    // Global, so that a library loaded later binds its references to this
    // one, as it would to a library the program was linked with.
    void* handle = dlopen(file_.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
      RaisePlainError("The " << name_ << " library '" << file_
                             << "' could not be loaded: " << LoaderMessage());
    handle_ = handle;
  }
  return handle_;
}

void* LazyLibrary::Symbol(const char* function) const {
  void* handle = Handle();
  dlerror();
  void* address = dlsym(handle, function);
  if (!address)
    RaisePlainError("The " << name_ << " library '" << file_ << "' has no function '" << function
                           << "': " << LoaderMessage());
  return address;
}

} // namespace Tessaron
