// Hierarchical hexahedra against Basix in the same run, per point:
// FeH1HiHex values and local derivatives (orders 2, 4, 6) against Basix's
// Lagrange element of the same degree tabulated with first derivatives, and
// FeHCurlHiHex functions and curls (orders 0, 1, 2, all gradient flags)
// against Basix's first-kind Nedelec element of degree p + 1 with first
// derivatives. 10^4 random points per call; the medians of 11 runs taken in
// turns.
// Prints one "key: value" line per figure.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <basix/finite-element.h>

#include "Domain/ElemMapping/FaceOrientation.hh"
#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"

using namespace Tessaron;

namespace {

constexpr UInt numPoints = 10000;

//! CPU seconds of this thread: on a shared machine wall time also counts
//! the time the thread waits for a core. Run Basix with one BLAS thread
//! (OPENBLAS_NUM_THREADS=1) so that all its work is on this thread too.
double Seconds(const std::function<void()>& run) {
  timespec a, b;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
  run();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
  return double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec);
}

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

//! Median seconds of ours and of the reference, run in turns so that both
//! see the same load of a shared machine.
std::pair<double, double> Compare(const std::function<void()>& ours, const std::function<void()>& reference) {
  ours(); // warm up
  reference();
  std::vector<double> a, b;
  for (int r = 0; r < 11; ++r) {
    a.push_back(Seconds(ours));
    b.push_back(Seconds(reference));
  }
  return {Median(a), Median(b)};
}

//! A hexahedron whose global node numbers orient edges and faces both ways.
struct HexElem {
  HexElem() {
    elem.type = ET_HEXA8;
    ElemExtendedInfo& ext = elem.ExtendedForUpdate(); // owned by the record
    const UInt nodes[8] = {3, 8, 1, 6, 2, 7, 4, 5};
    const ElemShape& s = Elem::shapes.at(ET_HEXA8);
    ext.edges.Resize(12);
    for (UInt k = 0; k < 12; ++k) {
      const UInt a = nodes[s.edgeVertices[k][0] - 1], b = nodes[s.edgeVertices[k][1] - 1];
      ext.edges[k] = static_cast<int>(k + 1) * (a < b ? 1 : -1);
    }
    ext.faceFlags.Resize(6);
    for (UInt f = 0; f < 6; ++f) {
      StdVector<UInt> v(4);
      for (UInt i = 0; i < 4; ++i)
        v[i] = nodes[s.faceVertices[f][i] - 1];
      int flag = 0;
      SortFaceVertices(flag, v);
      ext.faceFlags[f] = flag;
    }
  }
  Elem elem;
};

void Report(const char* name, double ours, double basix) {
  std::printf("%s_ours_ns_per_point: %.1f\n", name, ours / numPoints * 1e9);
  std::printf("%s_basix_ns_per_point: %.1f\n", name, basix / numPoints * 1e9);
  std::printf("%s_ratio: %.2f\n", name, ours / basix);
}

} // namespace

int main() {
  Elem::InitShapes();
  HexElem hex;
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Vector<double>> ours(numPoints, Vector<double>(3));
  std::vector<double> theirs(3 * numPoints);
  for (UInt i = 0; i < numPoints; ++i)
    for (UInt d = 0; d < 3; ++d) {
      ours[i][d] = u(rng);
      theirs[3 * i + d] = (ours[i][d] + 1.0) / 2.0; // Basix's cell is [0, 1]^3
    }
  double sink = 0.0;

  for (int p : {2, 4, 6}) {
    FeH1HiHex fe;
    fe.SetIsoOrder(p);
    Vector<double> N;
    Matrix<double> dN;
    const basix::FiniteElement lag = basix::create_element(basix::element::family::P, basix::cell::type::hexahedron,
                                                           p, basix::element::lagrange_variant::gll_warped, false);
    const auto shape = lag.tabulate_shape(1, numPoints);
    std::vector<double> basis(shape[0] * shape[1] * shape[2] * shape[3]);
    const auto [tOurs, tBasix] = Compare(
        [&] {
          for (UInt i = 0; i < numPoints; ++i) {
            fe.CalcShFnc(N, ours[i], &hex.elem);
            fe.CalcLocDerivShFnc(dN, ours[i], &hex.elem);
            sink += N[0] + dN[0][0];
          }
        },
        [&] {
          lag.tabulate(1, theirs, {numPoints, 3}, basis);
          sink += basis[0];
        });
    char name[32];
    std::snprintf(name, sizeof name, "h1_hex_p%d", p);
    std::printf("%s_functions: %u\n", name, fe.GetNumFncs());
    Report(name, tOurs, tBasix);
  }

  for (int p : {0, 1, 2}) {
    FeHCurlHiHex fe;
    fe.SetIsoOrder(p);
    fe.SetUseGradients(true);
    Matrix<double> F, C;
    std::vector<LocPointMapped> lpm(numPoints);
    for (UInt i = 0; i < numPoints; ++i)
      lpm[i].lp.coords = ours[i];
    const basix::FiniteElement ned = basix::create_element(basix::element::family::N1E, basix::cell::type::hexahedron,
                                                           p + 1, basix::element::lagrange_variant::legendre, false);
    const auto shape = ned.tabulate_shape(1, numPoints);
    std::vector<double> basis(shape[0] * shape[1] * shape[2] * shape[3]);
    const auto [tOurs, tBasix] = Compare(
        [&] {
          for (UInt i = 0; i < numPoints; ++i) {
            fe.CalcLocShFnc2(F, lpm[i], &hex.elem);
            fe.CalcLocCurlShFnc2(C, lpm[i], &hex.elem);
            sink += F[0][0] + C[0][0];
          }
        },
        [&] {
          ned.tabulate(1, theirs, {numPoints, 3}, basis);
          sink += basis[0];
        });
    char name[32];
    std::snprintf(name, sizeof name, "hcurl_hex_p%d", p);
    std::printf("%s_functions: %u\n", name, fe.GetNumFncs());
    Report(name, tOurs, tBasix);
  }
  std::printf("checksum: %.6g\n", sink);
  return 0;
}
