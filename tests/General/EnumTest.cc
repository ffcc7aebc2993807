/*
 * Exercises the table that maps enum values to names and back. Add fills it, ToString goes from
 * value to name, and Parse goes from name to value. A taken key or name raises an error unless the
 * third argument of Add is false. Error texts are caught through MessageOf and compared whole, so
 * a change of wording breaks these tests.
 */
#include <gtest/gtest.h>

#include "General/Enum.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {
// The fixed underlying type int makes a cast from any int well defined, which the loop casting 10
// to 199 further down relies on.
enum Kind : int { NEG4 = -4, NEG3 = -3, NEG2 = -2, ZERO = 0, THREE = 3, FOUR = 4 };

} // namespace

TEST(Enum, AliasesAndClashes) {
  Enum<Kind> table("Test Kinds");
  table.Add(THREE, "harmonic");
  table.Add(THREE, "paramIdent", false);
  EXPECT_EQ(table.ToString(THREE), "harmonic");
  EXPECT_EQ(table.Parse("paramIdent"), THREE);
  EXPECT_EQ(table.Parse("harmonic"), THREE);

  EXPECT_EQ(MessageOf([&] { table.Add(THREE, "other"); }),
            "You want to set 3:'other' in enum Test Kinds but key is already used with value harmonic");
  EXPECT_EQ(MessageOf([&] { table.Add(FOUR, "harmonic"); }),
            "You want to set 4: 'harmonic' in enum Test Kinds but value is already used");
  EXPECT_EQ(table.GetSize(), 2u) << "a failing entry is not added";

  EXPECT_EQ(MessageOf([&] { table.ToString(FOUR); }), "Invalid key 4 for 'Test Kinds'");
  EXPECT_EQ(MessageOf([&] { table.Parse("Harmonic"); }),
            "There is no enum key 'Harmonic' for 'Test Kinds'");
}

TEST(Enum, LocatedErrorsRecordThePathBelowSrc) {
  Enum<Kind> table("t");
  try {
    table.ToString(THREE);
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetFile(), "General/Enum.hh");
    EXPECT_GT(e.GetLine(), 0);
    return;
  }
  FAIL();
}

TEST(Enum, ParseWalksAscendingValues) {
  Enum<Kind> table("neg");
  table.Add(ZERO, "zero");
  table.Add(NEG2, "shared");
  // Parse goes by value, not by order of insertion: -4 is added after -2 under the same name and
  // still wins.
  table.Add(NEG4, "shared", false);
  table.Add(NEG3, "three");
  table.Add(NEG3, "late", false);
  table.Add(THREE, "late", false);
  EXPECT_EQ(table.Parse("shared"), NEG4);
  EXPECT_EQ(table.Parse("late"), NEG3) << "a larger value added later does not win";
  EXPECT_EQ(table.ToString(NEG4), "shared");
  // With a fallback, an unknown name yields that fallback instead of an error, even though FOUR
  // was never added.
  EXPECT_EQ(table.Parse("missing", FOUR), FOUR);
  Enum<Kind> empty;
  EXPECT_EQ(empty.Parse("x", ZERO), ZERO);
  EXPECT_EQ(MessageOf([&] { empty.ToString(THREE); }), "Invalid key 3 for ''");
}

TEST(Enum, ToStringReferenceSurvivesAdditions) {
  Enum<Kind> table("ref");
  table.Add(THREE, "three");
  const std::string& name = table.ToString(THREE);
  // The reference must stay valid through 190 further additions, so the table's storage must not
  // move existing names.
  for (int i = 10; i < 200; ++i)
    table.Add(static_cast<Kind>(i), "v" + std::to_string(i));
  EXPECT_EQ(name, "three");
}
