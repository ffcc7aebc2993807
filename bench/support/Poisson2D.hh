#ifndef TESSARON_BENCH_SUPPORT_POISSON2D_HH
#define TESSARON_BENCH_SUPPORT_POISSON2D_HH

#include <vector>

namespace Tessaron::Bench {

//! The 2-D 5-point Poisson matrix (4 on the diagonal, -1 for the grid
//! neighbours) of a k x k grid in 0-based compressed rows, columns ascending.
template <class I> struct Poisson2D {
  int n = 0;
  std::vector<I> ptr{0}, col;
  std::vector<double> val;
  explicit Poisson2D(int k) : n(k * k) {
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x) {
        const int row = x + k * y;
        const int cols[] = {y > 0 ? row - k : -1, x > 0 ? row - 1 : -1, row, x + 1 < k ? row + 1 : -1,
                            y + 1 < k ? row + k : -1};
        for (int c : cols)
          if (c >= 0) {
            col.push_back(I(c));
            val.push_back(c == row ? 4.0 : -1.0);
          }
        ptr.push_back(I(col.size()));
      }
  }
};

} // namespace Tessaron::Bench

#endif
