// The global excitation holder as start-up builds it, and copies of records.

#include <gtest/gtest.h>

#include <memory>

#include "General/Excitation/ExcitationHolder.hh"

using namespace Tessaron;

namespace {

// An owned object that counts its live instances.
class CountedObject : public ExcitationObject {
public:
  explicit CountedObject(int tag) : tag(tag) { ++alive; }
  CountedObject(const CountedObject& other) : ExcitationObject(other), tag(other.tag) { ++alive; }
  ~CountedObject() override { --alive; }
  std::unique_ptr<ExcitationObject> Clone() const override { return std::make_unique<CountedObject>(*this); }
  int tag;
  static int alive;
};
int CountedObject::alive = 0;

int TagOf(const ExcitationEntry& entry) {
  return dynamic_cast<const CountedObject&>(*entry.object).tag;
}

} // namespace

TEST(ExcitationHolder, StartUpBuildsOneRecordPointingToTheExcitation) {
  const StdVector<ExcitationEntry>& records = excitationHolder.GetRecords();
  ASSERT_EQ(records.GetSize(), 1u);
  EXPECT_EQ(records.GetCapacity(), 1u);
  EXPECT_EQ(currentExcitationEntry, &records[0]);
  ASSERT_NE(excitationHolder.GetExcitation(), nullptr);
  EXPECT_EQ(records[0].excitation, excitationHolder.GetExcitation());
  EXPECT_FALSE(excitationHolder.GetFlag());
  EXPECT_EQ(records[0].object, nullptr);
}

TEST(Excitation, DefaultValues) {
  const Excitation e;
  EXPECT_EQ(e.int0, -1);
  EXPECT_EQ(e.int1, 0);
  EXPECT_EQ(e.int2, -1);
  EXPECT_EQ(e.values0.GetSize(), 0u);
  EXPECT_TRUE(e.pairValues.empty());
  EXPECT_EQ(e.word0, 0u);
  EXPECT_EQ(e.int3, 0);
  EXPECT_EQ(e.real0, -1.0);
  EXPECT_EQ(e.vector0.GetSize(), 0u);
  EXPECT_EQ(e.word1, 0u);
  EXPECT_EQ(e.real1, 1.0);
  EXPECT_FALSE(e.flag0);
  EXPECT_EQ(e.real2, 1.0);
  EXPECT_TRUE(e.text.empty());
  EXPECT_EQ(e.real3, -1.0);
  EXPECT_EQ(e.values1.GetSize(), 0u);
  EXPECT_EQ(e.vector1.GetSize(), 0u);
  EXPECT_EQ(e.word2, 0u);
  EXPECT_EQ(e.word3, 0u);
  EXPECT_EQ(e.int4, 0);
  EXPECT_FALSE(e.flag1);
}

TEST(ExcitationEntry, DefaultValues) {
  const ExcitationEntry r;
  const int ints[] = {r.int0, r.int1, r.int2, r.int3, r.int4, r.int5, r.int6, r.int7, r.int8, r.int9};
  const int expected[] = {-1, -1, 0, 0, 1, 0, 0, -1, 0, 0};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ints[i], expected[i]) << i;
  EXPECT_FALSE(r.flag0 || r.flag1 || r.flag2);
  EXPECT_EQ(r.word0 + r.word1 + r.word2 + r.word3 + r.word4, 0u);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.object, nullptr);
  EXPECT_EQ(r.values.GetSize(), 0u);
  EXPECT_TRUE(r.table.empty());
  EXPECT_EQ(r.shared, nullptr);
  EXPECT_EQ(r.excitation, nullptr);
}

// A copy shares the shared pointer, copies the excitation pointer, the
// containers and the plain fields, and clones the owned object: every object
// stays owned by exactly one entry, also through the growth of the records.
TEST(ExcitationEntry, CopiesNeverShareTheOwnedObject) {
  Excitation excitation;
  {
    ExcitationEntry a;
    a.int3 = 7;
    a.values.Push_back(2.5);
    a.table[3] = 4.0;
    a.shared = std::make_shared<int>(5);
    a.excitation = &excitation;
    a.object = std::make_unique<CountedObject>(11);

    ExcitationEntry b(a);
    EXPECT_EQ(CountedObject::alive, 2);
    EXPECT_NE(b.object.get(), a.object.get());
    EXPECT_EQ(TagOf(b), 11);
    EXPECT_EQ(b.int3, 7);
    ASSERT_EQ(b.values.GetSize(), 1u);
    EXPECT_EQ(b.values[0], 2.5);
    EXPECT_EQ(b.table.at(3), 4.0);
    EXPECT_EQ(b.shared, a.shared);
    EXPECT_EQ(a.shared.use_count(), 2);
    EXPECT_EQ(b.excitation, &excitation);

    ExcitationEntry c;
    c = b;
    c = c;
    EXPECT_EQ(CountedObject::alive, 3);

    StdVector<ExcitationEntry> records;
    for (int tag = 0; tag < 5; ++tag) {
      ExcitationEntry e;
      e.object = std::make_unique<CountedObject>(tag);
      records.Push_back(e);
    }
    EXPECT_EQ(records.GetCapacity(), 8u);
    EXPECT_EQ(CountedObject::alive, 3 + 5 + 0);
    for (UInt i = 0; i < records.GetSize(); ++i)
      EXPECT_EQ(TagOf(records[i]), static_cast<int>(i));
  }
  EXPECT_EQ(CountedObject::alive, 0);
}

// A second holder (not the global one) restores the global pointer's
// contract: it points to the holder's first record while it lives and is
// cleared when that holder goes.
TEST(ExcitationHolder, DestructionClearsTheCurrentEntry) {
  ExcitationEntry* const global = currentExcitationEntry;
  {
    ExcitationHolder local;
    EXPECT_EQ(currentExcitationEntry, &local.GetRecords()[0]);
    EXPECT_EQ(local.GetRecords()[0].excitation, local.GetExcitation());
  }
  EXPECT_EQ(currentExcitationEntry, nullptr);
  currentExcitationEntry = global;
}
