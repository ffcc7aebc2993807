#ifndef TESSARON_DATAINOUT_SIMINOUT_GMSH_SIMOUTPUTGMSH_HH
#define TESSARON_DATAINOUT_SIMINOUT_GMSH_SIMOUTPUTGMSH_HH

#include <complex>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "DataInOut/SimOutput.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Writer of a grid and its node and element results into one Gmsh .msh
//! file of version 2.1, ASCII or binary in either byte order. Physical
//! groups stand for regions, named element lists and named node lists; each
//! result of each step becomes a node-data or element-data view.
class SimOutputGmsh : public SimOutput {
public:
  //! Settings: directory (default results_gmsh, made with its parents),
  //! binaryFormat (a yes/no setting, yes for binary; what a yes/no setting
  //! does not take is refused) and endianness ("big" for big-endian binary
  //! data).
  SimOutputGmsh(const std::string& name, std::shared_ptr<ParamNode> param,
                std::shared_ptr<ParamNode> info, bool isRestarted);
  ~SimOutputGmsh() override;

  void Init(Grid* grid, bool gridOnly) override;
  void BeginMultiSequenceStep(UInt step, AnalysisType type, UInt numSteps) override;
  void RegisterResult(std::shared_ptr<BaseResult> result, UInt saveBegin, UInt saveInc,
                      UInt saveEnd, bool isHistory) override;
  void BeginStep(UInt stepNum, double stepVal) override;
  void AddResult(std::shared_ptr<BaseResult> result) override;
  void FinishStep() override;
  void FinishMultiSequenceStep() override;
  void Finalize() override;

  //! The file the writer writes: the output folder, the base name and ".msh".
  std::string GetFilePath() const;

private:
  std::unique_ptr<std::ofstream> OpenFile(const std::string& name, bool append);
  void WriteMesh(bool close);
  void WritePhysicalNames();
  void WriteNodes();
  void WriteElements();
  void WriteData(const Vector<double>& values, const StdVector<std::string>& dofNames,
                 const std::string& title, EntityUnknownType definedOn);
  void WriteComplexData(const Vector<std::complex<double>>& values,
                        const std::shared_ptr<ResultInfo>& info, const std::string& title);
  void WriteInt(std::int32_t value);
  void WriteDouble(double value);
  void CloseFile();
  //! A physical name or view title as written between its quotes; a name the format
  //! cannot hold (a quote, a line break) is refused.
  std::string QuotedName(const std::string& name) const;
  //! The current step value as the real tag of a data block.
  std::string StepValueText() const;
  //! Common dimension of the given elements (1000 without elements).
  UInt PhysicalDim(const StdVector<Elem*>& elems) const;

  std::unique_ptr<std::ofstream> outFile_;
  //! The file written until Finalize renames it onto GetFilePath().
  std::string tempPath_;
  int msStep_ = -1;
  int analysisType_ = 0;
  bool isAscii_ = true;
  bool bigEndian_ = false;
  int stepOffset_ = 0;
  bool swapInts_ = false;
  bool swapDoubles_ = false;
  std::map<std::string, StdVector<std::shared_ptr<BaseResult>>> stepResults_;
  int physNumber_ = 0;
};

} // namespace Tessaron

#endif
