/*
 * Turns the exception a thread has in flight into a stored error, under a mutex.
 */
#include "Forms/Assembly/ElementLoop.hh"

#include <exception>

namespace Tessaron {

void FirstElementError::RecordCurrent(UInt index) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With 40 stored, 12 replaces it and 25 is then dropped.
  if (error_ && index >= lowest_.load())
    return;
  try {
    throw;
  } catch (const Exception& e) {
    error_.emplace(e);
  } catch (const std::exception& e) {
    error_.emplace(e.what(), __FILE__, __LINE__);
  } catch (...) {
    error_.emplace("unknown error", __FILE__, __LINE__);
  }
  lowest_.store(index);
}

} // namespace Tessaron
