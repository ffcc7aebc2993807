#ifndef TESSARON_VELAX_MULTIGRID_AFWSMOOTHER_HH
#define TESSARON_VELAX_MULTIGRID_AFWSMOOTHER_HH

#include "Utils/StdVector.hh"
#include "VELAX/multigrid/smoother.hh"

namespace Tessaron {

//! The smoother of edge-element levels: a multiplicative overlapping block
//! smoother over vertex patches. A patch holds the edges that meet at one
//! node; it is solved exactly with its inverted dense block, and each patch
//! sees the corrections of the patches before it. A is read as symmetric
//! (complex symmetric for complex entries).
template <class T>
class AFWSmoother : public Smoother<T> {
public:
  //! The patches: per row of auxMat the edges having its node as an end.
  void SetupPatches(const CRS_Matrix<Double>& auxMat, const StdVector<StdVector<UInt>>& edges,
                    const StdVector<UInt>& nodeNumbers);
  //! Inverts every patch block of A, which must hold the diagonal first.
  bool Setup(const StdMatrix& A) override;
  void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
              bool forceSetup) override;
  void Reset() override;

  const StdVector<StdVector<UInt>>& GetPatches() const { return patches; }

private:
  int numEdges = 0;
  int numPatches = 0;
  StdVector<StdVector<UInt>> patches;
  //! The inverted blocks one after the other, row-major; patch i from blockStart[i].
  std::vector<T> invLocal;
  std::vector<std::size_t> blockStart;
  std::vector<T> residual; //!< work of one patch
};

extern template class AFWSmoother<Double>;
extern template class AFWSmoother<Complex>;

} // namespace Tessaron

#endif
