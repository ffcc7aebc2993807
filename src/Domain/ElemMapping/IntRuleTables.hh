#ifndef TESSARON_DOMAIN_ELEMMAPPING_INTRULETABLES_HH
#define TESSARON_DOMAIN_ELEMMAPPING_INTRULETABLES_HH

#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Tabulated rules: one row per point, its coordinates followed by its weight.
//! Triangles and tetrahedra for single orders 1 to 6; the economical rules of
//! quadrilaterals for 1 to 15 and of hexahedra for 1 and 4 to 11.
const std::vector<std::vector<double>>& GetTriaTable(UInt order);
const std::vector<std::vector<double>>& GetTetTable(UInt order);
const std::vector<std::vector<double>>& GetQuadEcoTable(UInt order);
const std::vector<std::vector<double>>& GetHexEcoTable(UInt order);

//! Non-negative half of the n-point Gauss-Legendre rule, ascending (0 first
//! for odd n), with its weights.
struct GaussHalfTable {
  UInt numPoints;
  std::vector<double> nodes;
  std::vector<double> weights;
};

//! The stored half tables for n = 1 ... 20, 32, 64, 96, 100, 128, 256, 512, 1024.
const std::vector<GaussHalfTable>& GetGaussTables();

} // namespace Tessaron

#endif
