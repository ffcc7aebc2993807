#ifndef TESSARON_DOMAIN_ELEMMAPPING_INTSCHEME_HH
#define TESSARON_DOMAIN_ELEMMAPPING_INTSCHEME_HH

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "Domain/ElemMapping/IntegOrder.hh"
#include "Domain/ElemMapping/LocPoint.hh"
#include "General/ElementTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The integration rules of every reference shape. Rules are built once and
//! cached for the scheme's lifetime; stored entries never move or change, so
//! references handed out stay valid. Every stored point gets a number unique
//! among the points of its shape type within the scheme.
class IntScheme : public IntSchemeEnums {
public:
  using PointsPerShape = std::map<ShapeType, StdVector<LocPoint>>;
  using WeightsPerShape = std::map<ShapeType, StdVector<double>>;

  //! Builds and caches the rules of every shape and method for orders 1 to 10.
  IntScheme();

  //! Copies the rule into the outputs, building it first when missing.
  void GetIntPoints(ShapeType shape, IntegMethod method, const IntegOrder& order,
                    StdVector<LocPoint>& points, StdVector<double>& weights);
  //! Read-only references to the cached rule, building it first when missing.
  std::pair<const StdVector<LocPoint>&, const StdVector<double>&>
  FindIntPoints(ShapeType shape, IntegMethod method, const IntegOrder& order);
  //! The points of an already cached rule by point number; builds nothing and
  //! takes no lock (use before parallel loops only).
  void GetIntPointsByNumber(std::map<int, LocPoint>& points, ShapeType shape,
                            IntegMethod method, const IntegOrder& order) const;

  void PrecomputeIntPoints(UInt maxOrder);
  //! Builds one rule; with store set, numbers its points and caches it.
  void CalcIntPoints(ShapeType shape, IntegMethod method, const IntegOrder& order,
                     StdVector<LocPoint>& points, StdVector<double>& weights, bool store);

  //! The largest rules built: a rule with more points for one element, or
  //! with more points along one direction (computing a one-dimensional rule
  //! takes time quadratic in its points), is refused.
  static constexpr unsigned long long MAX_POINTS_PER_ELEMENT = 1000000;
  static constexpr unsigned long long MAX_POINTS_PER_DIRECTION = 1024;
  //! Refuses, naming the order, a rule beyond those bounds or one that needs
  //! more memory than is available; builds nothing. Every build passes here.
  static void CheckRuleSize(ShapeType shape, IntegMethod method, const IntegOrder& order);

  //! The next free point number of a shape type.
  UInt GetPointCounter(ShapeType shape) const;

  //! Gauss-Legendre rule of order p on [-1, 1]: floor(p/2) + 1 points, ascending.
  static void CalcGaussLegendre1D(UInt order, StdVector<double>& x, StdVector<double>& w);
  //! Gauss-Lobatto rule of order p >= 1: p + 1 points, the end points -1, +1
  //! first, then the interior nodes ascending.
  static void CalcGaussLobatto1D(UInt order, StdVector<double>& x, StdVector<double>& w);

private:
  void CalcLine(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);
  void CalcTria(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);
  void CalcQuad(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);
  void CalcTet(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);
  void CalcHex(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);
  void CalcPyra(const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);
  void CalcWedge(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w);

  std::map<IntegMethod, std::unordered_map<IntegOrder, PointsPerShape, IntegOrderHash>> points_;
  std::map<IntegMethod, std::unordered_map<IntegOrder, WeightsPerShape, IntegOrderHash>> weights_;
  std::map<ShapeType, UInt> counters_;
  std::mutex mutex_;
};

} // namespace Tessaron

#endif
