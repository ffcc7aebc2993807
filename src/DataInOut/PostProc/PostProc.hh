#ifndef TESSARON_DATAINOUT_POSTPROC_POSTPROC_HH
#define TESSARON_DATAINOUT_POSTPROC_POSTPROC_HH

#include <memory>
#include <string>

#include "Domain/Mesh/EntityList.hh"
#include "Domain/Results/BaseResult.hh"
#include "Domain/Results/ResultInfo.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class BaseFeFunction;
class BasePDE;
class Grid;
class ParamNode;

//! A result derived from another one step by step: sums and maxima over
//! space or steps, clamped values, expressions, L2 norms. The factory makes
//! the objects from a `postProc` section; the result handler gives each its
//! input once (SetInputResult, which builds the output) and calls Apply
//! whenever the input was updated in a step. Apply only writes into the
//! output's values, so the output pointer stays valid for the whole run.
class PostProc {
public:
  enum ReductionType : int {
    SPACE = 0, //!< one value per dof over all entities; defined on the list's region
    STEPS = 1, //!< keeps the input's entities, accumulates over the steps
    NONE = 2,  //!< keeps the input's entities, recomputed every step
  };

  explicit PostProc(Grid* grid);
  virtual ~PostProc();

  virtual void SetInputResult(std::shared_ptr<BaseResult> input) = 0;
  virtual void Apply() = 0;
  //! End-of-sequence hook; no class needs it.
  virtual void Finalize() {}

  std::shared_ptr<BaseResult> GetOutputResult() const { return outputResult; }
  ReductionType GetReductionType() const { return reduction; }
  bool IsHistoryResult() const { return historyResult; }
  bool GetWriteResult() const { return writeResult; }
  void GetOutputIds(StdVector<std::string>& ids) const { ids = outputIds; }
  const std::string& GetPostProcId() const { return postProcId; }
  const std::string& GetName() const { return name; }

  //! The output's entity list and defined-on type for a reduction: the input
  //! list itself, or for SPACE the region list of a region-defined node,
  //! element or surface-element list (any other list: "Not yet implemented").
  void DetermineOutputList(std::shared_ptr<EntityList>& outList,
                           ResultInfo::EntityUnknownType& outDefinedOn,
                           const std::shared_ptr<EntityList>& inList,
                           ResultInfo::EntityUnknownType inDefinedOn, ReductionType red);

  //! Reads the keys every method has: postProcId, writeResult, outputIds.
  void ReadCommonKeys(const std::shared_ptr<ParamNode>& method);

protected:
  //! The common construction of the output: the input's descriptor copied,
  //! defined on the reduction's entity kind, named with the suffix, in a
  //! real or complex container by the input's entry type.
  void BuildOutput(const std::shared_ptr<BaseResult>& input, const std::string& nameSuffix);

  //! exprs ordered by coordinate: out[i] is the expression whose name is
  //! coordinate i of the geometry type ("3d": x, y, z; "plane": x, y; "axi"
  //! refused with axiMessage; others name none), for the first
  //! exprs.GetSize() coordinates. A name that is not one of those has no
  //! slot and is refused as "<refusal>: its dof '<name>' is not one of ...".
  static void OrderByCoordinate(const std::string& geometryType, const char* axiMessage,
                                const StdVector<std::string>& names,
                                const StdVector<std::string>& exprs, StdVector<std::string>& out,
                                const std::string& refusal);

  //! The finite-element function the input's descriptor links to, which
  //! belongs to a PDE (GetPDE is set); refused, naming the input and what
  //! was to be done, when there is no function (results read from files)
  //! or it belongs to no PDE.
  std::shared_ptr<BaseFeFunction> InputFunction(const char* purpose) const;

  std::string name;
  ReductionType reduction = NONE;
  Grid* grid;
  std::shared_ptr<BaseResult> inputResult;
  std::shared_ptr<BaseResult> outputResult;
  bool writeResult = true;
  bool historyResult = false;
  StdVector<std::string> outputIds;
  std::string postProcId;
};

//! One object per method element of a `postProc` section, in document
//! order, appended to out; the `id` child is skipped.
void GeneratePostProcs(const std::shared_ptr<ParamNode>& section, Grid* grid,
                       StdVector<std::shared_ptr<PostProc>>& out);

//! A new real (entry type 2) or complex result container.
std::shared_ptr<BaseResult> NewResultOfEntryType(MatrixEntryType type);

} // namespace Tessaron

#endif
