// Reading of the integration schemes and polynomial entries of a space.
#include <cctype>
#include <limits>

#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

namespace {
//! The id of an entry for messages; empty when it has none.
std::string IdOf(ParamNode& entry) { return entry.Has("id") ? entry.Get("id")->As<std::string>() : std::string(); }

//! An unsigned decimal number of at most 32 bits, or false.
bool ParseUnsigned(const std::string& text, UInt& value) {
  // Ten digits are enough for the largest 32-bit value and cannot overflow the 64-bit accumulator.
  // Longer text is refused even if it only has leading zeros.
  if (text.empty() || text.size() > 10)
    return false;
  unsigned long long v = 0;
  for (char c : text) {
    // Signs, blanks and decimal points fail here. The cast is needed because isdigit is undefined
    // for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  // 4294967295 passes and 4294967296 is refused; value is written only on success.
  if (v > std::numeric_limits<UInt>::max())
    return false;
  value = static_cast<UInt>(v);
  return true;
}

//! Tokens separated by runs of spaces.
StdVector<std::string> SplitAtSpaces(const std::string& text) {
  StdVector<std::string> tokens;
  std::string::size_type pos = 0;
  while (pos < text.size()) {
    // Skipping to the next non-space keeps empty tokens out: \" 2  3 \" gives \"2\" and \"3\", and
    // the trailing space ends the loop.
    const auto start = text.find_first_not_of(' ', pos);
    if (start == std::string::npos)
      break;
    const auto end = text.find(' ', start);
    tokens.Push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    pos = end == std::string::npos ? text.size() : end;
  }
  return tokens;
}
} // namespace

// An absent list is no error and leaves store as it was. Ids must be unique within store, so
// reading the same list again into a filled store raises the repeated-id error.
void FeSpace::ReadIdList(const std::string& listName, const std::string& entryName,
                         std::map<std::string, std::shared_ptr<ParamNode>>& store, const char* repeatedText) {
  std::shared_ptr<ParamNode> list = paramNode->GetRoot()->Get(listName, ParamNode::PASS);
  if (!list)
    return;
  const ParamNode::List entries = list->GetList(entryName);
  for (UInt i = 0; i < entries.GetSize(); ++i) {
    const std::string id = entries[i]->Get("id")->As<std::string>();
    if (store.count(id) > 0)
      RaiseError(repeatedText << "\nIm confused and going to exit...");
    store[id] = entries[i];
  }
}

void FeSpace::ReadIntegSchemeList() {
  ReadIdList("integrationSchemeList", "scheme", integSchemes,
             "Found multiple IntegrationSchemes with the same id in XML.");
}

void FeSpace::ReadPolynomialList() {
  // Only entries named after the space's polynomial type are collected, so polyType must be set
  // before this call.
  ReadIdList("fePolynomialList", PolyTypeEnum.ToString(polyType), polynomials,
             "Found multiple fePolynomials with the same id in XML.");
}

void FeSpace::ReadIntegScheme(std::shared_ptr<ParamNode> schemeNode, IntScheme::IntegMethod& method,
                              IntegOrder& order, IntegOrderMode& mode) {
  const std::string methodText = schemeNode->Get("method")->As<std::string>();
  method = IntegMethodEnum.Parse(methodText, IntScheme::UNDEFINED);
  // Stops before mode and order are written, so an unrecognised method never reaches the
  // integration settings.
  if (method == IntScheme::UNDEFINED)
    RaiseError("got undefined integration. This will lead to errors! Input string: " << methodText);
  mode = IntegOrderModeEnum.Parse(schemeNode->Get("mode")->As<std::string>(), ABSOLUTE);
  order.SetIsoOrder(schemeNode->Get("order")->As<UInt>());
}

void FeSpace::ReadPolynomial(std::shared_ptr<ParamNode> polyNode, int& mappingKind, ApproxOrder& approx) {
  const std::string id = IdOf(*polyNode);
  // The first definition found wins, in the sequence gridOrder, isoOrder, anIsoOrder; the others
  // are then ignored.
  if (polyNode->Has("gridOrder")) {
    mappingKind = 0;
    approx.SetIsoOrder(grid->IsQuadratic() ? 2 : 1);
    approx.mapType = 1;
    return;
  }
  if (polyNode->Has("isoOrder")) {
    std::shared_ptr<ParamNode> isoNode = polyNode->Get("isoOrder");
    const std::string text = isoNode->As<std::string>();
    UInt p = 0;
    if (!ParseUnsigned(text, p))
      RaiseError("Polynomial entry '" << id << "': isoOrder '" << text << "' is no non-negative integer");
    // The elements have (p + 1)^dim functions at most; that count must fit.
    unsigned long long count = 1;
    // The check after each factor keeps the product within 64 bits, since count is at most 32 bits
    // wide before it is multiplied. In 3D, order 1624 passes with 1625^3 = 4291015625, while 1625
    // is refused.
    for (UInt d = 0; d < grid->GetDim(); ++d) {
      count *= static_cast<unsigned long long>(p) + 1;
      if (count > std::numeric_limits<UInt>::max())
        RaiseError("Polynomial entry '" << id << "': isoOrder " << p << " gives more than "
                   << std::numeric_limits<UInt>::max() << " functions per element in " << grid->GetDim()
                   << " dimensions");
    }
    mappingKind = 1;
    approx.SetIsoOrder(p);
    approx.mapType = 3;
    // The serendipity attribute is looked at for Lagrange polynomials only; it replaces the map
    // type set just above.
    if (polyType == POLY_LAGRANGE && isoNode->Has("serendipity") && isoNode->Get("serendipity")->As<bool>())
      approx.mapType = 2;
    return;
  }
  if (polyNode->Has("anIsoOrder")) {
    mappingKind = 1;
    ReadAnisoOrder(polyNode->Get("anIsoOrder"), id, approx);
    return;
  }
  RaiseError("Could not find definition of polynomial order");
}

void FeSpace::ReadAnisoOrder(std::shared_ptr<ParamNode> anIsoNode, const std::string& id, ApproxOrder& approx) {
  const UInt n = grid->GetDim();
  std::string texts[3];
  const char* names[3] = {"dof1", "dof2", "dof3"};
  for (UInt k = 0; k < 3; ++k)
    if (anIsoNode->Has(names[k]))
      texts[k] = anIsoNode->Get(names[k])->As<std::string>();
  // One column per dof text, counted up to the first empty one after dof1. An empty dof1 still
  // counts as a column and then fails the token check below.
  const UInt columns = texts[1].empty() ? 1 : texts[2].empty() ? 2 : 3;
  Matrix<UInt> orders(n, columns);
  for (UInt col = 0; col < columns; ++col) {
    const StdVector<std::string> tokens = SplitAtSpaces(texts[col]);
    // Each text needs one order per grid direction; tokens beyond the grid dimension are ignored.
    if (tokens.GetSize() < n)
      RaiseError("Polynomial entry '" << id << "': " << names[col] << " of anIsoOrder holds '" << texts[col]
                 << "', but the grid needs " << n << " orders");
    for (UInt row = 0; row < n; ++row)
      if (!ParseUnsigned(tokens[row], orders[row][col]))
        RaiseError("Polynomial entry '" << id << "': the order '" << tokens[row] << "' in " << names[col]
                   << " of anIsoOrder is no unsigned decimal number");
  }
  // approx is changed only once all tokens have parsed, so a malformed entry leaves it untouched.
  approx.anisoOrders = orders;
  approx.isIsotropic = false;
  approx.maxOrderPerDir.Resize(n, 0);
  approx.maxOrder = 0;
  // Rows are directions and columns are dofs. In 3D, \"1 2 3\" and \"2 2 2\" give the maxima 2, 2,
  // 3 per direction and 3 overall.
  for (UInt row = 0; row < n; ++row)
    for (UInt col = 0; col < columns; ++col) {
      approx.maxOrderPerDir[row] = std::max(approx.maxOrderPerDir[row], orders[row][col]);
      approx.maxOrder = std::max(approx.maxOrder, orders[row][col]);
    }
  approx.mapType = 3;
}

} // namespace Tessaron
