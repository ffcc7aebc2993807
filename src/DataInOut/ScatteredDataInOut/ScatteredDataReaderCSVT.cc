/*
 * Loads scattered data that change with time or frequency. An organization file names a geometry
 * file on its first data line and then lists step values with their value files. Read sets this up
 * once, evaluates the current time or frequency and loads the value file listed for it. The
 * geometry has to be read before a value file, because the number of points sizes the value tables
 * and data line n of a value file belongs to point n.
 */
#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSVT.hh"

#include <algorithm>
#include <cmath>

#include <boost/tokenizer.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataFile.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Step values within this distance of the current time or frequency match.
constexpr double STEP_TOLERANCE = 1e-10;

std::string ReaderId(ParamNode& node) {
  std::string id;
  node.GetValue("id", id, ParamNode::PASS);
  return id;
}

} // namespace

ScatteredDataReaderCSVT::ScatteredDataReaderCSVT(std::shared_ptr<ParamNode> node)
    : ScatteredDataReader(std::move(node)) {
  // Replaces the base default of 1, so that ReadData(true) reaches this reader as well.
  staticData = 0;
  const std::string id = paramNode ? ReaderId(*paramNode) : std::string();
  // The null test of the domain must come first, since the later tests call through it. Only the
  // first thing missing is named.
  const char* missing = domain == nullptr                  ? "a domain"
                        : domain->GetMathParser() == nullptr ? "the domain's expression parser"
                        : domain->GetDriver() == nullptr     ? "the domain's analysis driver"
                                                             : nullptr;
  if (missing != nullptr)
    RaiseError("The csvt scattered data reader '" << id << "' needs " << missing
                                                  << ", and there is none");
  mathParser = domain->GetMathParser();
  parserHandle = mathParser->GetNewHandle(true);
  const bool harmonic = domain->GetDriver()->GetAnalysisType() == BasePDEEnums::HARMONIC;
  // The expression is set once and evaluated again at each new step: the frequency for a harmonic
  // analysis, the time for any other type.
  mathParser->SetExpr(parserHandle, harmonic ? "f" : "t");
}

ScatteredDataReaderCSVT::~ScatteredDataReaderCSVT() = default;

void ScatteredDataReaderCSVT::ReadParams() {
  paramNode->GetValue("fileName", fileName, ParamNode::MUST_EXIST);
  const std::string id = ReaderId(*paramNode);
  ReadCoordinateColumns(*paramNode, id, coordColumns);
  // With true a lone comp fills component 0 whatever its dof, unlike in the csv reader.
  ReadQuantityColumns(*paramNode, id, true, quantityColumns);
  paramNode->Get("stepValues", ParamNode::MUST_EXIST)
      ->GetValue("col", stepValueColumn, ParamNode::MUST_EXIST);
  paramNode->Get("stepFiles", ParamNode::MUST_EXIST)
      ->GetValue("col", stepFileColumn, ParamNode::MUST_EXIST);
}

void ScatteredDataReaderCSVT::Read() {
  if (requestedQuantities.empty())
    return;
  // Fetched at every reading, because the constructor checks only the domain, its parser and its
  // driver.
  BasePDE* pde = domain != nullptr ? domain->GetPDE() : nullptr;
  if (pde == nullptr)
    RaiseError("The csvt scattered data reader '" << ReaderId(*paramNode)
                                                  << "' needs the domain's PDE for the current "
                                                     "analysis step, and there is none");
  const int step = pde->GetActStep();
  // Repeated calls within a step that was loaded cost nothing. lastStep moves only after a
  // successful load, so a step that failed or matched no entry is looked up again on the next
  // call.
  if (step == lastStep)
    return;
  if (!isSetUp)
    SetUp();
  const double current = mathParser->Eval(parserHandle);
  for (UInt k = 0; k < stepValueList.GetSize(); ++k) {
    // The tolerance is absolute and absorbs rounding: a time summed as 0.1 + 0.2 differs from a
    // listed 0.3 by about 5.6e-17 and matches. When no entry matches, the tables and dataVersion
    // stay as they are.
    if (std::abs(stepValueList[k] - current) < STEP_TOLERANCE) {
      LoadValueFile(stepFileList[k]);
      lastStep = step;
    }
  }
}

void ScatteredDataReaderCSVT::SetUp() {
  ReadParams();
  ScatteredDataFile org("Scattered data organization file", fileName);
  if (!org.Open())
    RaiseError("Scattered data organization file '" << fileName << "' could not be opened!");
  const std::size_t numColumns = std::size_t(std::max(stepValueColumn, stepFileColumn)) + 1;
  std::string geometryFileName;
  bool hasGeometry = false;
  // Collected locally and stored in the members only at the end, so an error on the way leaves
  // isSetUp false and the next Read starts the setup afresh.
  StdVector<double> stepValues;
  StdVector<std::string> stepFiles;
  while (org.NextLine()) {
    if (org.LineNumber() <= headerLines)
      continue;
    if (!hasGeometry) {
      // Taken as the whole line without splitting, so commas in the file name are kept, and so are
      // quotes.
      geometryFileName = org.Text();
      hasGeometry = true;
      continue;
    }
    // The count must match exactly: with step values in column 0 and files in column 1, a line of
    // 3 fields is refused, and so is a blank line, which has none.
    if (org.Split() != numColumns)
      RaiseError("Columns in file '" << fileName
                                     << "' are defect, or are not associated correctly in the "
                                        "XML!");
    stepValues.Push_back(org.WholeNumber(org.Field(stepValueColumn), "the step value"));
    stepFiles.Push_back(org.Field(stepFileColumn));
  }
  if (!hasGeometry)
    RaiseError("Scattered data organization file '"
               << fileName << "', line " << headerLines + 1
               << ": the file ends before the line that names the geometry file");
  ReadGeometry(geometryFileName);
  stepValueList = stepValues;
  stepFileList = stepFiles;
  isSetUp = true;
}

void ScatteredDataReaderCSVT::ReadGeometry(const std::string& geometryFileName) {
  ScatteredDataFile geo("Scattered data geometry file", geometryFileName);
  if (!geo.Open())
    RaiseError("Scattered data geometry file '" << geometryFileName << "' could not be opened!");
  ++dataVersion;
  coordinates.clear();
  // Only the coordinate columns count here, as the geometry file supplies no quantities.
  const std::size_t needed = ColumnsNeeded(coordColumns, {}, {});
  std::vector<double> row, point(3, 0.0);
  while (geo.NextLine()) {
    if (geo.LineNumber() <= headerLines)
      continue;
    const std::size_t count = geo.SplitDataLine(needed);
    row.resize(count);
    // All fields are converted, not just the mapped ones, so text in an unused column is refused
    // too.
    for (std::size_t j = 0; j < count; ++j)
      row[j] = geo.WholeNumber(geo.Field(j), "the field");
    for (const auto& [k, c] : coordColumns)
      point[k] = row[c];
    coordinates.push_back(point);
  }
}

void ScatteredDataReaderCSVT::LoadValueFile(const std::string& valueFile) {
  ScatteredDataFile file("Scattered data value file", valueFile);
  if (!file.Open())
    RaiseError("Scattered data value file '" << valueFile << "' could not be opened!");
  ++dataVersion;
  const std::size_t numPoints = coordinates.size();
  const std::size_t needed = ColumnsNeeded({}, quantityColumns, requestedQuantities);
  std::size_t point = 0;
  std::vector<double> re, im;
  while (file.NextLine()) {
    if (file.LineNumber() <= headerLines)
      continue;
    // Tested before the tables are indexed by point, as they hold exactly numPoints entries.
    if (point >= numPoints)
      file.Fail("the file has more lines than the " + std::to_string(numPoints) +
                " points of the geometry");
    const std::size_t count = file.SplitDataLine(needed);
    re.assign(count, 0.0);
    im.assign(count, 0.0);
    // Columns that no requested quantity uses are converted as well and must hold valid values.
    for (std::size_t j = 0; j < count; ++j)
      ConvertValue(file, file.Field(j), re[j], im[j]);
    for (const std::string& q : requestedQuantities) {
      const ColumnMap& m = quantityColumns[q];
      // Tables are made once per quantity with a zero entry per point.
      if (values[q].size() != numPoints || imagValues[q].size() != numPoints) {
        values[q].assign(numPoints, std::vector<double>(m.size(), 0.0));
        imagValues[q].assign(numPoints, std::vector<double>(m.size(), 0.0));
      }
      // These references point into the tables, so they must be taken after the assignments above,
      // which replace the entries.
      std::vector<double>& r = values[q][point];
      std::vector<double>& i = imagValues[q][point];
      r.assign(m.size(), 0.0);
      i.assign(m.size(), 0.0);
      for (const auto& [k, c] : m) {
        // c lies within the line because SplitDataLine checked it against `needed`, and k lies
        // below m.size() because ReadQuantityColumns accepts leading components only.
        r[k] = re[c];
        i[k] = im[c];
      }
    }
    ++point;
  }
}

void ScatteredDataReaderCSVT::ConvertValue(const ScatteredDataFile& file, const std::string& field,
                                           double& re, double& im) {
  if (field.find('i') == std::string::npos) {
    re = file.WholeNumber(field, "the value");
    im = 0.0;
    return;
  }
  // "<re><sign>i<magnitude>": the sign before the i belongs to the
  // imaginary part.
  std::vector<std::string> parts;
  try {
    // With i as the separator, "1.5-i2" splits into "1.5-" and "2". The last character of the
    // first part is the sign, so the real text is "1.5" and the imaginary text "-2".
    boost::escaped_list_separator<char> separator('\\', 'i', '"');
    boost::tokenizer<boost::escaped_list_separator<char>> tokens(field, separator);
    parts.assign(tokens.begin(), tokens.end());
  } catch (const boost::escaped_list_error& e) {
    file.Fail(e.what());
  }
  // A field such as "i2" has an empty first part, for which head.size() - 1 below would wrap
  // around.
  if (parts.empty() || parts[0].empty())
    file.Fail("the complex value '" + field.substr(0, 40) + "' has nothing before its i");
  const std::string& head = parts[0];
  // For "-i2" nothing is left before the sign, and the empty text is refused as a real part; a
  // zero has to be written out, as in "0-i2".
  re = file.WholeNumber(head.substr(0, head.size() - 1), "the real part");
  // Without digits after the i, as in "1.5+i", only the sign remains and is refused; a unit
  // imaginary part is written "1.5+i1".
  im = file.WholeNumber(head.substr(head.size() - 1) + (parts.size() > 1 ? parts[1] : ""),
                        "the imaginary part");
}

} // namespace Tessaron
