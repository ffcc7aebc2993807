/*
 * Checks how the hierarchical elements store polynomial orders per edge, per face and for the
 * interior, using H1 elements as carriers. The setters change these orders along with the maximum,
 * the isotropic state and the changed mark, which counting the functions clears again. Further
 * tests cover direction-dependent orders, refused arguments, and the search for functions above a
 * given order. A uniform order has to be set first, because the edge order list is empty until
 * then.
 */
#include <gtest/gtest.h>

#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "HiTestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::MakeHiElem;

namespace {

class HiOrderData : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

// Copies the orders into a standard vector so that the tests can compare them with a literal list
// in one step; Faces does the same for the pairs.
std::vector<UInt> Edges(const FeHi& fe) {
  return std::vector<UInt>(fe.GetEdgeOrders().begin(), fe.GetEdgeOrders().end());
}

std::vector<FeHi::OrderPair> Faces(const FeHi& fe) {
  return std::vector<FeHi::OrderPair>(fe.GetFaceOrders().begin(), fe.GetFaceOrders().end());
}

StdVector<UInt> Orders(std::initializer_list<UInt> o) {
  return StdVector<UInt>(o);
}

template <class F>
std::string MessageOf(F f) {
  // Only Exception is caught. A call that does not throw gives "(no error)" and so fails against
  // any expected message.
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "(no error)";
}

} // namespace

TEST_F(HiOrderData, IsotropicAndEdgeSetters) {
  FeH1HiHex fe;
  EXPECT_TRUE(fe.IsChanged());
  fe.SetIsoOrder(3);
  EXPECT_EQ(Edges(fe), std::vector<UInt>(12, 3));
  EXPECT_EQ(Faces(fe), std::vector<FeHi::OrderPair>(6, {3, 3}));
  EXPECT_EQ(fe.GetInteriorOrders()[2], 3u);
  EXPECT_EQ(fe.GetMaxOrder(), 3u);
  EXPECT_TRUE(fe.IsIsotropic());
  // Counting the functions clears the changed mark, so the checks that follow show whether a
  // setter raised it again.
  fe.GetNumFncs();
  EXPECT_FALSE(fe.IsChanged());
  fe.SetIsoOrder(3); // no-op: not even changed
  EXPECT_FALSE(fe.IsChanged());
  fe.SetEdgeOrder(0, 3); // the stored value: no change
  EXPECT_FALSE(fe.IsChanged());
  EXPECT_TRUE(fe.IsIsotropic());

  fe.SetEdgeOrder(0, 5);
  EXPECT_EQ(fe.GetMaxOrder(), 5u);
  EXPECT_FALSE(fe.IsIsotropic());
  // 0 stands for "no common order" once a single edge deviates from the rest.
  EXPECT_EQ(fe.GetIsoOrder(), 0u);
  fe.SetIsoOrder(3); // rebuilds everything after an edge change
  EXPECT_EQ(fe.GetEdgeOrders()[0], 3u);
  EXPECT_EQ(fe.GetMaxOrder(), 3u);
  fe.SetEdgeOrder(0, 2); // maxOrder is never lowered by a setter
  EXPECT_EQ(fe.GetEdgeOrders()[0], 2u);
  EXPECT_EQ(fe.GetMaxOrder(), 3u);
  // A single component of a face pair is enough to raise the maximum: (2, 6) lifts it from 3 to 6.
  fe.SetFaceOrder(2, {2, 6});
  EXPECT_EQ(fe.GetMaxOrder(), 6u);
}

TEST_F(HiOrderData, AnisotropicOrdersFollowFaceOrientation) {
  // Face 5 (1, 2, 3, 4) spans directions 0 and 1; bit 2 of its flag says
  // whether its oriented first axis runs along direction 0.
  struct Case { int flag; FeHi::OrderPair face5; };
  for (const Case& c : {Case{7, {2, 3}}, Case{4, {2, 3}}, Case{3, {3, 2}}, Case{0, {3, 2}}}) {
    auto h = MakeHiElem(ET_HEXA8);
    // Overwrites the flag of face 5 directly. 7 and 4 contain bit 2 and keep the pair as (2, 3); 3
    // and 0 lack it and swap the pair to (3, 2).
    h.ext->faceFlags[4] = c.flag;
    FeH1HiHex fe;
    // Starts above all the orders set next, so the later check for 4 shows that SetAnisoOrder
    // determines the maximum anew instead of keeping 7.
    fe.SetIsoOrder(7);
    fe.SetAnisoOrder(Orders({2, 3, 4}), h.get());
    // The first eight edges alternate between directions 0 and 1 and so get 2 and 3 in turn; the
    // last four run along direction 2 and get 4.
    const std::vector<UInt> want = {2, 3, 2, 3, 2, 3, 2, 3, 4, 4, 4, 4};
    EXPECT_EQ(Edges(fe), want);
    EXPECT_EQ(fe.GetFaceOrders()[4], c.face5) << c.flag;
    EXPECT_EQ(fe.GetInteriorOrders()[0], 2u);
    EXPECT_EQ(fe.GetInteriorOrders()[2], 4u);
    EXPECT_EQ(fe.GetMaxOrder(), 4u);
    EXPECT_FALSE(fe.IsIsotropic());
    StdVector<UInt> aniso;
    fe.GetAnisoOrder(aniso);
    EXPECT_EQ(aniso.ToString(), "2 3 4");
  }
  auto h = MakeHiElem(ET_HEXA8);
  FeH1HiHex fe;
  fe.SetIsoOrder(7);
  fe.SetAnisoOrder(Orders({5, 1, 1}), h.get());
  EXPECT_EQ(fe.GetMaxOrder(), 5u);
}

TEST_F(HiOrderData, RefusalsLeaveTheOrdersUnchanged) {
  auto tet = MakeHiElem(ET_TET4);
  FeH1HiTet t;
  t.SetIsoOrder(2);
  EXPECT_EQ(MessageOf([&] { t.SetAnisoOrder(Orders({1, 2, 3}), tet.get()); }),
            "Anisotropic order only supported for quad-faces");
  EXPECT_EQ(Edges(t), std::vector<UInt>(6, 2));
  EXPECT_TRUE(t.IsIsotropic());
  // The mesh element is null here, yet the message is still the one about the shape, so the shape
  // is checked before the element is needed.
  FeH1HiWedge w;
  EXPECT_EQ(MessageOf([&] { w.SetAnisoOrder(Orders({1, 2, 3}), nullptr); }),
            "Anisotropic order only supported for quad-faces");

  auto hex = MakeHiElem(ET_HEXA8);
  FeH1HiHex fe;
  // No order has been set yet, so there are no edge orders at all and even edge 0 is refused;
  // after SetIsoOrder the limit becomes 12.
  EXPECT_EQ(MessageOf([&] { fe.SetEdgeOrder(0, 2); }),
            "SetEdgeOrder: HEXA8 element has 0 edge orders, no local edge 0");
  fe.SetIsoOrder(2);
  EXPECT_EQ(MessageOf([&] { fe.SetEdgeOrder(12, 2); }),
            "SetEdgeOrder: HEXA8 element has 12 edge orders, no local edge 12");
  EXPECT_EQ(MessageOf([&] { fe.SetFaceOrder(6, {2, 2}); }),
            "SetFaceOrder: HEXA8 element has 6 face orders, no local face 6");
  EXPECT_EQ(MessageOf([&] { fe.SetAnisoOrder(Orders({2, 3}), hex.get()); }),
            "SetAnisoOrder: HEXA8 element needs 3 orders, one per local direction, but got 2");
  EXPECT_TRUE(fe.IsIsotropic());
  std::set<UInt> exceeding;
  EXPECT_EQ(MessageOf([&] { fe.GetFncsExceedingOrder(exceeding, Orders({2, 2}), hex.get()); }),
            "GetFncsExceedingOrder: HEXA8 element needs 3 orders, one per local direction, but got 2");
}

TEST_F(HiOrderData, FunctionsExceedingAnOrder) {
  auto h = MakeHiElem(ET_HEXA8, {3, 8, 1, 6, 2, 7, 4, 5});
  FeH1HiHex fe;
  fe.SetIsoOrder(3);
  // The leftover entry shows that the result set is emptied first and not merely added to.
  std::set<UInt> fncs = {999};
  fe.GetFncsExceedingOrder(fncs, Orders({3, 3, 3}), h.get());
  EXPECT_TRUE(fncs.empty());
  // All orders are 3, so exceeding 2 in direction 0 means having degree exactly 3 there. The
  // expected set is built independently from the degree table.
  fe.GetFncsExceedingOrder(fncs, Orders({2, 3, 3}), h.get());
  Matrix<UInt> deg;
  fe.CalcShFncDegrees(deg, h.get());
  std::set<UInt> want;
  for (UInt i = 0; i < deg.GetNumRows(); ++i)
    if (deg[i][0] == 3)
      want.insert(i);
  EXPECT_EQ(fncs, want);
  EXPECT_FALSE(want.empty());
  // Exceeding in two directions lists a function once.
  fe.GetFncsExceedingOrder(fncs, Orders({2, 2, 3}), h.get());
  // Counts the rows that reach degree 3 in direction 0 or in direction 1; the || lets a row that
  // does so in both contribute only 1.
  UInt both = 0;
  for (UInt i = 0; i < deg.GetNumRows(); ++i)
    both += deg[i][0] == 3 || deg[i][1] == 3;
  EXPECT_EQ(fncs.size(), both);
}
