#include "VELAX/precond/AMGSettings.hh"

namespace Tessaron {

namespace {

//! field = the key's value converted as V, when the key is present. Counts
//! are converted as unsigned (a negative count is refused) and kept in
//! signed fields.
template <class V, class F>
void ReadKey(ParamNode& xml, const char* key, F& field) {
  if (xml.Has(key))
    field = F(xml.Get(key)->As<V>());
}

} // namespace

void ReadSettings(AMGSettings& settings, const std::shared_ptr<ParamNode>& xml) {
  settings = AMGSettings();
  if (!xml)
    return;
  ParamNode& node = *xml;
  ReadKey<UInt>(node, "maxCoarseDepend", settings.maxCoarseDepend);
  ReadKey<UInt>(node, "minSystemSize", settings.minSystemSize);
  ReadKey<UInt>(node, "numPreSmooth", settings.numPreSmooth);
  ReadKey<UInt>(node, "numPostSmooth", settings.numPostSmooth);
  ReadKey<UInt>(node, "cycleParam", settings.cycleParam);
  ReadKey<UInt>(node, "numBadCoarsenings", settings.numBadCoarsenings);
  // gamma is signed: a negative value switches the second pass off.
  ReadKey<int>(node, "gamma", settings.gamma);
  ReadKey<double>(node, "alpha", settings.alpha);
  ReadKey<double>(node, "strongDiagRatio", settings.strongDiagRatio);
  ReadKey<double>(node, "forceFineRatio", settings.forceFineRatio);
  ReadKey<double>(node, "badCoarseningRatio", settings.badCoarseningRatio);
  ReadKey<bool>(node, "logging", settings.logging);
  ReadKey<double>(node, "gs_jacobi_omega", settings.gs_jacobi_omega);
}

} // namespace Tessaron
