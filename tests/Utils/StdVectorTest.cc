/*
 * Pins down the behaviour of StdVector, a growable array with 32-bit sizes, by its entries,
 * capacity, storage address and exception texts. Capacity is checked as strictly as the contents,
 * because growth by one entry doubles it while resizing, reserving and copying allocate exactly
 * what is asked. Entries turns a vector into a std::vector that gtest can compare, and Caught
 * turns a raised Exception into a value whose message and origin can be compared. The tests share
 * no state, since each builds its own vectors, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Utils/StdVector.hh"

using namespace Tessaron;

namespace {

template <class T>
std::vector<T> Entries(const StdVector<T>& v) {
  // A vector without storage has a null begin(), which gives an empty range here, so empty vectors
  // need no special case.
  return std::vector<T>(v.begin(), v.end());
}

// Message of the Exception that f raises; fails the test when none is raised.
template <class F>
Exception Caught(F f) {
  try {
    f();
  } catch (const Exception& e) {
    // Returned by value, because the caught object ends with the handler.
    return e;
  }
  // ADD_FAILURE records the failure and goes on, which a function with a return value needs:
  // FAIL() would return void. The placeholder below then lets the caller finish its comparisons.
  ADD_FAILURE() << "no Exception raised";
  return Exception("none", "NO_FILENAME", 0);
}

} // namespace

TEST(StdVector, PushBackDoublesCapacity) {
  StdVector<UInt> v;
  EXPECT_EQ(v.GetCapacity(), 0u);
  // Capacity after each push: the first one allocates 1, then a full array doubles. Push 3 finds 2
  // of 2 used and goes to 4, push 5 goes to 8, push 9 to 16.
  const UInt expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (UInt i = 0; i < std::size(expected); ++i) {
    UInt* last = v.Push_back(10 * i);
    // The returned pointer must lie in the storage after growth, not in the array just replaced.
    EXPECT_EQ(last, &v[i]);
    EXPECT_EQ(v.GetSize(), i + 1);
    EXPECT_EQ(v.GetCapacity(), expected[i]) << "after push " << i + 1;
  }
  EXPECT_EQ(Entries(v), (std::vector<UInt>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(StdVector, PushBackWithFixedCapacity) {
  StdVector<std::string> v;
  v.Reserve(2);
  v.Push_back("a", true);
  v.Push_back("b", true);
  // With true as second argument a full vector raises instead of growing. The checks below also
  // require that the refused push leaves entries and capacity as they were.
  const Exception e = Caught([&] { v.Push_back("c", true); });
  EXPECT_EQ(e.GetMsg(), "Capacity 2 for Push_back() too small but data expansion not allowed");
  EXPECT_EQ(e.GetFile(), "Utils/StdVector.hh");
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v.GetCapacity(), 2u);

  StdVector<std::string> empty;
  EXPECT_EQ(Caught([&] { empty.Push_back("x", true); }).GetMsg(),
            "Capacity 0 for Push_back() too small but data expansion not allowed");
}

TEST(StdVector, PushBackOfOwnEntryWhileGrowing) {
  // The list allocates exactly 2, so the next push must reallocate while its argument still refers
  // to an entry of the old storage. Releasing that storage before the copy is made would read
  // freed memory.
  StdVector<std::string> v = {"first entry, long enough to live on the heap", "b"};
  ASSERT_EQ(v.GetCapacity(), 2u);
  v.Push_back(v[0]);
  EXPECT_EQ(v[2], v[0]);
  EXPECT_EQ(v.GetCapacity(), 4u);
  // Assignment binds tighter than the comma: v first becomes {"b"}, then v[0], by now "b", is
  // appended. The result is b, b, and v[1] has to outlive the emptying of its own vector.
  v = v[1], v[0];
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"b", v[0]}));
}

TEST(StdVector, ResizeKeepsStorageAndFormerEntries) {
  StdVector<int> v;
  v.Resize(5);
  for (UInt i = 0; i < 5; ++i)
    v[i] = static_cast<int>(i) + 1;
  v.Resize(2);
  EXPECT_EQ(v.GetSize(), 2u);
  // Growing back within the capacity brings the former entries 3, 4 and 5 into view again; Resize
  // does not reset them.
  v.Resize(5);
  EXPECT_EQ(v.GetCapacity(), 5u);
  EXPECT_EQ(Entries(v), (std::vector<int>{1, 2, 3, 4, 5}));

  v.Resize(7);
  EXPECT_EQ(v.GetCapacity(), 7u) << "Resize allocates exactly";
  // Only the five kept entries are compared; the values of the two added ones are left open.
  EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 5), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(StdVector, ResizeWithValue) {
  StdVector<int> v = {1, 2};
  // With a value, Resize overwrites the kept entries too, not just the added ones: {1, 2} becomes
  // {7, 7, 7}.
  v.Resize(3, 7);
  EXPECT_EQ(Entries(v), (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(v.GetCapacity(), 3u);
  v.Resize(1, v[0] + 1);
  EXPECT_EQ(Entries(v), (std::vector<int>{8}));
  EXPECT_EQ(v.GetCapacity(), 3u);

  // The fill value may be an entry of the storage that is replaced.
  StdVector<std::string> s = {"value kept through the reallocation"};
  s.Resize(4, s[0]);
  EXPECT_EQ(Entries(s), std::vector<std::string>(4, "value kept through the reallocation"));
}

TEST(StdVector, ReserveKeepsSizeAndEntries) {
  StdVector<double> v = {1.5, 2.5, 3.5, 4.5};
  v.Reserve(10);
  EXPECT_EQ(v.GetSize(), 4u);
  EXPECT_EQ(v.GetCapacity(), 10u);
  EXPECT_EQ(Entries(v), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
  // A request below the present capacity changes nothing; Reserve does not shrink.
  v.Reserve(3);
  EXPECT_EQ(v.GetCapacity(), 10u);
}

TEST(StdVector, ConstructorsValueInitialise) {
  StdVector<double> d(3);
  EXPECT_EQ(Entries(d), (std::vector<double>{0, 0, 0}));
  StdVector<int*> p(2);
  EXPECT_EQ(p[0], nullptr);
  EXPECT_EQ(p[1], nullptr);
  StdVector<std::string> s(2, "x");
  EXPECT_EQ(Entries(s), (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(s.GetCapacity(), 2u);
  const std::vector<UInt> source = {4, 5, 6};
  StdVector<UInt> r(source.begin(), source.end());
  EXPECT_EQ(Entries(r), source);
  StdVector<UInt> none;
  EXPECT_EQ(none.GetSize(), 0u);
  EXPECT_EQ(none.begin(), nullptr);
}

TEST(StdVector, LargeArraysAreZeroedAndResizedLikeSmallOnes) {
  // From 1 MiB on the pages are taken in parallel chunks; a size that ends
  // within a chunk checks the last one.
  const UInt n = (UInt(3) << 18) + 5; // 6 MiB and 40 bytes of doubles
  StdVector<double> zero(n);
  UInt nonzero = 0;
  // Mismatches are counted so that a fault gives one report instead of up to 786437. The sign is
  // tested as well, because -0.0 compares equal to 0.0.
  for (UInt i = 0; i < n; ++i)
    nonzero += zero[i] != 0.0 || std::signbit(zero[i]);
  EXPECT_EQ(nonzero, 0u);

  // Nonzero values everywhere, so that any entry Init misses is counted.
  for (UInt i = 0; i < n; ++i)
    zero[i] = 1.0 + i;
  zero.Init(0.0);
  nonzero = 0;
  for (UInt i = 0; i < n; ++i)
    nonzero += zero[i] != 0.0;
  EXPECT_EQ(nonzero, 0u);

  // Growth from empty and growth that keeps entries.
  StdVector<UInt> grown;
  grown.Resize(n);
  EXPECT_EQ(grown.GetSize(), n);
  EXPECT_EQ(grown.GetCapacity(), n);
  for (UInt i = 0; i < n; ++i)
    grown[i] = i;
  grown.Resize(2 * n);
  UInt moved = 0;
  for (UInt i = 0; i < n; ++i)
    moved += grown[i] != i;
  EXPECT_EQ(moved, 0u);
  EXPECT_EQ(grown.GetCapacity(), 2 * n);
}

TEST(StdVector, CopyAssignmentCapacity) {
  StdVector<int> big = {1, 2, 3, 4, 5};
  const StdVector<int> small = {9, 8};
  big = small;
  EXPECT_EQ(Entries(big), (std::vector<int>{9, 8}));
  EXPECT_EQ(big.GetCapacity(), 5u) << "a larger capacity stays";

  StdVector<int> tiny = {1};
  // Capacity 2 tells the two growth rules apart: doubling would give 4, copying the three entries
  // must give 3.
  tiny.Reserve(2);
  const StdVector<int> longer = {1, 2, 3};
  tiny = longer;
  EXPECT_EQ(Entries(tiny), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(tiny.GetCapacity(), 3u) << "reallocated to exactly the source size";

  // Self-assignment must not release or overwrite the entries before they are read.
  tiny = tiny;
  EXPECT_EQ(Entries(tiny), (std::vector<int>{1, 2, 3}));

  StdVector<int> fromEmpty = {1};
  fromEmpty = StdVector<int>();
  EXPECT_EQ(fromEmpty.GetSize(), 0u);
}

TEST(StdVector, NestedVectorsCopyDeep) {
  StdVector<StdVector<UInt>> outer(2);
  outer[0] = {1, 2};
  outer[1].Push_back(3);
  StdVector<StdVector<UInt>> copy(outer);
  StdVector<StdVector<UInt>> assigned;
  assigned = outer;
  // Writes through both copies, one constructed and one assigned; a shared inner array would show
  // up in outer.
  copy[0][0] = 100;
  assigned[1][0] = 200;
  EXPECT_EQ(outer[0][0], 1u);
  EXPECT_EQ(outer[1][0], 3u);
  outer.Push_back(StdVector<UInt>{7});
  EXPECT_EQ(outer[0][1], 2u) << "inner vectors survive the outer growth";
  EXPECT_EQ(outer[2][0], 7u);
}

TEST(StdVector, ListAssignment) {
  StdVector<std::string> v = {"old", "entries", "here"};
  // The old capacity of 3 makes the check below telling: the storage is dropped first, then three
  // pushes go through 1, 2 and 4.
  v = "x", "y", "z";
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(v.GetCapacity(), 4u) << "built by Push_back on an emptied vector";
  v = "single";
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"single"}));
  EXPECT_EQ(v.GetCapacity(), 1u);
}

TEST(StdVector, ToStringFormats) {
  // Formats 1 and 2 add brackets, and format 2 separates by comma and space unless a separator is
  // given. Format 3 prints the size alone and ignores the separator. Numbers come out with six
  // significant digits.
  struct Case { std::vector<double> entries; int format; std::string sep; std::string text; };
  const std::vector<Case> cases = {
      {{}, 0, "", ""},
      {{}, 1, "", "[]"},
      {{}, 2, "", "[]"},
      {{}, 3, "", " size=0"},
      {{1, 2, 3}, 0, "", "1 2 3"},
      {{1, 2, 3}, 1, "", "[1 2 3]"},
      {{1, 2, 3}, 2, "", "[1, 2, 3]"},
      {{1, 2, 3}, 2, ";", "[1;2;3]"},
      {{1, 2, 3}, 0, "--", "1--2--3"},
      {{1, 2, 3}, 3, ";", " size=3"},
      {{1, 2, 3}, 5, "", ""},
      {{1, 2, 3}, -1, "", ""},
      {{1.0 / 3.0, 1e-7, 123456789.0, -0.5}, 0, "", "0.333333 1e-07 1.23457e+08 -0.5"},
      {{7}, 1, "", "[7]"},
  };
  for (const Case& c : cases) {
    StdVector<double> v(c.entries.begin(), c.entries.end());
    EXPECT_EQ(v.ToString(c.format, c.sep), c.text) << "format " << c.format;
    // The static form takes a bare length and pointer and must agree with the member.
    EXPECT_EQ(StdVector<double>::ToString(v.GetSize(), v.begin(), c.format, c.sep), c.text);
  }
  StdVector<std::string> names = {"a b", "c"};
  EXPECT_EQ(names.ToString(2), "[a b, c]");
  EXPECT_EQ(names.ToString(), "a b c");
}

TEST(StdVector, ToStringRefusesNonzeroFormatAndUnsetSubRange) {
  StdVector<int> v = {0, 1};
  const Exception e = Caught([&] { (void)v.ToString(TS_NONZEROS, ""); });
  EXPECT_EQ(e.GetMsg(), "TS_NONZEROS is no valid format for StdVector::ToString()");
  // This exception carries no source location, unlike the one from Push_back, so what() holds just
  // a line break and the message.
  EXPECT_EQ(e.GetFile(), "NO_FILENAME");
  EXPECT_EQ(e.GetLine(), 0);
  EXPECT_EQ(std::string(e.what()), "\nTS_NONZEROS is no valid format for StdVector::ToString()");

  // No window was chosen: printing it must not read outside the entries.
  EXPECT_EQ(Caught([&] { (void)v.ToString(0, "", true); }).GetMsg(),
            "StdVector::ToString: the sub-range does not lie within the 2 entries");
}

TEST(StdVector, Find) {
  StdVector<std::string> v = {"a", "b", "a"};
  // With duplicates the first index wins.
  EXPECT_EQ(v.Find("a"), 0u);
  EXPECT_EQ(v.Find("b"), 1u);
  // Passing true makes a miss return the largest 32-bit number instead of raising.
  EXPECT_EQ(v.Find("c", true), 0xFFFFFFFFu);
  EXPECT_EQ(Caught([&] { v.Find("zz"); }).GetMsg(), "cannot find zz in vector of size 3");
  StdVector<std::string> empty;
  EXPECT_EQ(empty.Find("a", true), StdVector<std::string>::UNSET);
}

TEST(StdVector, Serialize) {
  EXPECT_EQ((StdVector<std::string>{"a", "b", "c"}).Serialize(','), "a, b, c");
  // A space follows the separator character, hence two spaces here; nothing follows the last
  // entry.
  EXPECT_EQ((StdVector<std::string>{"a", "b"}).Serialize(' '), "a  b");
  EXPECT_EQ((StdVector<std::string>{"only"}).Serialize(','), "only");
  EXPECT_EQ(StdVector<std::string>().Serialize(','), "");
  EXPECT_EQ((StdVector<UInt>{1, 2, 3}).Serialize(','), "1, 2, 3");
}

TEST(StdVector, GetPointerOfVectorWithoutData) {
  StdVector<double> v;
  // Without storage GetPointer raises, whereas begin() returns null.
  const Exception e = Caught([&] { v.GetPointer(); });
  EXPECT_EQ(e.GetMsg(), "Vector: undefined Vector");
  EXPECT_EQ(e.GetFile(), "Utils/StdVector.hh");
  v.Push_back(1.0);
  EXPECT_EQ(v.GetPointer(), &v[0]);
}

TEST(StdVector, Init) {
  StdVector<double> d = {1, 2, 3};
  d.Init(0.0);
  EXPECT_EQ(Entries(d), (std::vector<double>{0, 0, 0}));
  // -0.0 == 0.0 holds, so a shortcut that clears the bytes whenever the value equals zero would
  // lose the sign.
  d.Init(-0.0);
  EXPECT_TRUE(std::signbit(d[2]));
  d.Init(2.5);
  EXPECT_EQ(Entries(d), (std::vector<double>{2.5, 2.5, 2.5}));
  int x = 0;
  StdVector<int*> p(3, &x);
  p.Init(nullptr);
  EXPECT_EQ(p[0], nullptr);
  EXPECT_EQ(p[2], nullptr);
  StdVector<StdVector<UInt>> nested(2);
  nested.Init(StdVector<UInt>{4, 5});
  EXPECT_EQ(Entries(nested[1]), (std::vector<UInt>{4, 5}));
  // The fill value is itself the first entry to be overwritten and must still be intact when the
  // second is filled.
  nested.Init(nested[0]);
  EXPECT_EQ(Entries(nested[1]), (std::vector<UInt>{4, 5}));
}

TEST(StdVector, ClearEraseShrink) {
  StdVector<std::string> v = {"a", "b", "c", "d"};
  v.Erase(3);
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(v.GetCapacity(), 4u) << "erasing the last entry only shrinks the size";
  v.Erase(0);
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"b", "c"}));
  // Erasing before the end moves the rest to storage of exactly the remaining size, so pointers to
  // entries do not survive it.
  EXPECT_EQ(v.GetCapacity(), 2u);
  EXPECT_EQ(Caught([&] { v.Erase(2); }).GetMsg(),
            "StdVector::Erase: index 2 is not below the size 2");
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"b", "c"}));

  v.Reserve(8);
  v.ShrinkToFit();
  EXPECT_EQ(v.GetCapacity(), 2u);
  EXPECT_EQ(Entries(v), (std::vector<std::string>{"b", "c"}));

  // True keeps the storage for reuse; the plain call further down releases it.
  v.Clear(true);
  EXPECT_EQ(v.GetSize(), 0u);
  EXPECT_EQ(v.GetCapacity(), 2u);
  v.Clear();
  EXPECT_EQ(v.GetCapacity(), 0u);
  EXPECT_EQ(v.begin(), nullptr);
  v.ShrinkToFit();
  EXPECT_EQ(v.GetSize(), 0u);
}

TEST(StdVector, EntriesAreDestroyedWithTheStorage) {
  auto item = std::make_shared<int>(1);
  {
    StdVector<std::shared_ptr<int>> v;
    for (int i = 0; i < 5; ++i)
      v.Push_back(item);
    // Five entries plus item itself. The fifth push grows the storage from 4 to 8, so copies left
    // alive in the old array would raise the count.
    EXPECT_EQ(item.use_count(), 6);
    v.Erase(1);
    EXPECT_EQ(item.use_count(), 5);
    StdVector<std::shared_ptr<int>> copy(v);
    // The copy adds one owner for each of the four remaining entries: 5 + 4 = 9.
    EXPECT_EQ(item.use_count(), 9);
    copy.Clear();
    EXPECT_EQ(item.use_count(), 5);
  }
  EXPECT_EQ(item.use_count(), 1);
}

TEST(StdVector, WrappedArrayIsNeverFreed) {
  std::string outside[3] = {"p", "q", "r"};
  {
    StdVector<std::string> wrap;
    // False makes the vector work directly on the caller's array, so the write below shows up in
    // outside. That array is on the stack, and freeing it would be undefined behaviour.
    wrap.Assign(outside, 3, false);
    EXPECT_EQ(wrap.GetPointer(), outside);
    wrap[1] = "Q";
    EXPECT_EQ(outside[1], "Q");
    {
      StdVector<std::string> copy(wrap);
      EXPECT_NE(copy.begin(), outside);
      copy[0] = "changed";
    }
    EXPECT_EQ(outside[0], "p");
    // Growing leaves the wrapped array with its values.
    wrap.Push_back("s");
    EXPECT_NE(wrap.begin(), outside);
    EXPECT_EQ(Entries(wrap), (std::vector<std::string>{"p", "Q", "r", "s"}));
    wrap.Assign(outside, 2, false);
    // The remaining entry goes to storage of the vector's own; shifting in place would turn
    // outside[0] into "Q", which the last checks rule out.
    wrap.Erase(0);
    EXPECT_EQ(Entries(wrap), (std::vector<std::string>{"Q"}));
  }
  EXPECT_EQ(outside[0], "p");
  EXPECT_EQ(outside[1], "Q");
  EXPECT_EQ(outside[2], "r");
}

TEST(StdVector, AssignCopies) {
  double outside[3] = {1, 2, 3};
  StdVector<double> v;
  v.Assign(outside, 2, false);
  // The vector still wraps outside, so copying must first take its own storage instead of reusing
  // the wrapped one.
  v.Assign(outside, 3, true);
  EXPECT_NE(v.begin(), outside);
  EXPECT_EQ(Entries(v), (std::vector<double>{1, 2, 3}));
  v.Assign(outside + 1, 2, true);
  EXPECT_EQ(Entries(v), (std::vector<double>{2, 3}));
  // Two entries fit into the owned storage of three, which is kept.
  EXPECT_EQ(v.GetCapacity(), 3u);
  EXPECT_EQ(Caught([&] { v.Assign(nullptr, 4, true); }).GetMsg(),
            "StdVector::Assign: no data for 4 entries");
}

namespace {

// A random-access range of the given length that holds nothing.
struct CountingIterator {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = int;
  using difference_type = std::ptrdiff_t;
  using pointer = const int*;
  using reference = int;
  std::ptrdiff_t pos;
  int operator*() const { return 0; }
  CountingIterator& operator++() { ++pos; return *this; }
  // Gives the length of the range in one subtraction, so a huge range can be measured without
  // walking it.
  difference_type operator-(const CountingIterator& o) const { return pos - o.pos; }
  bool operator==(const CountingIterator& o) const { return pos == o.pos; }
  bool operator!=(const CountingIterator& o) const { return pos != o.pos; }
};

} // namespace

TEST(StdVector, SizesBeyond32BitsAreRefused) {
  // A wrapped array that claims 2^31 entries: doubling it would wrap to 0.
  int cell[1] = {0};
  StdVector<int> v;
  // Only one cell exists, so the size check in Push_back has to come before any entry is read or
  // copied.
  v.Assign(cell, 0x80000000u, false);
  EXPECT_EQ(Caught([&] { v.Push_back(1); }).GetMsg(),
            "StdVector: doubling the capacity of 2147483648 entries exceeds the 32-bit size range");
  EXPECT_EQ(v.GetSize(), 0x80000000u);
  EXPECT_EQ(v.begin(), cell);

  // 2^32 cut to 32 bits is 0, so the length must be checked before it is narrowed, or the result
  // would be an empty vector.
  const CountingIterator first{0}, last{std::ptrdiff_t(1) << 32};
  EXPECT_EQ(Caught([&] { StdVector<int> r(first, last); }).GetMsg(),
            "StdVector: 4294967296 entries exceed the 32-bit size range");
}
