/*
 * Brings the vertices of a face into an order that elements listing the same face differently
 * agree on. SortFaceVertices finds where the smallest numbers stand, turns these positions into a
 * flag and reorders the list; OrientFaceVertices repeats the reordering later from the flag alone.
 * Both read the same order tables, so a flag fits only the list order it was made from.
 */
#include "Domain/ElemMapping/FaceOrientation.hh"

#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Positions taken from the given list, per flag (quadrilaterals: flag mod 8).
constexpr UInt quadOrder[8][4] = {{2, 1, 0, 3}, {3, 0, 1, 2}, {1, 2, 3, 0}, {0, 3, 2, 1},
                                  {2, 3, 0, 1}, {3, 2, 1, 0}, {1, 0, 3, 2}, {0, 1, 2, 3}};
//! Triangles: flags 3 and 7 do not occur.
constexpr int triaOrder[8][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {-1, -1, -1},
                                 {0, 1, 2}, {2, 0, 1}, {1, 2, 0}, {-1, -1, -1}};

//! Flag of a quadrilateral by the positions (p0, p1, p2) of its three
//! smallest vertex numbers; -1 where positions repeat.
int QuadFlag(UInt p0, UInt p1, UInt p2) {
  // Three positions settle all 24 arrangements. Flags that differ by 8 share start and direction:
  // 7, 15 and 23 all begin at position 0 and go on to position 1.
  static const int table[4][4][4] = {
      {{-1, -1, -1, -1}, {-1, -1, 7, 23}, {-1, 15, -1, 11}, {-1, 19, 3, -1}},
      {{-1, -1, 22, 6}, {-1, -1, -1, -1}, {18, -1, -1, 2}, {14, -1, 10, -1}},
      {{-1, 8, -1, 12}, {0, -1, -1, 16}, {-1, -1, -1, -1}, {4, 20, -1, -1}},
      {{-1, 1, 17, -1}, {9, -1, 13, -1}, {21, 5, -1, -1}, {-1, -1, -1, -1}}};
  return table[p0][p1][p2];
}

int TriaFlag(UInt p0, UInt p1) {
  // Flags 4 to 6 stand for the rotations of a sorted list, 0 to 2 for the reversed ones.
  static const int table[3][3] = {{-1, 4, 0}, {1, -1, 6}, {5, 2, -1}};
  return table[p0][p1] & 0x1f;
}

} // namespace

void SortFaceVertices(int& flag, StdVector<UInt>& vertices) {
  UInt* data = vertices.GetPointer(); // refuses a list without storage
  const UInt n = vertices.GetSize();
  // The canonical order is picked from this untouched copy, because data is sorted in place below.
  const StdVector<UInt> given(vertices);
  StdVector<UInt> pos(n);
  for (UInt i = 0; i < n; ++i)
    pos[i] = i;
  // Stable insertion sort, recording where each number stood.
  for (UInt i = 1; i < n; ++i) {
    const UInt value = data[i], from = pos[i];
    UInt j = i;
    while (j > 0 && data[j - 1] > value) {
      data[j] = data[j - 1];
      pos[j] = pos[j - 1];
      --j;
    }
    data[j] = value;
    pos[j] = from;
  }
  if (n == 4) {
    const int quad = QuadFlag(pos[0], pos[1], pos[2]);
    if (quad < 0)
      RaiseError("SortFaceVertices: no orientation for the vertices " << given.ToString(0));
    flag = quad;
    // For 5, 9, 2, 7 the first three positions are 2, 0, 3, so the flag is 12, and row 12 % 8 = 4
    // gives 2, 7, 5, 9.
    for (UInt k = 0; k < 4; ++k)
      data[k] = given[quadOrder[flag % 8][k]];
  } else if (n == 3) {
    flag = TriaFlag(pos[0], pos[1]);
    for (UInt k = 0; k < 3; ++k)
      data[k] = given[triaOrder[flag][k]];
  }
}

void OrientFaceVertices(UInt* out, const StdVector<UInt>& vertices, UInt numVertices, int flag) {
  if (numVertices == 4) {
    // A negative flag would give a negative index, while the remainder by 8 keeps large flags
    // inside the table.
    if (flag < 0 || vertices.GetSize() < 4)
      RaiseError("OrientFaceVertices: flag " << flag << " for " << vertices.GetSize()
                 << " vertices of a quadrilateral face");
    for (UInt k = 0; k < 4; ++k)
      out[k] = vertices[quadOrder[flag % 8][k]] - 1;
    return;
  }
  if (flag < 0 || flag > 7 || triaOrder[flag][0] < 0 || vertices.GetSize() < 3)
    RaiseError("OrientFaceVertices: flag " << flag << " for " << vertices.GetSize()
               << " vertices of a triangular face");
  for (UInt k = 0; k < 3; ++k)
    out[k] = vertices[triaOrder[flag][k]] - 1;
}

void OrientFaceVertices(StdVector<UInt>& out, const StdVector<UInt>& vertices, UInt numVertices,
                        int flag) {
  // Going through a local buffer lets out be the same list as vertices.
  UInt oriented[4];
  OrientFaceVertices(oriented, vertices, numVertices, flag);
  const UInt n = numVertices == 4 ? 4 : 3;
  out.Resize(n);
  for (UInt k = 0; k < n; ++k)
    out[k] = oriented[k];
}

} // namespace Tessaron
