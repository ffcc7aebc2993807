#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONSCATTEREDDATA_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONSCATTEREDDATA_HH

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Domain/CoefFunction/CoefFunction.hh"

namespace Tessaron {

class ParamNode;

//! A vector field known at scattered points (a point cloud of the scattered
//! data readers), given at any point by its nearest data points: the value
//! of the nearest one, or an inverse-distance blend of the k nearest.
//! Offers the divergence by finite differences, a bounding-box filter, a
//! scale factor, a search radius and a dump of the data held.
//!
//! The data are loaded at the first evaluation; every later evaluation lets
//! the readers refresh and copies the cloud again only when its reader read
//! new data. One mutex covers every evaluation, so any number of threads may
//! evaluate one object (one at a time).
template <class T, UInt D>
class CoefFunctionScatteredData : public CoefFunction {
public:
  //! param names the quantity (child quantityId); the reader definitions are
  //! the `scatteredData` element below `fileFormats` of param's parent.
  explicit CoefFunctionScatteredData(std::shared_ptr<ParamNode> param);
  ~CoefFunctionScatteredData() override;

  std::string GetName() const override { return "CoefFunctionScatteredData"; }
  std::string ToString() const override;

  using CoefFunction::GetScalar;
  using CoefFunction::GetVector;
  //! The interpolated vector (three entries) at the global point of lp.
  void GetVector(Vector<double>& out, const LocPointMapped& lp) override;
  //! The divergence, after the switch to VECTOR_DIVERGENCE; refused without
  //! a derivative operation; out unchanged for any other operation.
  void GetScalar(double& out, const LocPointMapped& lp) override;

  using CoefFunction::SetDerivativeOperation;
  //! Stores op; VECTOR_DIVERGENCE turns the function scalar (with a warning).
  void SetDerivativeOperation(int op) override;

private:
  struct Tree;

  //! Loads on the first call, refreshes on later ones; the mutex is held.
  void LoadOrRefresh();
  void ReadData(bool refreshOnly);
  //! Copies the reader's cloud (through the bounding box) into the lists.
  void ReadPoints();
  void DumpData() const;
  //! "<kind> reader '<id>' (file '<name>')" of the quantity, for messages.
  std::string ReaderDescription() const;
  //! Refuses a value held whose product with the factor is not finite.
  void RefuseOverflowingValues() const;
  //! Refuses the interpolation when the quantity asks for no neighbour
  //! search this build has.
  [[noreturn]] void RefuseWithoutNeighbourSearch() const;
  //! Builds the tree over the points and clamps k; the mutex is held.
  void BuildTree();
  //! The interpolated vector at point (two or three coordinates), the data
  //! loaded and the mutex held.
  void Interpolate(const Vector<double>& point, Vector<double>& out) const;
  double Divergence(const LocPointMapped& lp);

  // Options of the quantity's reader entry.
  std::string quantityId_ = "default";
  double factor_ = 1.0;
  std::optional<double> searchRadius_;
  bool nearestOnly_ = false;
  //! The number of neighbours asked for, and the one searched (at most the
  //! number of data points).
  UInt numNeighbors_ = 20;
  UInt k_ = 20;
  double p_ = 2.0;
  //! 1: nanoflann; 0: the unavailable alternative, every load fails.
  int knnLib_ = 0;
  std::shared_ptr<ParamNode> quantityNode_;

  //! The data held: per point three coordinates, the value list as read and
  //! its first three components (missing ones 0), unscaled.
  std::vector<double> points_;
  std::vector<std::vector<double>> values_;
  std::vector<double> values3_;
  std::unique_ptr<Tree> tree_;
  //! The first load has succeeded.
  bool loaded_ = false;
  //! The reader's data version the lists were copied from.
  unsigned long dataVersion_ = 0;
  std::mutex mutex_;
};

} // namespace Tessaron

#endif
