/*
 * Joins the set fields of an analysis position into one text in a fixed order; the separator, the
 * fields left out and the character replacement depend on whether the text is for a file name.
 */
#include "Domain/Domain/AnalysisId.hh"

#include <sstream>

#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "Utils/TextHelpers.hh"

namespace Tessaron {

std::string AnalysisId::ToString(bool forFileName) const {
  const char* sep = forFileName ? "_" : ":";
  std::ostringstream out;
  // Every part after the first is joined with "_".
  auto part = [&out]() -> std::ostream& {
    if (out.tellp() > 0)
      out << "_";
    return out;
  };
  auto text = [forFileName](const std::string& s) { return forFileName ? ReplaceSpecialChars(s) : s; };
  if (step >= 0)
    part() << "step" << sep << step;
  if (time >= 0.0 && !forFileName)
    part() << "time" << sep << time;
  if (freq >= 0.0 && !forFileName)
    part() << "freq" << sep << freq;
  if (coupleIter >= 0)
    part() << "coupleIter" << sep << coupleIter;
  if (!label.empty())
    part() << sep << text(label);
  if (iter >= 0)
    part() << "iter" << sep << iter;
  if (adjoint)
    part() << "adjoint";
  if (!excite.empty())
    part() << "excite" << sep << text(excite);
  // For a file name this also applies when only time or frequency is set, since both were skipped
  // above: time 0.5 alone leaves the stream empty.
  if (out.tellp() == 0) {
    const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
    if (driver && driver->HasWaveVector())
      out << "wv_(" << driver->GetWaveVector().ToString(ToStringFormat(0), ",", -1) << ")";
  }
  return out.str();
}

} // namespace Tessaron
