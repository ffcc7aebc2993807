// Start-up registration of the run-time tables, the hand-written conversions,
// and lookups whose answers are easy to get wrong (aliases, shared names,
// shared descriptions, case and blanks).

#include <gtest/gtest.h>

#include <functional>

#include "General/Environment.hh"
#include "ToolEnums.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {


// A later class reaches the enumerations of its holder through inheritance.
struct SomeFE : BaseFEEnums {};
struct SomeList : EntityListEnums {};
// These checks run at compile time, so renumbering an enumerator stops the build instead of
// failing a test.
static_assert(SomeFE::VERTEX == 1 && SomeFE::INTERIOR == 5);
static_assert(std::is_same_v<SomeFE::EntityType, BaseFEEnums::EntityType>);
static_assert(SomeList::NODE_LIST == 4 && SomeList::REGION_LIST == 5 && SomeList::NAMED_ELEMS == 3);
static_assert(ET_PYRA14 == 19 && ET_WEDGE6 == 16 && ST_HEX == 6);
// UNSIGNED_INTEGER is a valid enumerator with value 4 although MatrixEntryTypeEnum has no name for
// it; the failed lookups below depend on that.
static_assert(MatrixEntryType::UNSIGNED_INTEGER == 4 && DOUBLE == 2 && COMPLEX == 3);
// The global name and the nested one must be the same type, not merely have equal values, so that
// both fit the same table and overloads.
static_assert(FeSpaceEnums::CS == -4 && std::is_same_v<BcType, FeSpaceEnums::BcType>);
static_assert(std::is_same_v<EntityUnknownType, ResultInfoEnums::EntityUnknownType>);

} // namespace

// Runs in a fresh process (the threadsafe death-test style re-executes the
// binary), so the run-time tables are seen before any registration.
TEST(RegistrationDeathTest, RunTimeTablesFillOnceAndASecondCallClashes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports back through its exit code, so the checks are gathered in ok: 0 means that
  // all held, 1 that at least one did not.
  EXPECT_EXIT(
      {
        bool ok = SolutionTypeEnum.GetSize() == 0 && AnalysisTypeEnum.GetSize() == 0 &&
                  EntityListTypeEnum.GetSize() == 0 && MaterialTypeEnum.GetSize() == 0 &&
                  SolutionTypeEnum.GetDescription().empty();
        // Filled during static initialisation without any call: the matrix
        // vocabularies serve every program that links the matrix library.
        ok = ok && HDF5EntityGroupEnum.GetSize() == 11 && FETypeEnum.GetSize() == 22;
        ok = ok && MatrixEntryTypeEnum.GetSize() == 6 && MatrixStorageTypeEnum.GetSize() == 6 &&
             MatrixStructureTypeEnum.GetSize() == 4 && FEMatrixTypeEnum.GetSize() == 18 &&
             MAX_NUM_FE_MATRICES == 17 && MatrixStorageTypeEnum.ToString(SPARSE_SYM) == "sparseSym";
        SetToolEnums();
        ok = ok && SolutionTypeEnum.GetSize() == 396 && AnalysisTypeEnum.GetSize() == 12 &&
             EntityListTypeEnum.GetSize() == 10 && EntityListDefineTypeEnum.GetSize() == 4 &&
             MatrixOutputFormatEnum.GetSize() == 3;
        const std::string clash = MessageOf([] { SetToolEnums(); });
        ok = ok && clash == "You want to set 2:'mechDisplacement' in enum SolutionTypeEnum "
                            "but key is already used with value mechDisplacement";
        ok = ok && SolutionTypeEnum.GetSize() == 396;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Registration, SecondSetToolEnumsRaisesTheClashError) {
  // Several tests of one process call this helper, while a second SetToolEnums raises, so the
  // helper has to tolerate repeated calls.
  Tessaron::Test::RegisterToolEnums();
  EXPECT_EQ(MessageOf([] { SetToolEnums(); }),
            "You want to set 2:'mechDisplacement' in enum SolutionTypeEnum "
            "but key is already used with value mechDisplacement");
  // The partial initialisers clash in the same way once the tables are filled. The message names
  // the entry that clashed, here key 0, and so tells which table was filled twice.
  EXPECT_EQ(MessageOf([] { InitPDEEnums(); }),
            "You want to set 0:'undefined' in enum BasePDE::AnalysisType "
            "but key is already used with value undefined");
  EXPECT_EQ(MessageOf([] { InitEntityListEnums(); }),
            "You want to set 1:'elemList' in enum EntityList::ListType "
            "but key is already used with value elemList");
}

TEST(Registration, AliasesAndSharedNames) {
  Tessaron::Test::RegisterToolEnums();
  // Two names lead to the value 3, but only "harmonic" comes back from ToString. Writing out a
  // parsed "paramIdent" therefore changes its spelling.
  EXPECT_EQ(AnalysisTypeEnum.Parse("paramIdent"), BasePDEEnums::HARMONIC);
  EXPECT_EQ(AnalysisTypeEnum.Parse("harmonic"), 3);
  EXPECT_EQ(AnalysisTypeEnum.ToString(BasePDEEnums::HARMONIC), "harmonic");

  EXPECT_EQ(EntityListTypeEnum.Parse("surfRegion"), EntityListEnums::SURF_ELEM_LIST);
  EXPECT_EQ(EntityListTypeEnum.ToString(EntityListEnums::SURF_ELEM_LIST), "surfElemList");
  EXPECT_EQ(EntityListTypeEnum.Parse("region"), EntityListEnums::REGION_LIST);
  EXPECT_EQ(EntityListTypeEnum.ToString(EntityListEnums::REGION_LIST), "regionList");
  // The same word means different things in different tables: "region" is REGION_LIST as a list
  // type but REGION as a define type.
  EXPECT_EQ(EntityListDefineTypeEnum.Parse("region"), EntityListEnums::REGION);

  // Values that share a group name do not survive a round trip: SURF_ELEM gives "Elements", and
  // parsing that gives ELEMENT.
  EXPECT_EQ(HDF5EntityGroupEnum.ToString(ResultInfoEnums::SURF_ELEM), "Elements");
  EXPECT_EQ(HDF5EntityGroupEnum.ToString(ResultInfoEnums::REGION_AVERAGE), "Regions");
  EXPECT_EQ(HDF5EntityGroupEnum.Parse("Elements"), ResultInfoEnums::ELEMENT);
  EXPECT_EQ(HDF5EntityGroupEnum.Parse("Regions"), ResultInfoEnums::REGION);

  // Both tables know "cg", but as 18 for the preconditioner and 2 for the solver, so a number from
  // one must not be used with the other.
  EXPECT_EQ(PrecondTypeEnum.Parse("cg"), PRECOND_CG);
  EXPECT_EQ(PRECOND_CG, 18);
  EXPECT_EQ(SolverTypeEnum.Parse("cg"), CG);
  EXPECT_EQ(CG, 2);
}

// Lookups that must fail, with the exact message naming the table.
TEST(Registration, FailedLookupsNameTheirTable) {
  Tessaron::Test::RegisterToolEnums();
  // The lookup is stored as a function so that it raises inside MessageOf and not while the array
  // is being built.
  struct Case {
    std::function<void()> lookup;
    std::string message;
  };
  // Names must match in case: "HEXA" and "Absolute" fail for that reason alone or for lack of an
  // entry. The text shows the table's description, not its variable, so EntityUnknownTypeEnum and
  // EntryTypeEnum both report 'Entry type of Results', and a table without a description reports
  // ''.
  const Case cases[] = {
      {[] { ShapeTypeEnum.Parse("HEXA"); }, "There is no enum key 'HEXA' for 'Finite Element Shape Types'"},
      {[] { IntegMethodEnum.Parse("gauss"); }, "There is no enum key 'gauss' for 'Types of integration methods'"},
      {[] { IntegOrderModeEnum.Parse("Absolute"); }, "There is no enum key 'Absolute' for 'Types of FE Spaces'"},
      {[] { LisSolverTypeEnum.Parse("MINRES"); }, "There is no enum key 'MINRES' for 'LIS Solver Types'"},
      {[] { WvtFileTypeEnum.Parse("meanFlow"); }, "There is no enum key 'meanFlow' for 'WVT file types'"},
      {[] { PerturbedFlowStabTypeEnum.Parse("nostabilization"); },
       "There is no enum key 'nostabilization' for 'Stabilization types for perturbed flow'"},
      {[] { FEMatrixTypeEnum.Parse("MASS_update"); }, "There is no enum key 'MASS_update' for ''"},
      {[] { FETypeEnum.ToString(static_cast<FEType>(22)); }, "Invalid key 22 for 'Finite Element Types'"},
      {[] { SolverTypeEnum.ToString(static_cast<SolverType>(3)); }, "Invalid key 3 for 'Solver Types'"},
      {[] { BcTypeEnum.ToString(static_cast<BcType>(-1)); }, "Invalid key -1 for 'Types of boundary conditions'"},
      {[] { MatrixEntryTypeEnum.ToString(UNSIGNED_INTEGER); }, "Invalid key 4 for 'MatrixEntryTypeEnum'"},
      {[] { MaterialClassEnum.ToString(static_cast<MaterialClass>(3)); }, "Invalid key 3 for ''"},
      {[] { EntityUnknownTypeEnum.ToString(static_cast<EntityUnknownType>(11)); },
       "Invalid key 11 for 'Entry type of Results'"},
      {[] { EntryTypeEnum.Parse("Scalar"); }, "There is no enum key 'Scalar' for 'Entry type of Results'"},
      {[] { SolutionTypeEnum.ToString(static_cast<SolutionType>(35)); }, "Invalid key 35 for 'SolutionTypeEnum'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf(c.lookup), c.message);
}

// A failed Parse carries no source location, whereas a failed ToString records the header that
// raised it. Code that reads GetFile or GetLine must cope with both forms.
TEST(Registration, FailedParseIsAPlainErrorAndInvalidKeyALocatedOne) {
  Tessaron::Test::RegisterToolEnums();
  try {
    SolverTypeEnum.Parse("CG");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetFile(), "NO_FILENAME");
    EXPECT_EQ(e.GetLine(), 0);
  }
  try {
    SolverTypeEnum.ToString(static_cast<SolverType>(29));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetFile(), "General/Enum.hh");
    EXPECT_GT(e.GetLine(), 0);
  }
  // The name that raised above is harmless with a fallback: the caller gets NO_SOLVER and no
  // exception.
  EXPECT_EQ(SolverTypeEnum.Parse("CG", NO_SOLVER), NO_SOLVER);
}

// The two conversions are not inverse for NO_STOP_CRIT_TYPE: it is written as "no stopping
// criterion" but read from "noStopCritType". Feeding the written form back raises, as the first
// bad input below shows.
TEST(StopCritType, ConversionsInBothDirections) {
  struct Case {
    StopCritType type;
    const char* name;     // Enum2String
    const char* parsable; // String2Enum
  };
  const Case cases[] = {
      {NO_STOP_CRIT_TYPE, "no stopping criterion", "noStopCritType"},
      {ABS_NORM, "absNorm", "absNorm"},
      {REL_NORM_RHS, "relNormRHS", "relNormRHS"},
      {REL_NORM_RES0, "relNormRes0", "relNormRes0"},
  };
  for (const Case& c : cases) {
    std::string name;
    Enum2String(c.type, name);
    EXPECT_EQ(name, c.name);
    // Starting from -1, which is none of the four cases, exposes a String2Enum that returns
    // without setting its result.
    StopCritType parsed = static_cast<StopCritType>(-1);
    String2Enum(c.parsable, parsed);
    EXPECT_EQ(parsed, c.type);
  }
  // Matching is exact: neither a change of case, a trailing blank nor an empty string is accepted.
  for (const char* bad : {"no stopping criterion", "absnorm", "absNorm ", ""}) {
    StopCritType parsed = ABS_NORM;
    EXPECT_EQ(MessageOf([&] { String2Enum(bad, parsed); }),
              std::string("No enumeration value found in StopCritType for '") + bad +
                  "'\n A missing case implementation?");
    // A failed conversion leaves the output argument as it was, so a caller that catches the error
    // keeps its earlier value.
    EXPECT_EQ(parsed, ABS_NORM);
  }
  // The value 4 lies just past the last criterion, REL_NORM_RES0 in this list of cases, and the
  // string must likewise stay unwritten when the conversion raises.
  std::string name = "untouched";
  EXPECT_EQ(MessageOf([&] { Enum2String(static_cast<StopCritType>(4), name); }),
            "No string value found for the specified value of the enumeration datatype StopCritType.\n"
            "Seems to indicate a missing case implementation!");
  EXPECT_EQ(name, "untouched");
}

TEST(Environment, MklNames) {
  EXPECT_EQ(GetMklName(true), "MKL_NUM_THREADS");
  EXPECT_EQ(GetMklName(false), "MKL");
}

// The unit lookup does not raise for values it has no unit for. Value 35, which
// SolutionTypeEnum.ToString rejects, gives "unknown" here.
TEST(Environment, SolutionTypeUnitsOfNamedAndUnnamedValues) {
  struct Case {
    int type;
    const char* unit;
  };
  // An empty unit and "unknown" are different answers: 14 and 408 give an empty string, while 0,
  // 409 and the negative -3 give "unknown". Callers cannot test for a missing unit by checking for
  // an empty string.
  const Case cases[] = {{2, "m"}, {14, ""}, {291, "?"}, {217, "-"}, {123, "Ws"}, {0, "unknown"},
                        {35, "unknown"}, {408, ""}, {409, "unknown"}, {-3, "unknown"}, {69, "(As)/(Vm)"}};
  for (const Case& c : cases)
    EXPECT_EQ(GetSolutionTypeUnit(static_cast<SolutionType>(c.type)), c.unit) << c.type;
}
