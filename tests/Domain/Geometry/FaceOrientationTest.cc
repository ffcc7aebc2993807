/*
 * Checks the canonical order of a face's vertices from two sides. SortFaceVertices turns an
 * arrangement into that order and yields a flag; OrientFaceVertices must then rebuild the same
 * order from the arrangement and the flag alone. Sorted feeds the first step, and its flag is what
 * the permutation test hands on to the second.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/ElemMapping/FaceOrientation.hh"
#include "GeometryTestSupport.hh"

namespace Tessaron::Test {
namespace {

// SortFaceVertices works in place, so the face is copied and the caller's arrangement stays
// available for comparison.
std::vector<UInt> Sorted(std::vector<UInt> face, int& flag) {
  StdVector<UInt> v(face.begin(), face.end());
  SortFaceVertices(flag, v);
  return std::vector<UInt>(v.begin(), v.end());
}

TEST(FaceOrientation, GivenExamples) {
  struct Case {
    std::vector<UInt> face, sorted;
    int flag;
  };
  // In the first row 3 is smallest and its neighbours are 5 and 9, so the walk goes backwards
  // through 5, 7, 9. In the second the neighbours are 9 and 7, giving 3, 7, 5, 9, which is not
  // ascending.
  const Case cases[] = {{{5, 3, 9, 7}, {3, 5, 7, 9}, 6},
                        {{3, 9, 5, 7}, {3, 7, 5, 9}, 11},
                        {{5, 3, 9}, {3, 5, 9}, 1}};
  for (const Case& c : cases) {
    int flag = -1;
    EXPECT_EQ(Sorted(c.face, flag), c.sorted);
    EXPECT_EQ(flag, c.flag);
  }
  int flag = 42;
  StdVector<UInt> empty;
  EXPECT_EQ(ErrorOf([&] { SortFaceVertices(flag, empty); }), "Vector: undefined Vector");
}

// Every arrangement of a quadrilateral and a triangle: the canonical order
// follows the face's cycle from its smallest vertex towards the smaller
// neighbour (quadrilateral) or is ascending (triangle), and OrientFaceVertices
// with the flag reproduces it from the given arrangement.
TEST(FaceOrientation, AllPermutationsReproduceEachOther) {
  for (std::vector<UInt> face : {std::vector<UInt>{4, 11, 17, 30}, std::vector<UInt>{8, 15, 23}}) {
    const UInt n = static_cast<UInt>(face.size());
    // next_permutation visits all arrangements only when started from the ascending one.
    std::sort(face.begin(), face.end());
    UInt count = 0;
    do {
      ++count;
      int flag = -1;
      const std::vector<UInt> sorted = Sorted(face, flag);
      if (n == 3) {
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
      } else {
        // Position of each vertex in the given cycle.
        auto at = [&](UInt v) { return std::find(face.begin(), face.end(), v) - face.begin(); };
        const auto p0 = at(sorted[0]);
        EXPECT_EQ(sorted[0], *std::min_element(face.begin(), face.end()));
        // Adding 3 modulo 4 steps back by one without a negative index.
        const UInt next = face[(p0 + 1) % 4], prev = face[(p0 + 3) % 4];
        EXPECT_EQ(sorted[1], std::min(next, prev));
        const int step = sorted[1] == next ? 1 : 3;
        for (UInt k = 0; k < 4; ++k)
          EXPECT_EQ(sorted[k], face[(p0 + step * k) % 4]) << "the face's own cycle";
      }
      StdVector<UInt> given(face.begin(), face.end()), oriented;
      // The result holds values one below the vertex numbers, hence the + 1 in the comparison.
      OrientFaceVertices(oriented, given, n, flag);
      ASSERT_EQ(oriented.GetSize(), n);
      for (UInt k = 0; k < n; ++k)
        EXPECT_EQ(oriented[k] + 1, sorted[k]) << "flag " << flag;
    } while (std::next_permutation(face.begin(), face.end()));
    EXPECT_EQ(count, n == 4 ? 24u : 6u);
  }
}

TEST(FaceOrientation, ImpossibleFlagsAreRefused) {
  StdVector<UInt> tri{1, 2, 3}, out;
  for (int flag : {3, 7, 8, -1})
    EXPECT_NE(ErrorOf([&] { OrientFaceVertices(out, tri, 3, flag); }), "") << flag;
  StdVector<UInt> quad{1, 2, 3};
  EXPECT_NE(ErrorOf([&] { OrientFaceVertices(out, quad, 4, 7); }), "");
}

} // namespace
} // namespace Tessaron::Test
