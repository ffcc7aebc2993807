#ifndef TESSARON_DATAINOUT_SIMINOUT_UNVERG_SIMOUTPUTUNV_HH
#define TESSARON_DATAINOUT_SIMINOUT_UNVERG_SIMOUTPUTUNV_HH

#include <complex>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "DataInOut/SimOutput.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Writer of a grid and the results of every step into one universal file.
//! The standard flavour (.unv) writes the header 151, units 164, nodes 2411,
//! elements 2412 and groups 2467; the ZUVA flavour (.unverg) the mesh sizes
//! -666, nodes 781 and elements 780. Each step appends datasets 55 (nodes)
//! and 56 (elements), two of them for complex values.
//!
//! Sources: SimOutputUnv.cc (file and mesh datasets), SimOutputUnvResults.cc
//! (result datasets).
class SimOutputUnv : public virtual SimOutput {
public:
  //! Settings: flavor (exactly "ZUVA" selects the ZUVA flavour) and
  //! directory (default results_unv or results_unverg).
  SimOutputUnv(const std::string& name, std::shared_ptr<ParamNode> param,
               std::shared_ptr<ParamNode> info, bool isRestarted);
  ~SimOutputUnv() override;

  void Init(Grid* grid, bool gridOnly) override;
  void BeginStep(UInt stepNum, double stepVal) override;
  void AddResult(std::shared_ptr<BaseResult> result) override;
  void FinishStep() override;
  void FinishMultiSequenceStep() override;
  //! Moves the completed file onto its name; until then it is written
  //! beside it, so that a failed or abandoned run leaves no partial file.
  void Finalize() override;

  //! The file the writer writes: the output folder, the name and the extension.
  std::string GetFilePath() const;

  //! Result labels of a result type for both flavours (empty: not written).
  static void GetUnvResultLabels(int resultType, std::string& zuvaLabel, std::string& label);
  //! Six symmetric-tensor components per entity (xx, xy, yy, xz, yz, zz)
  //! from stresses of 3, 4 or 6 components; 2-D stresses lie in the plane of
  //! the flavour's 2-D nodes.
  template <class T>
  static void ResortStress(Vector<T>& values, const StdVector<std::string>& dofNames, bool zuva);

private:
  //! Values of one dataset: the entities (1-based numbers) and d values per
  //! entity at (number - 1) * d.
  struct DatasetHeader {
    int datasetNumber;
    std::string label;
    int stepNumber;
    double stepValue;
    UInt numComponents;
  };

  void WriteMesh();
  void WriteHeader151();
  void WriteUnits164();
  void WriteNodes2411();
  void WriteElements2412();
  void WriteGroups2467();
  void WriteMeshSizes();
  void WriteNodes781();
  void WriteElements780();

  void WriteRealResult(const DatasetHeader& header, const Vector<double>& values,
                       const StdVector<UInt>& entities);
  void WriteComplexResult(const DatasetHeader& header, const Vector<std::complex<double>>& values,
                          int complexFormat, const StdVector<UInt>& entities);
  //! One dataset of real values; part is "" for real results, else the
  //! part of a complex one ("RE", "IM", "AM", "PH").
  void WriteDataset(const DatasetHeader& header, const double* values, UInt numValues,
                    const StdVector<UInt>& entities, const std::string& part);

  void CheckGrid() const;
  //! The text of a name record: refuses a name that would not stay one
  //! record (a line break or another control character) or that reads as
  //! the delimiter line.
  const std::string& NameRecord(const std::string& name, const char* what) const;
  void Line(const char* text);
  void Delimiter() { Line("    -1"); }
  void DatasetNumber(int number);
  //! Flushes the dataset and refuses a failed write.
  void EndDataset();

  std::unique_ptr<std::ofstream> outFile_;
  //! The file being written until Finalize moves it onto its name.
  std::string tempPath_;
  std::map<std::string, StdVector<std::shared_ptr<BaseResult>>> stepResults_;
  int stepOffset_ = 0;
  bool zuvaFlavor_ = false;
};

} // namespace Tessaron

#endif
