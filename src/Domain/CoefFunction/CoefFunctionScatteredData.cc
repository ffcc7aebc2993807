/*
 * Interpolates a vector field held at scattered points, finding the neighbours of a query with a
 * nanoflann KD tree. The constructor resolves the options, and the points are copied at the first
 * evaluation. GetVector and Divergence take the mutex, then call LoadOrRefresh and Interpolate in
 * that order, because Interpolate reads the lists and the tree that ReadData fills. The tree
 * refers to the point list instead of copying it, so the two must change together. The lists stay
 * unscaled; the factor is applied while interpolating or dumping.
 */
#include "Domain/CoefFunction/CoefFunctionScatteredData.hh"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nanoflann.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReader.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"
#include "Utils/OutputFiles.hh"

namespace Tessaron {

namespace {

//! The KD tree's view of a flat list of three coordinates per point; no
//! precomputed bounding box (the tree computes its own).
struct PointCloudAdaptor {
  // Points at the owner's list instead of copying it, so that list object must outlive the tree
  // and keep its address. Point i fills the entries 3i to 3i + 2: the y of point 2 is entry 7.
  const std::vector<double>* points;
  std::size_t kdtree_get_point_count() const { return points->size() / 3; }
  double kdtree_get_pt(std::size_t i, std::size_t d) const { return (*points)[3 * i + d]; }
  template <class BBOX> bool kdtree_get_bbox(BBOX&) const { return false; }
};

using KdTree = nanoflann::KDTreeSingleIndexAdaptor<
    nanoflann::L2_Simple_Adaptor<double, PointCloudAdaptor>, PointCloudAdaptor, 3, unsigned int>;

// Number of points up to which a tree node stays an unsplit leaf. It trades build time against
// distances computed per query and does not change which distances are the smallest.
constexpr std::size_t LEAF_SIZE = 12;

//! Below this ratio of nearest to farthest neighbour distance the query
//! lies on a data point, whose value is taken unweighted.
constexpr double ON_POINT_RATIO = 1e-6;

//! The farthest neighbour lies this factor inside the weighting radius, so
//! it keeps a small positive weight.
constexpr double RADIUS_SHIFT = 1.01;

//! Relative step of the finite differences, per element extent.
constexpr double STEP = 1e-4;

// Reads a required entry. Optional settings are guarded with Has() by the caller, so that an
// absent one keeps the member's default.
template <class V> V ValueOf(ParamNode& node, const char* name) {
  V value{};
  node.GetValue(name, value, ParamNode::MUST_EXIST);
  return value;
}

} // namespace

// The index keeps a reference to the adaptor, so the adaptor is declared first, to be built before
// the index and destroyed after it. For the same reason a Tree must stay where it was constructed,
// which the owner ensures by holding it through a unique_ptr.
template <class T, UInt D> struct CoefFunctionScatteredData<T, D>::Tree {
  explicit Tree(const std::vector<double>& points)
      : adaptor{&points}, index(3, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(LEAF_SIZE)) {}
  PointCloudAdaptor adaptor;
  KdTree index;
};

// Copies no data points: a missing element or unknown quantity raises here, while an empty cloud
// or an overflowing value raises at the first evaluation.
template <class T, UInt D>
CoefFunctionScatteredData<T, D>::CoefFunctionScatteredData(std::shared_ptr<ParamNode> param) {
  dimType_ = VECTOR;
  dependType_ = GENERAL;
  isComplex_ = false;
  if (!param)
    RaiseError("CoefFunctionScatteredData needs the element that names its quantity");
  param->GetValue("quantityId", quantityId_, ParamNode::MUST_EXIST);
  std::shared_ptr<ParamNode> parent = param->GetParent();
  // The lookups use PASS and a null test, so that a missing level ends in the message below, which
  // names the quantity.
  std::shared_ptr<ParamNode> formats = parent ? parent->Get("fileFormats", ParamNode::PASS) : nullptr;
  std::shared_ptr<ParamNode> readers =
      formats ? formats->Get("scatteredData", ParamNode::PASS) : nullptr;
  if (!readers)
    RaiseError("CoefFunctionScatteredData for quantity '" << quantityId_
               << "' finds no scatteredData element below fileFormats next to it");
  ScatteredDataReader::CreateReaders(readers);
  ScatteredDataReader::RequestQuantity(quantityId_);
  // The search runs on after a match, so when several entries carry the same id, the last one
  // supplies the options.
  for (const std::shared_ptr<ParamNode>& reader : readers->GetChildren())
    for (const std::shared_ptr<ParamNode>& quantity : reader->GetList("quantity")) {
      std::string id;
      quantity->GetValue("id", id, ParamNode::PASS);
      if (id == quantityId_)
        quantityNode_ = quantity;
    }
  if (!quantityNode_)
    RaiseError("Scattered data quantity '" << quantityId_
               << "' is not defined in the scatteredData element the function reads");
  ParamNode& q = *quantityNode_;
  if (q.Has("interpolAlgo") && ValueOf<std::string>(q, "interpolAlgo") == "nearest-neighbor")
    nearestOnly_ = true;
  if (q.Has("knnLib") && ValueOf<std::string>(q, "knnLib") == "nanoflann")
    knnLib_ = 1;
  // A count of 0 or 1 leaves nothing to blend, so both become one neighbour with the nearest
  // value; 2 is the smallest count that can blend.
  if (q.Has("numNeighbors")) {
    numNeighbors_ = ValueOf<UInt>(q, "numNeighbors");
    if (numNeighbors_ < 2) {
      numNeighbors_ = 1;
      nearestOnly_ = true;
    }
  }
  k_ = numNeighbors_;
  if (q.Has("p"))
    p_ = ValueOf<double>(q, "p");
  if (q.Has("factor"))
    factor_ = ValueOf<double>(q, "factor");
  if (q.Has("searchRadius"))
    searchRadius_ = ValueOf<double>(q, "searchRadius");
}

// Defined here because the unique_ptr member needs the complete Tree to delete it, and the header
// only declares that type.
template <class T, UInt D> CoefFunctionScatteredData<T, D>::~CoefFunctionScatteredData() = default;

template <class T, UInt D> std::string CoefFunctionScatteredData<T, D>::ToString() const {
  std::ostringstream out;
  out << "CoefFunctionScatteredData<" << (std::is_same_v<T, double> ? "double" : "complex") << ", "
      << D << ">";
  return out.str();
}

// ---- loading ------------------------------------------------------------------

template <class T, UInt D> void CoefFunctionScatteredData<T, D>::LoadOrRefresh() {
  // The flag is set only after ReadData returns. If the first load raises, the next evaluation
  // starts a full load again instead of a refresh.
  ReadData(loaded_);
  loaded_ = true;
}

// A refresh lets the readers read again, but copies the cloud, rewrites the
// dump and rebuilds the tree only when the quantity's reader read new data:
// an evaluation without new data costs one tree search.
template <class T, UInt D> void CoefFunctionScatteredData<T, D>::ReadData(bool refreshOnly) {
  ScatteredDataReader::ReadData(refreshOnly);
  const unsigned long version = ScatteredDataReader::GetDataVersion(quantityId_);
  // The tree is tested as well as the version, because a failed refresh may have dropped the tree
  // and the lists must then be processed again.
  if (refreshOnly && tree_ && version == dataVersion_)
    return;
  // Kept for comparison after the reload. When only the values change on a fixed cloud, the lists
  // are equal and the existing tree, which looks at the same member, stays valid.
  const std::vector<double> previous = points_;
  ReadPoints();
  // The tree reads the points list: new points drop it at once, so that a
  // load failing below never leaves a tree over other points.
  if (points_ != previous)
    tree_.reset();
  RefuseOverflowingValues();
  // The dump comes before the checks for a neighbour search and for an empty cloud, so the file is
  // written even when one of those then raises.
  DumpData();
  if (knnLib_ == 0)
    RefuseWithoutNeighbourSearch();
  if (points_.empty())
    RaiseError("Scattered data quantity '" << quantityId_ << "' of the " << ReaderDescription()
               << " holds no data point"
               << (quantityNode_->Has("bbox") ? " inside its bounding box" : ""));
  // The tree is missing here on the first load, after the points changed, or after an earlier load
  // failed once it had dropped the tree.
  if (!tree_)
    BuildTree();
  // Stored last: a load that raises leaves the old version in place, so the next evaluation does
  // not take the early return for data it never finished processing.
  dataVersion_ = version;
}

// The quantity's parent element is its reader, and that element's name is the reader kind. Missing
// attributes leave empty texts, so building an error message does not itself fail over them.
template <class T, UInt D>
std::string CoefFunctionScatteredData<T, D>::ReaderDescription() const {
  const std::shared_ptr<ParamNode> reader = quantityNode_->GetParent();
  std::string readerId, fileName;
  if (reader) {
    reader->GetValue("id", readerId, ParamNode::PASS);
    reader->GetValue("fileName", fileName, ParamNode::PASS);
  }
  return (reader ? reader->GetName() : std::string("csv")) + " reader '" + readerId +
         "' (file '" + fileName + "')";
}

// A factor whose product with a finite value overflows would interpolate
// infinities: refused, naming the point, before the dump shows them.
template <class T, UInt D> void CoefFunctionScatteredData<T, D>::RefuseOverflowingValues() const {
  // Checks every component read, including those beyond the third, since the dump writes them all.
  // A value of 1e300 with a factor of 1e10 is refused, and so is a value that was already NaN or
  // infinite.
  for (std::size_t i = 0; i < values_.size(); ++i)
    for (double v : values_[i])
      if (!std::isfinite(v * factor_))
        RaiseError("The scattered data quantity '"
                   << quantityId_ << "' of the " << ReaderDescription() << " overflows at the "
                   << "data point (" << points_[3 * i] << ", " << points_[3 * i + 1] << ", "
                   << points_[3 * i + 2] << "): its value " << v << " times its factor "
                   << factor_ << " is not a finite number");
}

// Only the knnLib nanoflann searches neighbours in this build: the message
// names the quantity, its reader and file, and the value that works.
template <class T, UInt D>
void CoefFunctionScatteredData<T, D>::RefuseWithoutNeighbourSearch() const {
  std::string given;
  quantityNode_->GetValue("knnLib", given, ParamNode::PASS);
  RaiseError("CGAL not supported! Compile with USE_CGAL=ON. The scattered data quantity '"
             << quantityId_ << "' of the " << ReaderDescription() << " "
             << (quantityNode_->Has("knnLib") ? "has knnLib '" + given + "', which"
                                              : std::string("has no knnLib setting, whose default"))
             << " needs CGAL: set knnLib to 'nanoflann' on the quantity to interpolate it with "
             << "nanoflann");
}

template <class T, UInt D> void CoefFunctionScatteredData<T, D>::ReadPoints() {
  ScatteredDataReader::Table coords, values;
  ScatteredDataReader::GetData(quantityId_, coords, values);
  // Without a bbox the limits are infinite, so one test serves both cases. With a bbox all six
  // limits are required.
  double lo[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, hi[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  if (quantityNode_->Has("bbox")) {
    ParamNode& box = *quantityNode_->Get("bbox");
    const char* names[2][3] = {{"xmin", "ymin", "zmin"}, {"xmax", "ymax", "zmax"}};
    for (UInt d = 0; d < 3; ++d) {
      lo[d] = ValueOf<double>(box, names[0][d]);
      hi[d] = ValueOf<double>(box, names[1][d]);
    }
  }
  points_.clear();
  values_.clear();
  values3_.clear();
  // Rows beyond the shorter of the two tables are ignored. Each coordinate row must have at least
  // three entries.
  for (std::size_t i = 0; i < coords.size() && i < values.size(); ++i) {
    const std::vector<double>& c = coords[i];
    bool inside = true;
    // The limits are inclusive. A NaN coordinate fails the comparisons, so its point is dropped
    // even without a bbox.
    for (UInt d = 0; d < 3; ++d)
      inside = inside && lo[d] <= c[d] && c[d] <= hi[d];
    if (!inside)
      continue;
    points_.insert(points_.end(), c.begin(), c.begin() + 3);
    // The three lists grow together, which keeps entry i of values_ matched to offset 3i in the
    // other two. A value row (5, 7) is stored as 5, 7, 0 in values3_.
    values_.push_back(values[i]);
    for (UInt d = 0; d < 3; ++d)
      values3_.push_back(d < values[i].size() ? values[i][d] : 0.0);
  }
}

template <class T, UInt D> void CoefFunctionScatteredData<T, D>::DumpData() const {
  if (!quantityNode_->Has("dump"))
    return;
  ParamNode& dump = *quantityNode_->Get("dump");
  const std::string fileName = ValueOf<std::string>(dump, "fileName");
  std::string format = "csv";
  if (dump.Has("format"))
    format = ValueOf<std::string>(dump, "format");
  // Written beside its name and renamed onto it when complete: the name
  // never holds half a dump.
  std::ofstream out;
  const std::string temporary =
      OpenTemporaryBeside(fileName, out, std::ios::binary | std::ios::trunc);
  if (temporary.empty()) {
    // Copied before the message is built, because the stream output may overwrite errno.
    const int error = errno;
    RaiseError("Could not open scattered data dump file '" << fileName << "'. "
                                                           << std::strerror(error));
  }
  // The first value row sets the number of columns: two components of a quantity named flow give
  // x,y,z,flow:0,flow:1. An empty cloud gives only x,y,z.
  out << "x,y,z";
  if (!values_.empty())
    for (std::size_t c = 0; c < values_[0].size(); ++c)
      out << "," << quantityId_ << ":" << c;
  out << "\n";
  for (std::size_t i = 0; i < values_.size(); ++i) {
    out << points_[3 * i] << "," << points_[3 * i + 1] << "," << points_[3 * i + 2];
    for (double v : values_[i])
      out << "," << v * factor_;
    out << "\n";
  }
  // Closing flushes the buffer, so a write error that shows only then is still seen by the test
  // below, before the rename.
  out.close();
  if (!out) {
    RemoveTemporary(temporary);
    RaiseError("Could not write scattered data dump file '" << fileName << "'.");
  }
  MoveIntoPlace(temporary, fileName);
}

template <class T, UInt D> void CoefFunctionScatteredData<T, D>::BuildTree() {
  tree_ = std::make_unique<Tree>(points_);
  // Clamped from the number asked for, not from the previous k_, so it can grow again: with 20
  // asked, 8 points give 8 and a later cloud of 50 gives 20. The caller has refused an empty
  // cloud, so k_ is at least 1 when the default or a given count is used.
  k_ = std::min<UInt>(numNeighbors_, static_cast<UInt>(points_.size() / 3));
}

// ---- evaluation ---------------------------------------------------------------

template <class T, UInt D>
void CoefFunctionScatteredData<T, D>::Interpolate(const Vector<double>& point,
                                                  Vector<double>& out) const {
  // A point with two coordinates is looked up in the plane z = 0.
  const double query[3] = {point[0], point[1], point.GetSize() > 2 ? point[2] : 0.0};
  std::vector<unsigned int> index(k_);
  std::vector<double> squared(k_);
  nanoflann::KNNResultSet<double, unsigned int> result(k_);
  result.init(index.data(), squared.data());
  // The zero tolerance asks for an exact search. Results come sorted by ascending squared
  // distance, so entry 0 is the nearest and entry k_ - 1 the farthest; this needs k_ to be no
  // larger than the cloud.
  tree_->index.findNeighbors(result, query, nanoflann::SearchParams(32, 0.0f));

  const double* values = values3_.data();
  // Scales the stored values and applies the search radius: a neighbour at exactly the radius
  // already counts as outside and contributes 0.
  auto multiplier = [&](double d) { return searchRadius_ && d >= *searchRadius_ ? 0.0 : factor_; };
  out.Resize(3);
  const double dmin = std::sqrt(squared[0]);
  const double dmax = std::sqrt(squared[k_ - 1]);
  // All neighbours at the query point (dmax = 0) also take the nearest value.
  if (k_ == 1 || nearestOnly_ || dmax == 0.0 || dmin / dmax < ON_POINT_RATIO) {
    const double m = multiplier(dmin);
    for (UInt c = 0; c < 3; ++c)
      out[c] = m * values[3 * index[0] + c];
    return;
  }
  // With r equal to dmax the farthest neighbour would weigh 0, and neighbours all at one distance
  // would give 0 / 0.
  const double r = RADIUS_SHIFT * dmax;
  double sum[3] = {0.0, 0.0, 0.0}, weights = 0.0;
  for (UInt j = 0; j < k_; ++j) {
    const double d = std::sqrt(squared[j]);
    // Neighbours at distances 1 and 2 with p = 2 give r = 2.02 and weights of about 0.255 and
    // 0.0000245, so values 10 and 20 blend to about 10.001. The weight grows without bound as d
    // nears 0, which is why a query on a data point was answered above.
    const double w = std::pow((r - d) / (r * d), p_);
    const double m = multiplier(d) * w;
    for (UInt c = 0; c < 3; ++c)
      sum[c] += m * values[3 * index[j] + c];
    // The divisor takes the full weight even where the multiplier is 0, so a neighbour outside the
    // search radius acts as a zero value and lowers the blend.
    weights += w;
  }
  for (UInt c = 0; c < 3; ++c)
    out[c] = sum[c] / weights;
  // Finite data give a finite blend unless a weight or a sum overflows
  // (a large p).
  for (UInt c = 0; c < 3; ++c)
    if (!std::isfinite(out[c]))
      RaiseError("The scattered data quantity '"
                 << quantityId_ << "' of the " << ReaderDescription() << " overflows at ("
                 << query[0] << ", " << query[1] << ", " << query[2] << "): the blend of its "
                 << k_ << " nearest data points with the weights ((r - d) / (r d))^" << p_
                 << " is not a finite number");
}

template <class T, UInt D>
void CoefFunctionScatteredData<T, D>::GetVector(Vector<double>& out, const LocPointMapped& lp) {
  Vector<double> point;
  lp.GetGlobalCoord(point);
  // Held from the refresh to the end of the interpolation, so that another thread cannot replace
  // the lists or the tree in between.
  std::lock_guard<std::mutex> lock(mutex_);
  LoadOrRefresh();
  Interpolate(point, out);
}

// Five-point differences along every direction of the element, each step a
// fixed fraction of the element's extent in that direction.
template <class T, UInt D>
double CoefFunctionScatteredData<T, D>::Divergence(const LocPointMapped& lp) {
  Vector<double> x, extent, value;
  lp.GetGlobalCoord(x);
  lp.shapeMap->CalcExtent(extent);
  const UInt dims = std::min(extent.GetSize(), x.GetSize());
  // Taken once for all samples. The mutex is not recursive, so this function must not call
  // GetVector, which locks it too.
  std::lock_guard<std::mutex> lock(mutex_);
  double divergence = 0.0;
  for (UInt b = 0; b < dims; ++b) {
    // The step is a divisor below. The negated comparison also refuses a NaN extent.
    if (!(extent[b] > 0.0))
      RaiseError("CoefFunctionScatteredData: the divergence needs an element of positive extent, "
                 "but the extent in direction " << b << " is " << extent[b]);
    const double h = STEP * extent[b];
    const double xb = x[b];
    double f[4];
    const double offsets[4] = {2.0 * h, h, -h, -2.0 * h};
    for (UInt s = 0; s < 4; ++s) {
      x[b] = xb + offsets[s];
      LoadOrRefresh();
      Interpolate(x, value);
      f[s] = value[b];
    }
    // Restored from the saved value, so the next direction starts from the exact point without
    // rounding left over.
    x[b] = xb;
    // For a component equal to 3x the samples relative to the centre are 6h, 3h, -3h and -6h,
    // which gives (24h - 6h + 24h - 6h) / 12h = 3.
    divergence += (8.0 * f[1] - f[0] - 8.0 * f[2] + f[3]) / (12.0 * h);
  }
  return divergence;
}

template <class T, UInt D>
void CoefFunctionScatteredData<T, D>::GetScalar(double& out, const LocPointMapped& lp) {
  // No lock here, because Divergence takes the mutex itself.
  if (derivOp_ == VECTOR_DIVERGENCE)
    out = Divergence(lp);
  else if (derivOp_ == NO_DERIVATIVE)
    RaiseError("CoefFunctionScatteredData supports only vector valued input data");
}

template <class T, UInt D>
void CoefFunctionScatteredData<T, D>::SetDerivativeOperation(int op) {
  derivOp_ = op;
  if (op != VECTOR_DIVERGENCE)
    return;
  if (dimType_ == SCALAR)
    RaiseError("CoefFunctionScatteredData: VECTOR_DIVERGENCE is not a valid operator for scalar "
               "coefFunction");
  if (dimType_ == TENSOR)
    RaiseError("CoefFunctionScatteredData: VECTOR_DIVERGENCE is not a valid operator for tensor "
               "coefFunction");
  // The switch to SCALAR means that a further request for VECTOR_DIVERGENCE meets the scalar
  // refusal above, so request it once per object.
  if (dimType_ == VECTOR) {
    dimType_ = SCALAR;
    RaiseWarning("Scattered Data Interpolation is currently very sensitive when it comes to "
                 "divergences! Use with special care!");
  }
}

// The member bodies are in this source file, so any other combination of T and D needs its own
// instantiation here to link.
template class CoefFunctionScatteredData<double, 3>;

} // namespace Tessaron
