#include "VELAX/precond/AMGSettings.hh"

namespace Tessaron {

namespace {

// Counts go through the unsigned conversion (a negative count is refused)
// and are kept in signed fields.
void ReadCount(ParamNode& xml, const char* key, int& field) {
  if (xml.Has(key))
    field = int(xml.Get(key)->As<UInt>());
}

void ReadDouble(ParamNode& xml, const char* key, double& field) {
  if (xml.Has(key))
    field = xml.Get(key)->As<double>();
}

} // namespace

void ReadSettings(AMGSettings& settings, const std::shared_ptr<ParamNode>& xml) {
  settings = AMGSettings();
  if (!xml)
    return;
  ParamNode& node = *xml;
  ReadCount(node, "maxCoarseDepend", settings.maxCoarseDepend);
  ReadCount(node, "minSystemSize", settings.minSystemSize);
  ReadCount(node, "numPreSmooth", settings.numPreSmooth);
  ReadCount(node, "numPostSmooth", settings.numPostSmooth);
  ReadCount(node, "cycleParam", settings.cycleParam);
  ReadCount(node, "numBadCoarsenings", settings.numBadCoarsenings);
  // gamma is signed: a negative value switches the second pass off.
  if (node.Has("gamma"))
    settings.gamma = node.Get("gamma")->As<int>();
  ReadDouble(node, "alpha", settings.alpha);
  ReadDouble(node, "strongDiagRatio", settings.strongDiagRatio);
  ReadDouble(node, "forceFineRatio", settings.forceFineRatio);
  ReadDouble(node, "badCoarseningRatio", settings.badCoarseningRatio);
  if (node.Has("logging"))
    settings.logging = node.Get("logging")->As<bool>();
  ReadDouble(node, "gs_jacobi_omega", settings.gs_jacobi_omega);
}

} // namespace Tessaron
