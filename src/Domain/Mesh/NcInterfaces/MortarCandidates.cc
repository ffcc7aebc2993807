/*
 * Picks the pairs of primary and secondary elements that are worth intersecting.
 * CollectCandidatePairs boxes the elements of both sides with CandidateBox, widens the boxes,
 * sorts the secondary ones into BoxBins and queries it with one primary box after the other. The
 * pairs land in candidatePairs ordered by primary and then secondary index, which is also the
 * order when the filter is off and every pair is listed.
 */
#include <algorithm>
#include <cmath>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"

namespace Tessaron {

namespace {

// A box is six numbers, the three lower bounds and then the three upper ones. Boxes that merely
// touch count as overlapping.
bool Overlap(const double* a, const double* b) {
  for (UInt d = 0; d < 3; ++d)
    if (a[d] > b[d + 3] || b[d] > a[d + 3])
      return false;
  return true;
}

//! Secondary boxes binned in a uniform grid of cells about their mean size,
//! so a primary box meets only the boxes of the cells it covers.
class BoxBins {
public:
  explicit BoxBins(const std::vector<double>& boxes) : boxes_(boxes) {
    const std::size_t n = boxes.size() / 6;
    double size = 0.0;
    for (UInt d = 0; d < 3; ++d) {
      lo_[d] = 1e300;
      hi_[d] = -1e300;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double* b = &boxes[6 * i];
      double extent = 0.0;
      for (UInt d = 0; d < 3; ++d) {
        lo_[d] = std::min(lo_[d], b[d]);
        hi_[d] = std::max(hi_[d], b[d + 3]);
        extent = std::max(extent, b[d + 3] - b[d]);
      }
      // The longest edge stands for the size of a box, so a flat element still counts with its
      // real width.
      size += extent;
    }
    size = n > 0 ? size / double(n) : 1.0;
    // At most about eight cells per box, at least one per axis.
    const double cellLimit = 8.0 * double(n) + 8.0;
    double cells = 1.0;
    for (UInt d = 0; d < 3; ++d) {
      const double span = hi_[d] - lo_[d];
      // A span of 10 with a mean size of 0.5 gives 20 cells. An axis without extent gets one cell,
      // and so does each axis when there are no boxes, because the span is then negative.
      count_[d] = size > 0 && span > 0 ? UInt(std::clamp(span / size, 1.0, 4096.0)) : 1;
      cells *= count_[d];
    }
    // With 100 boxes the limit is 808: 20 cells per axis make 8000, halved to 1000 and then to
    // 125. The loop ends because the counts stop at 1 and the limit is at least 8.
    while (cells > cellLimit) {
      cells = 1.0;
      for (UInt d = 0; d < 3; ++d) {
        count_[d] = std::max<UInt>(1, count_[d] / 2);
        cells *= count_[d];
      }
    }
    // The width 1 on a flat axis keeps Index from dividing by zero.
    for (UInt d = 0; d < 3; ++d)
      width_[d] = hi_[d] > lo_[d] ? (hi_[d] - lo_[d]) / count_[d] : 1.0;
    bins_.resize(std::size_t(count_[0]) * count_[1] * count_[2]);
    for (std::size_t i = 0; i < n; ++i) {
      UInt first[3], last[3];
      Range(&boxes[6 * i], first, last);
      for (UInt x = first[0]; x <= last[0]; ++x)
        for (UInt y = first[1]; y <= last[1]; ++y)
          for (UInt z = first[2]; z <= last[2]; ++z)
            bins_[Cell(x, y, z)].push_back(UInt(i));
    }
  }

  //! The secondary indices whose boxes overlap the box, ascending.
  void Query(const double* box, std::vector<UInt>& found, std::vector<UInt>& stamp, UInt mark) const {
    // The caller passes a mark that stamp does not hold yet; reusing one would hide the boxes met
    // under it before. A box outside the common bounds returns with found empty, which also covers
    // a grid without boxes.
    found.clear();
    for (UInt d = 0; d < 3; ++d)
      if (box[d] > hi_[d] || box[d + 3] < lo_[d])
        return;
    UInt first[3], last[3];
    Range(box, first, last);
    for (UInt x = first[0]; x <= last[0]; ++x)
      for (UInt y = first[1]; y <= last[1]; ++y)
        for (UInt z = first[2]; z <= last[2]; ++z)
          for (UInt k : bins_[Cell(x, y, z)])
            if (stamp[k] != mark) {
              // A box lies in each cell it covers and may be met several times. Stamping it before
              // the overlap test means it is tested once per query.
              stamp[k] = mark;
              if (Overlap(box, &boxes_[6 * std::size_t(k)]))
                found.push_back(k);
            }
    std::sort(found.begin(), found.end());
  }

private:
  std::size_t Cell(UInt x, UInt y, UInt z) const {
    return (std::size_t(z) * count_[1] + y) * count_[0] + x;
  }
  UInt Index(double value, UInt d) const {
    const double pos = (value - lo_[d]) / width_[d];
    // Written as a negation so that NaN also ends in cell 0 instead of reaching the integer
    // conversion.
    if (!(pos > 0))
      return 0;
    // The cap at 1e9 keeps the conversion to an integer in range; values beyond the last cell then
    // fall into that cell.
    return std::min<UInt>(count_[d] - 1, UInt(std::min(pos, 1e9)));
  }
  void Range(const double* box, UInt first[3], UInt last[3]) const {
    for (UInt d = 0; d < 3; ++d) {
      first[d] = Index(box[d], d);
      last[d] = Index(box[d + 3], d);
    }
  }

  // A reference, not a copy: the vector must outlive the bins and keep its content, since Query
  // reads the boxes again.
  const std::vector<double>& boxes_;
  double lo_[3], hi_[3], width_[3];
  UInt count_[3];
  std::vector<std::vector<UInt>> bins_;
};

} // namespace

void MortarInterface::CandidateBox(const SurfElem* elem, bool primary, double widen,
                                   double box[6]) const {
  // Only corner nodes count, so a six-node triangle gives three points and a nine-node
  // quadrilateral four. Middle nodes are left out.
  const UInt corners = intersectionMethod == METHOD_LINES ? 2
                       : (elem->type == ET_TRIA3 || elem->type == ET_TRIA6) ? 3 : 4;
  StdVector<Vector<double>> points(std::min<UInt>(corners, elem->connect.GetSize()));
  for (UInt c = 0; c < points.GetSize(); ++c) {
    Coord3(elem->connect[c], points[c]);
    // Primary points are placed first, so that both sides are compared in the same position.
    if (primary)
      PlacePrimaryPoint(points[c]);
  }
  if (intersectionMethod == METHOD_POLYGONS) {
    // The polygon method rejects pairs whose corner spheres (about the
    // centroids, before any projection) are apart: the sphere boxes hold
    // every pair it can intersect.
    Vector<double> centre;
    GetCentroid(points, centre);
    const double radius = GetMaxDistance(points, centre);
    for (UInt d = 0; d < 3; ++d) {
      box[d] = centre[d] - radius - widen;
      box[d + 3] = centre[d] + radius + widen;
    }
    return;
  }
  for (UInt d = 0; d < 3; ++d) {
    box[d] = 1e300;
    box[d + 3] = -1e300;
  }
  for (const Vector<double>& p : points)
    for (UInt d = 0; d < 3; ++d) {
      box[d] = std::min(box[d], p[d] - widen);
      box[d + 3] = std::max(box[d + 3], p[d] + widen);
    }
}

void MortarInterface::CollectCandidatePairs() {
  candidatePairs.clear();
  const UInt np = primaryElems.GetSize(), ns = secondaryElems.GetSize();
  if (!boxPreFilter) {
    candidatePairs.reserve(std::size_t(np) * ns);
    for (UInt j = 0; j < np; ++j)
      for (UInt k = 0; k < ns; ++k)
        candidatePairs.emplace_back(j, k);
    return;
  }
  // The boxes are first built without widening, because the amount depends on the extent and the
  // longest diagonals of all of them.
  std::vector<double> pBoxes(6 * std::size_t(np)), sBoxes(6 * std::size_t(ns));
  for (UInt j = 0; j < np; ++j)
    CandidateBox(primaryElems[j], true, 0.0, &pBoxes[6 * std::size_t(j)]);
  for (UInt k = 0; k < ns; ++k)
    CandidateBox(secondaryElems[k], false, 0.0, &sBoxes[6 * std::size_t(k)]);
  // Widening: the tolerances of the methods, the planarity tolerance over
  // the interface's extent, and for a curved 2-D interface the distance the
  // line method may move a primary end point onto the secondary line.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  double maxSecondaryLength = 0.0, maxPrimaryLength = 0.0;
  for (int side = 0; side < 2; ++side) {
    const std::vector<double>& boxes = side == 0 ? pBoxes : sBoxes;
    for (std::size_t i = 0; i < boxes.size(); i += 6) {
      double diag = 0.0;
      for (UInt d = 0; d < 3; ++d) {
        lo[d] = std::min(lo[d], boxes[i + d]);
        hi[d] = std::max(hi[d], boxes[i + d + 3]);
        diag += (boxes[i + d + 3] - boxes[i + d]) * (boxes[i + d + 3] - boxes[i + d]);
      }
      double& longest = side == 0 ? maxPrimaryLength : maxSecondaryLength;
      longest = std::max(longest, std::sqrt(diag));
    }
  }
  const double extent = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
  // For an extent of 10 and a tolAbs of 1e-4 this gives about 1.1e-4. Both sides are widened by
  // it, so boxes up to twice that distance apart still meet.
  double widen = std::max(tolAbs, 0.0) + 1e-6 * extent + 1e-12 * extent;
  double primaryWiden = widen;
  if (intersectionMethod == METHOD_LINES && !isCoplanar)
    primaryWiden += 2.0 * (maxPrimaryLength + maxSecondaryLength);
  for (std::size_t i = 0; i < pBoxes.size(); i += 6)
    for (UInt d = 0; d < 3; ++d) {
      pBoxes[i + d] -= primaryWiden;
      pBoxes[i + d + 3] += primaryWiden;
    }
  for (std::size_t i = 0; i < sBoxes.size(); i += 6)
    for (UInt d = 0; d < 3; ++d) {
      sBoxes[i + d] -= widen;
      sBoxes[i + d + 3] += widen;
    }
  const BoxBins bins(sBoxes);
  // The stamps start at the largest UInt, which no primary index j < np can equal, so j can serve
  // as the mark.
  std::vector<UInt> found, stamp(ns, UInt(-1));
  for (UInt j = 0; j < np; ++j) {
    bins.Query(&pBoxes[6 * std::size_t(j)], found, stamp, j);
    for (UInt k : found)
      candidatePairs.emplace_back(j, k);
  }
}

} // namespace Tessaron
