// Per-thread reference-element copies: every slot gets clones of its own,
// replaced entries are freed, and the copies are never made inside a team.
#include <omp.h>

#include <gtest/gtest.h>

#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"
#include "FeBasis/Elements/BaseFE.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! A reference element that counts its live instances and remembers which
//! master it was cloned from.
class CountedFe : public BaseFE {
public:
  explicit CountedFe(FEType type, int tag) : tag(tag) {
    feType = type;
    ++live;
  }
  CountedFe(const CountedFe& other) : BaseFE(other), tag(other.tag) { ++live; }
  ~CountedFe() override { --live; }
  CountedFe* Clone() const override { return new CountedFe(*this); }
  void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType, UInt) override { out.Resize(0); }

  int tag;
  static int live;
};
int CountedFe::live = 0;

TEST(FeTypeElemStore, CloneFromGivesEverySlotDistinctCopiesAndReplacesOldOnes) {
  {
    CountedFe tria(ET_TRIA3, 1), quad(ET_QUAD4, 2);
    FeTypeElemStore store;
    store.CloneFrom({{ET_TRIA3, &tria}, {ET_QUAD4, &quad}});
    EXPECT_FALSE(store.IsCleared());
    EXPECT_EQ(CountedFe::live, 2 + 2 * int(store.GetNumSlots()));
    BaseFE* copy = store.GetElem(ET_TRIA3);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &tria);
    EXPECT_EQ(copy->GetFeType(), ET_TRIA3);
    EXPECT_EQ(dynamic_cast<CountedFe*>(copy)->tag, 1);

    // A second fill replaces the copies of the same types; the old ones go.
    CountedFe other(ET_TRIA3, 3);
    store.CloneFrom({{ET_TRIA3, &other}});
    EXPECT_EQ(CountedFe::live, 3 + 2 * int(store.GetNumSlots()));
    EXPECT_EQ(dynamic_cast<CountedFe*>(store.GetElem(ET_TRIA3))->tag, 3);
    EXPECT_EQ(dynamic_cast<CountedFe*>(store.GetElem(ET_QUAD4))->tag, 2);
  }
  // The store deleted its copies when it went out of scope.
  EXPECT_EQ(CountedFe::live, 0);
}

TEST(FeTypeElemStore, CloneFromIsRefusedInsideAParallelTeam) {
  if (omp_get_max_threads() < 2)
    GTEST_SKIP() << "needs two OpenMP threads";
  CountedFe tria(ET_TRIA3, 1);
  FeTypeElemStore store;
  std::string errors[2];
#pragma omp parallel num_threads(2)
  {
    try {
      store.CloneFrom({{ET_TRIA3, &tria}});
    } catch (const Exception& ex) {
      errors[omp_get_thread_num()] = ex.GetMsg();
    }
  }
  for (const std::string& e : errors)
    EXPECT_EQ(e, "FeTypeElemStore::CloneFrom is called inside a parallel region of 2 threads; the per-thread "
                 "copies are made before the parallel loops");
  EXPECT_EQ(CountedFe::live, 1);
}

} // namespace
} // namespace Tessaron::Test
