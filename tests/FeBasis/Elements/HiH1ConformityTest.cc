#include <gtest/gtest.h>

#include <memory>

#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "HiConformityTest.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

std::unique_ptr<FeH1Hi> MakeH1(FEType type) {
  switch (type) {
  case ET_TET4: return std::make_unique<FeH1HiTet>();
  case ET_WEDGE6: return std::make_unique<FeH1HiWedge>();
  default: return std::make_unique<FeH1HiHex>();
  }
}

} // namespace

TEST(HiH1Conformity, SharedFaceFunctionsAgreeAndOthersVanish) {
  Elem::InitShapes();
  std::mt19937 rng(3);
  for (const FacePair& fp : VolumeFacePairs())
    for (UInt p = 1; p <= 5; ++p)
      for (int trial = 0; trial < 6; ++trial) {
        auto [na, nb] = NumberVertices(fp.a, fp.b, rng);
        auto ea = MakeHiElem(fp.a.type, na, 1), eb = MakeHiElem(fp.b.type, nb, 2);
        auto fa = MakeH1(fp.a.type), fb = MakeH1(fp.b.type);
        fa->SetIsoOrder(p);
        fb->SetIsoOrder(p);
        const SharedFunctions sf = MatchFaceClosure(*fa, na, fp.faceA, *fb, nb, fp.faceB);
        for (const Vec3& x : FacePoints(fp.a, fp.faceA, 4, rng)) {
          Vector<double> va, vb;
          fa->CalcShFnc(va, LocalPoint(fp.a, x), ea.get());
          fb->CalcShFnc(vb, LocalPoint(fp.b, x), eb.get());
          for (auto [i, j] : sf.pairs)
            ASSERT_NEAR(va[i], vb[j], 1e-12) << fp.name << " p " << p << " functions " << i << ", " << j;
          for (UInt i : sf.onlyA)
            ASSERT_NEAR(va[i], 0.0, 1e-12) << fp.name << " p " << p << " function " << i << " of the first";
          for (UInt j : sf.onlyB)
            ASSERT_NEAR(vb[j], 0.0, 1e-12) << fp.name << " p " << p << " function " << j << " of the second";
        }
      }
}
