// Headers, column titles, value texts and row cells of the history files.
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>

#include "DataInOut/SimInOut/TextOutput/TextSimOutput.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/Mesh/EntityLists.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

const std::string DASHES(75, '-');

//! printf's "%.17g": nan, -nan, inf and -inf by the sign bit.
std::string Digits17(double value) {
  // 17 significant digits bring a double back exactly when read, at the price of 0.1 printing as
  // 0.10000000000000001. The longest finite result, such as -1.7976931348623157e+308, has 24
  // characters and fits the buffer.
  char text[40];
  std::snprintf(text, sizeof(text), "%.*g", 17, value);
  return text;
}

bool OnNodesOrElems(const ResultInfo& info) {
  return info.definedOn == ResultInfo::NODE || info.definedOn == ResultInfo::ELEMENT ||
         info.definedOn == ResultInfo::SURF_ELEM;
}

//! Every entry type but the real one is written as complex.
bool IsComplex(const BaseResult& result) { return result.GetEntryType() != DOUBLE; }

// The two closing blanks separate the text columns, so these titles are joined without delimiter_.
std::string UnitPart(const ResultInfo& info) { return " (" + info.unit + ")  "; }

} // namespace

std::string SimOutputText::DefinedOnName(const ResultInfo& info) {
  std::string name;
  EntityUnknownTypeToString(info.definedOn, name);
  return name;
}

bool SimOutputText::IsNumberedList(EntityList::ListType type) {
  return type == EntityList::ELEM_LIST || type == EntityList::SURF_ELEM_LIST ||
         type == EntityList::NODE_LIST;
}

// Gives one title per degree of freedom for real results and two for complex ones, in the order in
// which EntityValues writes the columns. For the name "x" and the unit "m" that is "x (m)  " or
// "x-ampl (m)  x-phase (deg)  "; without a name the complex titles start at "ampl" and "phase".
std::string SimOutputText::GetColumnTitles(const ResultInfo& info, bool isComplex) const {
  std::string titles;
  for (const std::string& n : info.dofNames) {
    if (!isComplex) {
      titles += n + UnitPart(info);
      continue;
    }
    const std::string prefix = n.empty() ? "" : n + "-";
    if (info.complexFormat != REAL_IMAG)
      titles += prefix + "ampl" + UnitPart(info) + prefix + "phase" + " (deg)  ";
    else
      titles += prefix + "real" + UnitPart(info) + prefix + "imag" + UnitPart(info);
  }
  return titles;
}

// Builds each title from the result, the entity kind, the id, the list, the degree of freedom and
// the unit. For result "u" at node 12 of the list "top", with "x" in "m", a real column is
// "u_node_12_top_x_(m)" and an amplitude "u-ampl-x_node_12_top_(m)".
std::string SimOutputText::GetCsvColumnTitles(const ResultInfo& info, bool isComplex,
                                              const std::string& id,
                                              const std::string& listName) const {
  const std::string& r = info.resultName;
  const std::string t =
      DefinedOnName(info) + "_" + (id.empty() ? "" : id + "_") + listName + "_";
  const std::string unit = "(" + info.unit + ")";
  std::string titles;
  // Puts the delimiter between titles only, so the joined text neither starts nor ends with it.
  const auto add = [&](const std::string& title) {
    titles += (titles.empty() ? "" : delimiter_) + title;
  };
  for (const std::string& n : info.dofNames) {
    if (!isComplex) {
      add(r + "_" + t + (n.empty() ? "" : n + "_") + unit);
    } else if (info.complexFormat != REAL_IMAG) {
      add(n.empty() ? r + "-ampl_" + t + unit : r + "-ampl-" + n + "_" + t + unit);
      add(n.empty() ? r + "-phase_" + t + "(deg)" : r + "-phase-" + n + "_" + t + "(deg)");
    } else {
      add(n.empty() ? r + "-real_" + t + unit : r + "-real-" + n + "-" + t + unit);
      add(n.empty() ? r + "-imag_" + t + unit : r + "-imag-" + n + "_" + t + unit);
    }
  }
  return titles;
}

// Stays empty where the rows carry no coordinates, that is for regions and without a coordinate
// system. Titles and row cells must agree on this, or the titles shift against their columns.
std::string SimOutputText::CoordinateTitles(const ResultInfo& info) const {
  std::string titles;
  if (!OnNodesOrElems(info) || coordSys_ == nullptr || ptGrid == nullptr)
    return titles;
  // GetDofName is asked with numbers from 1, hence the loop up to and including the dimension.
  for (UInt c = 1; c <= ptGrid->GetDim(); ++c)
    titles += coordSys_->GetDofName(c) + delimiter_;
  return titles;
}

// Builds the start of a file that follows one entity through the steps. The entry type alone
// decides the step axis: real results are headed as time, complex ones as frequency. CSV gets a
// single title line, text three comment lines.
std::string SimOutputText::HeaderOfEntity(const BaseResult& result,
                                          const EntityIterator& it) const {
  const ResultInfo& info = *result.resultInfo;
  const EntityList& list = *result.entityList;
  const bool isComplex = IsComplex(result);
  if (isCsv_)
    return std::string(isComplex ? "Frequency_(Hz)" : "Time_(s)") + delimiter_ +
           GetCsvColumnTitles(info, isComplex, it.GetIdString(), list.GetName()) + "\n";
  std::string header = std::string(1, commentChar_) + " Result: '" + info.resultName + "' on " +
                       DefinedOnName(info) + "(s) '" + list.GetName() + "'";
  if (IsNumberedList(list.GetType()))
    header += " number #" + it.GetIdString();
  header += "\n" + std::string(1, commentChar_) + (isComplex ? " f (Hz)  " : " t (s)  ") +
            GetColumnTitles(info, isComplex) + "\n";
  return header + commentChar_ + " " + DASHES + "\n";
}

std::string SimOutputText::HeaderOfStep(const BaseResult& result) const {
  const ResultInfo& info = *result.resultInfo;
  const EntityList& list = *result.entityList;
  const bool isComplex = IsComplex(result);
  const std::string e = DefinedOnName(info);
  // The id is left empty because the file holds all entities of the list; the first column tells
  // them apart.
  if (isCsv_)
    return e + delimiter_ + CoordinateTitles(info) +
           GetCsvColumnTitles(info, isComplex, "", list.GetName()) + "\n";
  std::ostringstream header;
  // The rows of a step file hold no step value, so the text dialect records it here.
  header << commentChar_ << " Result: '" << info.resultName << "' on " << e << "(s) '"
         << list.GetName() << (isComplex ? "' at frequency " : "' at time ") << actStepVal
         << (isComplex ? " Hz" : " s") << "\n"
         << commentChar_ << "\n"
         << commentChar_ << " " << e << delimiter_ << CoordinateTitles(info)
         << GetColumnTitles(info, isComplex) << "\n"
         << commentChar_ << " " << DASHES << "\n";
  return header.str();
}

// Describes all entities above the collected columns. It is needed for the text dialect only, as
// WriteCollectedHistories returns before opening a file for CSV. The cells are gathered per entity
// and then written crosswise, one row for the numbers and one for each coordinate. Results on
// regions raise an Exception.
std::string SimOutputText::HeaderOfResult(const BaseResult& result) const {
  const ResultInfo& info = *result.resultInfo;
  const EntityList& list = *result.entityList;
  const bool isComplex = IsComplex(result);
  const std::string e = DefinedOnName(info);
  const std::string c(1, commentChar_);
  std::vector<std::vector<std::string>> cells;
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
    if (info.definedOn == ResultInfo::NODE)
      cells.push_back(GetNodeRowCells(it.GetNode()));
    else if (info.definedOn == ResultInfo::ELEMENT || info.definedOn == ResultInfo::SURF_ELEM)
      cells.push_back(GetElemRowCells(it.GetElem()));
    else
      RaiseError("Case not implemented");
  }
  std::string header = c + " Result: '" + info.resultName + "' on " + e + "(s) '" +
                       list.GetName() + "' with\n" + c + "   line 1: " + e +
                       " number, line 2-3/2-4: " + e + " coordinates\n" + c +
                       "   1st column is placeholder for equal no. of columns in all rows!\n";
  // An empty list yields no rows. The first entity's cell count is taken for all, and at() below
  // throws if another entity has fewer.
  const std::size_t numRows = cells.empty() ? 0 : cells.front().size();
  for (std::size_t r = 0; r < numRows; ++r) {
    // The 0 fills the column of the step value. Nodes 3 and 8 at (0, 1) and (2, 5) give the rows
    // "0 3 8", "0 0 2" and "0 1 5", apart from the spacing.
    header += " 0 ";
    for (const std::vector<std::string>& entity : cells)
      header += delimiter_ + entity.at(r);
    header += "\n";
  }
  header += c + (isComplex ? " f (Hz)  " : " t (s)  ") + GetColumnTitles(info, isComplex) + "\n";
  return header + c + " " + DASHES + "\n";
}

// Gives the magnitude and the angle in degrees. With an imaginary part of at most 1e-16 in size
// the sign of the real part decides, so -2 gives 2 and 180 even with a negative zero as imaginary
// part, where atan2 would lead to -180. The value 0 - 1i gives 1 and -90.
std::string SimOutputText::FormatAmplPhase(double re, double im) const {
  const double phase = std::abs(im) > 1e-16 ? std::atan2(im, re) * 180.0 / 3.141592653589793
                                            : (re < 0.0 ? 180.0 : 0.0);
  return Digits17(std::hypot(re, im)) + delimiter_ + Digits17(phase);
}

std::string SimOutputText::FormatRealImag(double re, double im) const {
  return Digits17(re) + delimiter_ + Digits17(im);
}

std::string SimOutputText::EntityValues(const BaseResult& result, UInt pos, int digits) const {
  const ResultInfo& info = *result.resultInfo;
  const UInt d = info.dofNames.GetSize();
  // One past the entity's last value: position 2 with 3 degrees of freedom uses the entries 6 to
  // 8, so the data must hold at least 9. The cast comes first so that the whole product is
  // computed in size_t.
  const std::size_t end = (static_cast<std::size_t>(pos) + 1) * d;
  std::ostringstream out;
  // This precision acts on real values only; complex ones arrive as finished strings with 17
  // digits.
  out.precision(digits);
  if (!IsComplex(result)) {
    const auto* real = dynamic_cast<const Result<double>*>(&result);
    if (real == nullptr || real->data.GetSize() < end)
      RaiseError("Result '" << info.resultName << "' has no values for entity " << pos + 1
                            << " of its list '" << result.entityList->GetName() << "'");
    for (UInt i = 0; i < d; ++i)
      out << delimiter_ << real->data[pos * d + i];
    return out.str();
  }
  // A pointer dynamic_cast yields null instead of throwing, so data of another type than
  // complex<double> ends in the message below.
  const auto* cplx = dynamic_cast<const Result<std::complex<double>>*>(&result);
  if (cplx == nullptr || cplx->data.GetSize() < end)
    RaiseError("Result '" << info.resultName << "' has no values for entity " << pos + 1
                          << " of its list '" << result.entityList->GetName() << "'");
  for (UInt i = 0; i < d; ++i) {
    const std::complex<double> v = cplx->data[pos * d + i];
    out << delimiter_
        << (info.complexFormat != REAL_IMAG ? FormatAmplPhase(v.real(), v.imag())
                                            : FormatRealImag(v.real(), v.imag()));
  }
  return out.str();
}

// Converts a point from the grid's coordinates into the chosen system and gives one cell per local
// component.
std::vector<std::string> SimOutputText::CoordinateCells(const Vector<double>& global) const {
  std::vector<std::string> cells;
  if (coordSys_ == nullptr)
    return cells;
  Vector<double> local;
  coordSys_->Global2LocalCoord(local, global);
  for (UInt c = 0; c < local.GetSize(); ++c)
    cells.push_back(Digits17(local[c]));
  return cells;
}

std::vector<std::string> SimOutputText::GetNodeRowCells(UInt node) const {
  std::vector<std::string> cells{std::to_string(node)};
  // Leaves before ptGrid is used: without a coordinate system the number is the whole row.
  if (coordSys_ == nullptr)
    return cells;
  Vector<double> global;
  ptGrid->GetNodeCoordinate(global, node, false);
  for (std::string& cell : CoordinateCells(global))
    cells.push_back(std::move(cell));
  return cells;
}

std::vector<std::string> SimOutputText::GetElemRowCells(const Elem* elem) const {
  std::vector<std::string> cells{std::to_string(elem->elemNum)};
  if (coordSys_ == nullptr)
    return cells;
  // An element stands at its midpoint, taken from its shape map.
  Vector<double> mid;
  ptGrid->GetElemShapeMap(elem, false)->CalcMidPoint(mid);
  for (std::string& cell : CoordinateCells(mid))
    cells.push_back(std::move(cell));
  return cells;
}

// Gives one cell and no coordinates, which fits CoordinateTitles being empty for regions. A region
// list supplies the region's number, a name list the name.
std::vector<std::string> SimOutputText::GetRegionRowCells(const EntityIterator& it) const {
  if (it.GetType() == EntityList::REGION_LIST)
    return {std::to_string(it.GetRegion())};
  if (it.GetType() == EntityList::NAME_LIST)
    return {it.GetName()};
  RaiseError("Unknown iterator type");
}

} // namespace Tessaron
