#ifndef TESSARON_VRTTOOL_MODES_MODEIO_HH
#define TESSARON_VRTTOOL_MODES_MODEIO_HH

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace Tessaron {

class FileCache;
class ParamNode;
class SimInput;
class SimOutput;

//! What a file mode works with: how it gets readers and writers for file
//! names, the options and run-information trees, and the two console
//! streams. The tool's own set uses the factories and the global trees.
struct ModeIO {
  std::function<std::shared_ptr<SimInput>(const std::string&)> makeReader;
  std::function<std::shared_ptr<SimOutput>(const std::string&)> makeWriter;
  std::shared_ptr<ParamNode> options;
  std::shared_ptr<ParamNode> info;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  //! Readers and grids that later passes over the same files reuse; null:
  //! every pass reads its files itself.
  std::shared_ptr<FileCache> files;

  //! GetInputReader and GetOutputWriter on the tool's trees, std::cout and
  //! std::cerr; the cache of the FileCacheScope alive, if any.
  static ModeIO Tool();
};

//! While alive, the tool's mode sets (ModeIO::Tool) share one FileCache, so
//! that the passes of one comparison (mesh and history results) read each
//! file and its mesh once. Scopes do not nest.
class FileCacheScope {
public:
  FileCacheScope();
  ~FileCacheScope();
  FileCacheScope(const FileCacheScope&) = delete;
  FileCacheScope& operator=(const FileCacheScope&) = delete;
};

} // namespace Tessaron

#endif
