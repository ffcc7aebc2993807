#ifndef TESSARON_VRTTOOL_MODES_MODEIO_HH
#define TESSARON_VRTTOOL_MODES_MODEIO_HH

#include <cstddef>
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
  //! Counts the datasets (one result on one entity list at one step) that
  //! the comparisons compare; null: not counted.
  std::size_t* comparedDatasets = nullptr;

  //! Counts a compared dataset.
  void CountCompared() const {
    if (comparedDatasets)
      ++*comparedDatasets;
  }

  //! GetInputReader and GetOutputWriter on the tool's trees, std::cout and
  //! std::cerr; the cache of the FileCacheScope alive, if any; the count
  //! of ToolComparedDatasets.
  static ModeIO Tool();
};

//! The datasets that the comparisons of the tool's mode sets (ModeIO::Tool)
//! have compared in this run.
std::size_t ToolComparedDatasets();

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
