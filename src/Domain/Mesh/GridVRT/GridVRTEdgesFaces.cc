// Global numbering of edges and faces with their orientation in every
// element, and the elements and local points of higher-order nodes.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/GridVRT/TopologyKeys.hh"
#include "Domain/ElemMapping/FaceOrientation.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Canonical order and flag of one rank pattern of a face's vertices.
struct FaceOrder {
  bool valid = false;
  int flag = 0;
  UInt order[4] = {0, 0, 0, 0}; //!< position in the given list of canonical vertex k
};

//! Rank patterns of 3 and 4 distinct numbers, coded as sum rank_i 4^i,
//! with the answer of SortFaceVertices for them.
struct FaceOrderTable {
  std::array<FaceOrder, 256> tria, quad;

  FaceOrderTable() {
    for (UInt n : {3u, 4u}) {
      UInt ranks[4] = {0, 1, 2, 3};
      do {
        StdVector<UInt> vertices(n);
        for (UInt i = 0; i < n; ++i)
          vertices[i] = ranks[i] + 1;
        FaceOrder entry;
        SortFaceVertices(entry.flag, vertices);
        for (UInt k = 0; k < n; ++k)
          for (UInt i = 0; i < n; ++i)
            if (ranks[i] + 1 == vertices[k])
              entry.order[k] = i;
        entry.valid = true;
        (n == 3 ? tria : quad)[Code(ranks, n)] = entry;
      } while (std::next_permutation(ranks, ranks + n));
    }
  }

  static UInt Code(const UInt* ranks, UInt n) {
    UInt code = 0;
    for (UInt i = 0; i < n; ++i)
      code |= ranks[i] << (2 * i);
    return code;
  }
};

//! The reference shape of an element type, looked up again only when the
//! type changes (consecutive elements mostly share it).
class ShapeCache {
public:
  const ElemShape& Of(const Elem* elem) {
    if (shape_ == nullptr || elem->type != type_) {
      const auto it = Elem::shapes.find(elem->type);
      if (it == Elem::shapes.end())
        RaiseError("Element #" << elem->elemNum << " of type " << FETypeEnum.ToString(elem->type)
                   << " has no reference shape");
      shape_ = &it->second;
      type_ = elem->type;
    }
    if (elem->connect.GetSize() < shape_->numNodes || elem->Extended() == nullptr)
      RaiseError("Element #" << elem->elemNum << " has " << elem->connect.GetSize()
                 << " nodes, but its type needs " << shape_->numNodes);
    return *shape_;
  }

private:
  const ElemShape* shape_ = nullptr;
  FEType type_ = ET_UNDEF;
};

//! The grid nodes of face f of an element (at most four, the others 0);
//! returns their number.
UInt FaceNodes(const Elem* elem, const ElemShape& shape, UInt f, UInt (&vertices)[4]) {
  const StdVector<UInt>& local = shape.faceVertices[f];
  const UInt count = std::min<UInt>(local.GetSize(), 4);
  for (UInt v = 0; v < 4; ++v)
    vertices[v] = v < count ? elem->connect[local[v] - 1] : 0;
  return count;
}

//! The smallest of count node numbers (0 for none), each checked against
//! the grid's numNodes nodes: it indexes the key buckets.
UInt SmallestNode(const Elem* elem, const UInt* nodes, UInt count, UInt numNodes) {
  UInt smallest = count > 0 ? nodes[0] : 0;
  for (UInt k = 0; k < count; ++k) {
    if (nodes[k] == 0 || nodes[k] > numNodes)
      RaiseError("Element #" << elem->elemNum << " has node number " << nodes[k] << ", but the grid has "
                 << numNodes << " nodes");
    smallest = std::min(smallest, nodes[k]);
  }
  return smallest;
}

} // namespace

FaceKey MakeFaceKey(const UInt* vertices, UInt count, int& flag) {
  static const FaceOrderTable table;
  FaceKey key{{0, 0, 0, 0}};
  UInt ranks[4] = {0, 0, 0, 0};
  bool distinct = count == 3 || count == 4;
  for (UInt i = 0; i < count && distinct; ++i)
    for (UInt j = 0; j < count; ++j)
      if (j != i) {
        distinct = distinct && vertices[j] != vertices[i];
        ranks[i] += vertices[j] < vertices[i];
      }
  if (!distinct) {
    // Repeated numbers (a degenerate face): the general routine decides.
    StdVector<UInt> sorted(count);
    for (UInt i = 0; i < count; ++i)
      sorted[i] = vertices[i];
    SortFaceVertices(flag, sorted);
    for (UInt i = 0; i < count && i < 4; ++i)
      key.v[i] = sorted[i];
    return key;
  }
  const FaceOrder& entry = (count == 3 ? table.tria : table.quad)[FaceOrderTable::Code(ranks, count)];
  flag = entry.flag;
  for (UInt k = 0; k < count; ++k)
    key.v[k] = vertices[entry.order[k]];
  return key;
}

//! The entity records (the elements that hold each edge or face, in visit
//! order) as views into one pool: counted while numbering, filled here in
//! a second pass over the elements. One allocation instead of one per record.
template <class NUMBERS>
void FillRecords(StdVector<StdVector<Elem*>>& records, std::vector<Elem*>& pool,
                 const std::vector<UInt>& counts, const StdVector<Elem*>& elems, UInt numElems,
                 NUMBERS numbersOf) {
  std::vector<std::size_t> cursor(counts.size() + 1, 0);
  for (std::size_t k = 0; k < counts.size(); ++k)
    cursor[k + 1] = cursor[k] + counts[k];
  pool.assign(cursor.back(), nullptr);
  for (UInt i = 0; i < numElems; ++i)
    numbersOf(i, elems[i], [&](UInt k) { pool[cursor[k - 1]++] = elems[i]; });
  records.Resize(static_cast<UInt>(counts.size()));
  for (std::size_t k = 0; k < counts.size(); ++k)
    records[static_cast<UInt>(k)].Assign(pool.data() + cursor[k] - counts[k], counts[k], false);
}

void GridVRT::MapEdges() {
  const ScopedTimer timing(*mapFacesEdgesTimer_);
  if (edges_.GetSize() > 0)
    return;
  MakeExtendedRecords();
  // An edge is its larger node in the bucket of its smaller one.
  NodeBucketKeyMap<UInt> numbers(numNodes_);
  ShapeCache shapes;
  for (UInt i = 0; i < numElems_; ++i) {
    const Elem* elem = elems_[i];
    const ElemShape& shape = shapes.Of(elem);
    for (UInt e = 0; e < shape.numEdges; ++e) {
      const UInt ends[2] = {elem->connect[shape.edgeVertices[e][0] - 1], elem->connect[shape.edgeVertices[e][1] - 1]};
      numbers.Count(SmallestNode(elem, ends, 2, numNodes_));
    }
  }
  numbers.Allocate();
  std::vector<UInt> counts; // elements per edge
  counts.reserve(std::size_t(3) * numNodes_);
  for (UInt i = 0; i < numElems_; ++i) {
    Elem* elem = elems_[i];
    const ElemShape& shape = shapes.Of(elem);
    StdVector<int>& signedEdges = elem->ExtendedForUpdate().edges;
    signedEdges.Resize(shape.numEdges);
    for (UInt e = 0; e < shape.numEdges; ++e) {
      const UInt a = elem->connect[shape.edgeVertices[e][0] - 1];
      const UInt b = elem->connect[shape.edgeVertices[e][1] - 1];
      const UInt next = static_cast<UInt>(counts.size()) + 1;
      const UInt k = numbers.FindOrInsert(std::min(a, b), std::max(a, b), next);
      if (k == next)
        counts.push_back(0);
      ++counts[k - 1];
      signedEdges[e] = a < b ? int(k) : -int(k);
    }
  }
  FillRecords(edges_, edgeElemPool_, counts, elems_, numElems_, [](UInt, const Elem* elem, auto add) {
    for (int edge : elem->Extended()->edges)
      add(static_cast<UInt>(std::abs(edge)));
  });
}

void GridVRT::MapFaces() {
  const ScopedTimer timing(*mapFacesEdgesTimer_);
  if (faces_.GetSize() > 0)
    return;
  MakeExtendedRecords();
  // A face is its canonical key in the bucket of its smallest vertex.
  NodeBucketKeyMap<FaceKey> numbers(numNodes_);
  ShapeCache shapes;
  for (UInt i = 0; i < numElems_; ++i) {
    const Elem* elem = elems_[i];
    const ElemShape& shape = shapes.Of(elem);
    for (UInt f = 0; f < shape.numFaces; ++f) {
      UInt vertices[4];
      const UInt count = FaceNodes(elem, shape, f, vertices);
      numbers.Count(SmallestNode(elem, vertices, count, numNodes_));
    }
  }
  numbers.Allocate();
  std::vector<UInt> counts; // elements per face
  counts.reserve(std::size_t(3) * numNodes_);
  std::vector<unsigned char> hasFaces(numElems_, 0);
  for (UInt i = 0; i < numElems_; ++i) {
    Elem* elem = elems_[i];
    const ElemShape& shape = shapes.Of(elem);
    // Points and lines keep their face lists as they are.
    if (shape.numFaces == 0)
      continue;
    hasFaces[i] = 1;
    ElemExtendedInfo& ext = elem->ExtendedForUpdate();
    ext.faces.Resize(shape.numFaces);
    ext.faceFlags.Resize(shape.numFaces);
    for (UInt f = 0; f < shape.numFaces; ++f) {
      UInt vertices[4];
      const UInt count = FaceNodes(elem, shape, f, vertices);
      int flag = 0;
      const FaceKey key = MakeFaceKey(vertices, count, flag);
      const UInt next = static_cast<UInt>(counts.size()) + 1;
      const UInt k = numbers.FindOrInsert(SmallestNode(elem, vertices, count, numNodes_), key, next);
      if (k == next)
        counts.push_back(0);
      ++counts[k - 1];
      ext.faces[f] = k;
      ext.faceFlags[f] = flag;
    }
  }
  FillRecords(faces_, faceElemPool_, counts, elems_, numElems_,
              [&hasFaces](UInt i, const Elem* elem, auto add) {
                if (hasFaces[i])
                  for (UInt face : elem->Extended()->faces)
                    add(face);
              });
}

void GridVRT::MapHigherOrderNodes() {
  if (!isQuadratic_)
    return;
  MakeElemRecords();
  ShapeCache shapes;
  for (UInt i = 0; i < numElems_; ++i) {
    Elem* elem = elems_[i];
    const ElemShape& shape = shapes.Of(elem);
    for (UInt j = shape.numVertices; j < shape.numNodes; ++j)
      higherOrderNodes_[elem->connect[j]].push_back({elem, LocPoint(-1, shape.nodeCoords[j])});
  }
  for (auto& entry : higherOrderNodes_)
    entry.second.shrink_to_fit();
}

} // namespace Tessaron
