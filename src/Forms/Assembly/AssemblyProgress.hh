#ifndef TESSARON_FORMS_ASSEMBLY_ASSEMBLYPROGRESS_HH
#define TESSARON_FORMS_ASSEMBLY_ASSEMBLYPROGRESS_HH

#include <boost/timer/progress_display.hpp>
#include <iostream>
#include <sstream>

namespace Tessaron {

//! The console progress bar of an element loop: a progress display that
//! writes into a buffer, which goes to standard output whenever the display
//! advances. Driven by one thread only.
class AssemblyProgress {
public:
  explicit AssemblyProgress(unsigned long expected) : display_(expected ? expected : 1, buffer_, "\n") { Flush(); }
  void Advance(unsigned long count) {
    display_ += count;
    Flush();
  }

private:
  void Flush() {
    std::cout << buffer_.str() << std::flush;
    buffer_.str("");
  }

  std::ostringstream buffer_;
  boost::timer::progress_display display_;
};

} // namespace Tessaron

#endif
