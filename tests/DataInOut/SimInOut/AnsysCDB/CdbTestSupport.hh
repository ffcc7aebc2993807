#ifndef TESSARON_TESTS_DATAINOUT_SIMINOUT_ANSYSCDB_CDBTESTSUPPORT_HH
#define TESSARON_TESTS_DATAINOUT_SIMINOUT_ANSYSCDB_CDBTESTSUPPORT_HH

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Mesh/GridVRT/GridVRT.hh"

namespace Tessaron::Test {

//! Reader settings of the given option values (strict, degenerate, surfElemsMode).
std::shared_ptr<ParamNode> CdbSettings(const std::map<std::string, std::string>& options);

//! Reads the text as an ANSYS file into a new grid (not finished); the
//! reader's standard output goes to *out when given.
std::unique_ptr<GridVRT> ReadCdbText(const std::string& text,
                                     const std::map<std::string, std::string>& options = {},
                                     std::string* out = nullptr);

//! An NBLOCK of nodes numbered from `first`, one per coordinate triple.
std::string NBlock(const std::vector<std::vector<double>>& coords, unsigned first = 1);
//! A solid EBLOCK record line (with continuation) of one element.
std::string SolidRecord(unsigned number, unsigned type, unsigned material,
                        const std::vector<unsigned>& nodes);
//! A whole EBLOCK of solid records.
std::string EBlock(const std::vector<std::string>& records);
//! A CMBLOCK of entries.
std::string CmBlock(const std::string& name, const std::string& kind,
                    const std::vector<int>& entries);

//! Nodes and elements of two unit bricks sharing the face x = 1 (nodes 1-12,
//! elements 1 and 2 of type 1 = 185, material 1 and 2).
std::string TwoBricks();

} // namespace Tessaron::Test

#endif
