#ifndef TESSARON_GENERAL_CONSOLECOLOR_HH
#define TESSARON_GENERAL_CONSOLECOLOR_HH

#include <ostream>

//! Coloured console output through ANSI escape codes. A colour is written only
//! when console colours are switched on, the stream is std::cout or std::cerr,
//! and that stream's descriptor is a terminal; redirected output, files and
//! string streams never receive escape bytes. Every manipulator flushes its
//! stream first and reports no failure.

namespace Tessaron {

//! Process-wide switch of coloured console output; on at start.
extern bool consoleColors;

//! What coloured output keeps of the console. Captured for standard output
//! during static initialisation; a colour switch takes the descriptor of the
//! stream it colours and asks again whether it is a terminal; the switch back
//! writes originalAttributes, the rendition in force at start-up.
struct ConsoleColorState {
  int console;                    //!< descriptor of the stream last coloured
  bool isTerminal;                //!< whether that descriptor is a terminal
  const char* originalAttributes; //!< restores the start-up rendition
};

//! The one state shared by every source file that colours console output.
extern ConsoleColorState consoleColorState;

//! Flushes os and, when colouring applies to it (see above), writes the
//! escape sequence code. Colour manipulators of other files build on it.
std::ostream& WriteConsoleColor(std::ostream& os, const char* code);

//! Bright blue text, the background kept.
std::ostream& ColorBrightBlue(std::ostream& os);

//! The colours in force at start-up.
std::ostream& ColorReset(std::ostream& os);

} // namespace Tessaron

#endif
