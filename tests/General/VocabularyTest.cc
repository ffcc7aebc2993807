// The live name tables against the vocabulary extracted independently into
// tests/data/General/vocabularies.csv (table, description, position, value,
// name, check), and the solution-type units against solution_units.csv.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "General/Environment.hh"
#include "ToolEnums.hh"
#include "support/TestSupport.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {


// Reads quoted CSV files and compares their contents with the enum tables the program holds at run
// time. ReadCsv splits the lines, ReadVocabularies groups the rows by table name, and LiveTables
// puts tables of different enum types behind one common view, so that the first two tests can walk
// both sides by name. The tables have to be registered before a view is taken, which LiveTables
// sees to itself. The rows of one table keep their file order, and the tests depend on it to tell
// which name of a value comes first.
struct CsvRow {
  std::string table, description;
  int position = 0;
  long long value = 0;
  std::string name;
  bool check = true;
};

// Splits one CSV line; names hold no commas except inside quotes.
std::vector<std::string> SplitCsv(const std::string& line) {
  // Starting with one empty cell makes n separators give n + 1 cells: a,"b,c", becomes the three
  // cells a, b,c and an empty one.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      // Inside quotes a doubled quote stands for one literal quote, and the extra increment keeps
      // its second half from ending the quoted part: "a""b" gives a"b.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& file) {
  std::ifstream in(Tessaron::Test::DataFile(file));
  // A fatal ASSERT cannot be used in a function that returns a value. An unreadable file is
  // therefore reported here and gives an empty list.
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  // The header has to be dropped, since the callers pass cells of every returned row to std::stoi.
  std::getline(in, line); // header
  while (std::getline(in, line))
    if (!line.empty())
      rows.push_back(SplitCsv(line));
  return rows;
}

std::map<std::string, std::vector<CsvRow>> ReadVocabularies() {
  std::map<std::string, std::vector<CsvRow>> tables;
  for (const auto& cells : ReadCsv("General/vocabularies.csv")) {
    EXPECT_EQ(cells.size(), 6u);
    CsvRow row{cells[0], cells[1], std::stoi(cells[2]), std::stoll(cells[3]), cells[4], cells[5] == "1"};
    tables[row.table].push_back(row);
  }
  return tables;
}

// A type-erased view of one live table.
struct Live {
  std::string description;
  // Values are widened to long long so that tables of different enum types can be compared with
  // the same CSV rows.
  std::vector<std::pair<long long, std::string>> entries;
  std::function<std::string(long long)> toString;
  std::function<long long(const std::string&)> parse;
};

// Description and entries are copied now, while both functions keep a reference to the table and
// look it up at each call. The table must therefore outlive the view.
template <class T>
Live View(const Enum<T>& table) {
  Live live;
  live.description = table.GetDescription();
  for (const auto& entry : table.GetTable())
    live.entries.emplace_back(static_cast<long long>(entry.first), entry.second);
  // The cast also lets through numbers that have no enumerator, which the tests use to provoke the
  // error for unknown values.
  live.toString = [&table](long long v) { return table.ToString(static_cast<T>(v)); };
  live.parse = [&table](const std::string& n) { return static_cast<long long>(table.Parse(n)); };
  return live;
}

std::map<std::string, Live> LiveTables() {
  // This must come before the views: entries registered later would be missing from the copied
  // lists, although toString and parse would find them.
  Tessaron::Test::RegisterToolEnums();
  return {
      {"SolutionTypeEnum", View(SolutionTypeEnum)},
      {"MaterialTypeEnum", View(MaterialTypeEnum)},
      {"MaterialClassEnum", View(MaterialClassEnum)},
      {"MaterialTensorNotationEnum", View(MaterialTensorNotationEnum)},
      {"FEMatrixTypeEnum", View(FEMatrixTypeEnum)},
      {"ApproximationTypeEnum", View(ApproximationTypeEnum)},
      {"NonLinMethodEnum", View(NonLinMethodEnum)},
      {"MatrixStructureTypeEnum", View(MatrixStructureTypeEnum)},
      {"MatrixEntryTypeEnum", View(MatrixEntryTypeEnum)},
      {"MatrixStorageTypeEnum", View(MatrixStorageTypeEnum)},
      {"MatrixOutputFormatEnum", View(MatrixOutputFormatEnum)},
      {"FETypeEnum", View(FETypeEnum)},
      {"ShapeTypeEnum", View(ShapeTypeEnum)},
      {"ShapeMapTypeEnum", View(ShapeMapTypeEnum)},
      {"EntityTypeEnum", View(EntityTypeEnum)},
      {"IntegMethodEnum", View(IntegMethodEnum)},
      {"IntegOrderModeEnum", View(IntegOrderModeEnum)},
      {"NcFormulationTypeEnum", View(NcFormulationTypeEnum)},
      {"LagrangeMultiplierTypeEnum", View(LagrangeMultiplierTypeEnum)},
      {"SpaceTypeEnum", View(SpaceTypeEnum)},
      {"PolyTypeEnum", View(PolyTypeEnum)},
      {"BcTypeEnum", View(BcTypeEnum)},
      {"CoefDimTypeEnum", View(CoefDimTypeEnum)},
      {"CoefDependTypeEnum", View(CoefDependTypeEnum)},
      {"InterpolationTypeEnum", View(InterpolationTypeEnum)},
      {"InterpolationUsageTypeEnum", View(InterpolationUsageTypeEnum)},
      {"DampingTypeEnum", View(DampingTypeEnum)},
      {"SymmetryTypeEnum", View(SymmetryTypeEnum)},
      {"MaterialModelTypeEnum", View(MaterialModelTypeEnum)},
      {"AbsRelTypeEnum", View(AbsRelTypeEnum)},
      {"PerturbedFlowStabTypeEnum", View(PerturbedFlowStabTypeEnum)},
      {"AnalysisTypeEnum", View(AnalysisTypeEnum)},
      {"TestStrainEnum", View(TestStrainEnum)},
      {"StabilisationTypeEnum", View(StabilisationTypeEnum)},
      {"SolStrategyTypeEnum", View(SolStrategyTypeEnum)},
      {"ReorderingTypeEnum", View(ReorderingTypeEnum)},
      {"PrecondTypeEnum", View(PrecondTypeEnum)},
      {"SolverTypeEnum", View(SolverTypeEnum)},
      {"EigenSolverTypeEnum", View(EigenSolverTypeEnum)},
      {"LisSolverTypeEnum", View(LisSolverTypeEnum)},
      {"LisPrecondTypeEnum", View(LisPrecondTypeEnum)},
      {"ComplexPartEnum", View(ComplexPartEnum)},
      {"EntryTypeEnum", View(EntryTypeEnum)},
      {"EntityUnknownTypeEnum", View(EntityUnknownTypeEnum)},
      {"WvtFileTypeEnum", View(WvtFileTypeEnum)},
      {"WvtMeanFlowTypeEnum", View(WvtMeanFlowTypeEnum)},
      {"EntityListTypeEnum", View(EntityListTypeEnum)},
      {"EntityListDefineTypeEnum", View(EntityListDefineTypeEnum)},
      {"HDF5EntityGroupEnum", View(HDF5EntityGroupEnum)},
  };
}

} // namespace

// Every table holds exactly the extracted entries, in table order (ascending
// value; names of one value in the order of registration), with the
// extracted description.
TEST(Vocabulary, TablesEqualTheExtractedVocabulary) {
  auto expected = ReadVocabularies();
  // These rows describe the spelling used by Enum2String and not an Enum table, so they would show
  // up as a missing table. They have their own test below.
  expected.erase("FEMatrixTypeEnum2String");
  auto live = LiveTables();
  std::set<std::string> expectedNames, liveNames;
  for (const auto& [name, rows] : expected)
    expectedNames.insert(name);
  for (const auto& [name, table] : live)
    liveNames.insert(name);
  EXPECT_EQ(liveNames, expectedNames);

  for (auto& [name, rows] : expected) {
    SCOPED_TRACE(name);
    // The comparison of the name sets has already reported a missing table; going on to at() would
    // throw and end the test before the other tables are compared.
    if (!live.count(name))
      continue;
    const Live& table = live.at(name);
    EXPECT_EQ(table.description, rows.front().description);
    // The sort has to be stable to keep names of one value in file order: (2,b), (1,a), (2,c)
    // becomes (1,a), (2,b), (2,c).
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CsvRow& a, const CsvRow& b) { return a.value < b.value; });
    std::vector<std::pair<long long, std::string>> want;
    for (const CsvRow& row : rows)
      want.emplace_back(row.value, row.name);
    EXPECT_EQ(table.entries.size(), want.size());
    EXPECT_EQ(table.entries, want);
  }
}

// Value -> name gives the first name of the value; every name parses to the
// smallest value that has it; every value without a name in and next to the
// named range raises the "Invalid key" error naming the table's description.
TEST(Vocabulary, EveryTableRoundTripsValuesAndNames) {
  auto expected = ReadVocabularies();
  expected.erase("FEMatrixTypeEnum2String");
  auto live = LiveTables();
  for (const auto& [name, rows] : expected) {
    SCOPED_TRACE(name);
    const Live& table = live.at(name);
    std::map<long long, std::string> firstName;
    std::map<std::string, long long> smallestValue;
    for (const CsvRow& row : rows) {
      // emplace leaves an existing key alone, so a later name of the same value does not replace
      // the first.
      firstName.emplace(row.value, row.name);
      auto it = smallestValue.find(row.name);
      // A name may belong to several values; for one listed with 3 and then 1, the map ends with
      // 1.
      if (it == smallestValue.end() || row.value < it->second)
        smallestValue[row.name] = row.value;
    }
    for (const auto& [value, first] : firstName)
      EXPECT_EQ(table.toString(value), first) << value;
    for (const auto& [n, value] : smallestValue)
      EXPECT_EQ(table.parse(n), value) << n;
    const std::string& desc = rows.front().description;
    // The loop runs from one below the smallest value to one above the largest. For the values 0,
    // 1 and 4 it expects errors at -1, 2, 3 and 5.
    for (long long v = firstName.begin()->first - 1; v <= firstName.rbegin()->first + 1; ++v) {
      if (!firstName.count(v)) {
        EXPECT_EQ(MessageOf([&] { table.toString(v); }),
                  "Invalid key " + std::to_string(v) + " for '" + desc + "'");
      }
    }
    // This relies on no table holding its first name with an x appended; adding such a name would
    // break the check.
    EXPECT_EQ(MessageOf([&] { table.parse(rows.front().name + "x"); }),
              "There is no enum key '" + rows.front().name + "x' for '" + desc + "'");
  }
}

TEST(Vocabulary, SolutionTypeUnitsEqualTheExtractedTable) {
  std::map<int, std::string> units;
  for (const auto& cells : ReadCsv("General/solution_units.csv")) {
    ASSERT_GE(cells.size(), 1u);
    // A value listed without a unit expects an empty string, which differs from a value that is
    // not listed at all and expects "unknown".
    units[std::stoi(cells[0])] = cells.size() > 1 ? cells[1] : "";
  }
  // Counts distinct values, because a repeated value overwrites its earlier row in the map.
  EXPECT_EQ(units.size(), 225u);
  for (int v = -2; v <= 520; ++v) {
    auto it = units.find(v);
    EXPECT_EQ(GetSolutionTypeUnit(static_cast<SolutionType>(v)), it == units.end() ? "unknown" : it->second)
        << v;
  }
}

TEST(Vocabulary, FEMatrixTypeConversionSpellsItsOwnNames) {
  auto expected = ReadVocabularies();
  const auto& rows = expected.at("FEMatrixTypeEnum2String");
  EXPECT_EQ(rows.size(), 18u);
  for (const CsvRow& row : rows) {
    // The starting text shows whether Enum2String wrote to its output: a known value must replace
    // it, and a failing call further down must leave it as it was.
    std::string name = "untouched";
    Enum2String(static_cast<FEMatrixType>(row.value), name);
    EXPECT_EQ(name, row.name);
  }
  const std::string failure =
      "No string value found for the specified value of the enumeration datatype FEMatrixTypeType.\n"
      "Seems to indicate a missing case implementation!";
  for (int bad : {-1, 18}) {
    std::string name = "untouched";
    EXPECT_EQ(MessageOf([&] { Enum2String(static_cast<FEMatrixType>(bad), name); }), failure);
    EXPECT_EQ(name, "untouched");
  }
}
