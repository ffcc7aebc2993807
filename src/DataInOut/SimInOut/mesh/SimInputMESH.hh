#ifndef TESSARON_DATAINOUT_SIMINOUT_MESH_SIMINPUTMESH_HH
#define TESSARON_DATAINOUT_SIMINOUT_MESH_SIMINPUTMESH_HH

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DataInOut/SimInOut/mesh/MeshLineReader.hh"
#include "DataInOut/SimInput.hh"
#include "General/ElementTypes.hh"
#include "General/Exception.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Reader of the suite's line-oriented text meshes (.mesh): an [Info] header
//! of nine key lines, the node block, the 1-D, 2-D and 3-D element blocks
//! with region names, and the named node and element blocks. InitModule
//! reads the header, ReadMesh the rest into the grid. Offers no results.
class SimInputMESH : public SimInput {
public:
  //! One list of a named block: a name and its entity numbers.
  struct NamedEntityList {
    std::string name;
    StdVector<UInt> numbers;
  };

  SimInputMESH(const std::string& fileName, std::shared_ptr<ParamNode> param,
               std::shared_ptr<ParamNode> info);
  ~SimInputMESH() override;

  void InitModule() override;
  void ReadMesh(Grid* grid) override;
  UInt GetDim() override { return meshDim_; }
  const char* GetFormatName() const override { return "Mesh"; }

  //! The element type of a record's code; UNDEF for unknown codes.
  static FEType TypeOfCode(UInt code);

private:
  void ReadHeader();
  //! The header value of a key; a missing key is refused.
  UInt HeaderValue(const std::string& key) const;
  //! Refuses counts that the rest of the file cannot hold.
  void CheckCountsFitFile() const;
  //! Next line, or the refusal "file ends ..." naming what was expected.
  std::string_view NextLine(const char* what);
  //! Skips short lines; the first other line (trailing white space removed).
  std::string_view SkipShortLines();
  void ReadNodes();
  void ReadElemBlock();
  //! The named block under `title`; another line where the title stands is
  //! refused.
  void ReadNamedEntities(const char* title, UInt count, UInt maxNumber,
                         StdVector<NamedEntityList>& lists);
  //! Reads the number field at `at` of `line` with `parse`. True when it was
  //! read (`at` moves on to the next field), false when no number is there
  //! (the caller refuses that in its own words); a field that runs on into
  //! other characters, a negative or an out-of-range one is refused, named
  //! as `what()` and quoted.
  template <class Value, class What>
  bool ReadField(MeshField (*parse)(std::string_view, std::size_t, Value&, std::size_t&),
                 std::string_view line, std::size_t& at, Value& value, What&& what) {
    std::size_t next = at;
    const MeshField field = parse(line, at, value, next);
    if (field == MeshField::NUMBER)
      at = next;
    else if (field != MeshField::MISSING)
      RefuseField(field, MeshFieldText(line, at), what());
    return field == MeshField::NUMBER;
  }
  [[noreturn]] void RefuseField(MeshField field, std::string_view text,
                                const std::string& what) const;
  //! Runs grid operations; a refusal of the grid (a z coordinate other than
  //! 0 in a 2-D mesh, say) is passed on naming the file and the line.
  template <class Call>
  void OnGrid(Call&& call) {
    try {
      call();
    } catch (const Exception& e) {
      in_.Fail(e.GetMsg());
    }
  }

  UInt meshDim_ = 0;
  UInt numElems_ = 0;
  UInt numNodes_ = 0;
  MeshLineReader in_;
  std::map<std::string, UInt> header_;
  //! Element blocks already read, by their dimension digit.
  std::string blocksRead_;
  //! Line of each element's record, 0 while none was read.
  std::vector<std::uint64_t> elemLine_;
};

} // namespace Tessaron

#endif
