/*
 * Evaluates sampled functions: Interpolate1D looks the file name up under the mutex, lets
 * ReadSampleFile parse the file on a miss, and stores the x and y columns in two parallel maps
 * under the same key. After that it bisects for the interval around x and combines the two
 * neighbouring samples. The bisection relies on x values in ascending order. Spline coefficients
 * are not cached: SplineSecondDerivatives solves for them at each spline evaluation.
 */
#include "Utils/mathParser/Interpolate1D.hh"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include "General/Exception.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

std::map<std::string, Vector<double>> sampleXCache;
std::map<std::string, Vector<double>> sampleYCache;
std::mutex sampleCacheMutex;

namespace {

const char* const whiteSpace = " \t\n\v\f\r";

std::string Strip(const std::string& text) {
  const auto first = text.find_first_not_of(whiteSpace);
  // Text of white space alone has no first character to keep; returning here keeps npos out of the
  // length computed below.
  if (first == std::string::npos)
    return std::string();
  const auto last = text.find_last_not_of(whiteSpace);
  return text.substr(first, last - first + 1);
}

void RaiseReadError(const std::string& fileName, const std::string& line) {
  RaiseError("A problem occured while reading from '"
             << fileName << "'.\nInvalid entry: '" << line << "'");
}

void CopyInto(const std::vector<double>& from, Vector<double>& to) {
  to.Resize(static_cast<UInt>(from.size()));
  for (UInt i = 0; i < to.GetSize(); ++i)
    to[i] = from[i];
}

} // namespace

void ReadSampleFile(const std::string& fileName, Vector<double>& xs,
                    Vector<double>& ys) {
  RefuseNonRegularFile(fileName, "Sample file"); // a pipe would block, a device never end
  std::ifstream in(fileName, std::ios::in | std::ios::binary);
  if (!in)
    RaiseError("Failed to open file '" << fileName
                                       << "' containing data of sample function!");
  std::string content((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
  in.close();
  // The content counts as text up to its first zero byte.
  const auto zero = content.find('\0');
  if (zero != std::string::npos)
    content.resize(zero);

  std::vector<double> xv, yv;
  std::size_t start = 0;
  while (start < content.size()) {
    // Either character ends a line, so "\r\n" gives the line and then an empty one, which is
    // skipped below.
    const std::size_t end = content.find_first_of("\n\r", start);
    const std::size_t stop = end == std::string::npos ? content.size() : end;
    const std::string line = Strip(content.substr(start, stop - start));
    start = stop + 1;
    if (line.empty() || line[0] == '#' || line[0] == '%' || line[0] == '!')
      continue;
    std::istringstream stream(line);
    double x = 0.0, y = 0.0;
    // Only the first two numbers count: "1 2 note" gives the sample (1, 2), while "1" alone is
    // refused.
    if (!(stream >> x) || !(stream >> y))
      RaiseReadError(fileName, line);
    xv.push_back(x);
    yv.push_back(y);
  }
  // Interpolation needs at least one sample: a file without data lines is
  // refused here, so no empty table ever reaches the cache.
  if (xv.empty())
    RaiseReadError(fileName, "");
  if (xv.size() > std::numeric_limits<UInt>::max())
    RaiseError("The sample file '" << fileName << "' holds more than "
                                   << std::numeric_limits<UInt>::max()
                                   << " samples");
  CopyInto(xv, xs);
  CopyInto(yv, ys);
}

void SplineSecondDerivatives(const Vector<double>& x, const Vector<double>& y,
                             double yp1, double ypn, Vector<double>& y2) {
  const UInt n = x.GetSize();
  y2.Resize(n);
  for (UInt i = 0; i < n; ++i)
    y2[i] = 0.0;
  // Fewer than two samples have no curvature.
  if (n < 2)
    return;
  std::vector<double> u(n, 0.0);
  if (yp1 > 9.9e29) {
    y2[0] = 0.0;
    u[0] = 0.0;
  } else {
    // Given end slope: y2 and u hold the first row of the elimination. Up to the back substitution
    // y2 contains elimination factors, not yet second derivatives.
    y2[0] = -0.5;
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  }
  // Forward elimination of the tridiagonal system for the inner samples; with two samples there
  // are none and the loop is skipped.
  for (UInt i = 1; i + 1 < n; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  double q = 0.0, w = 0.0;
  if (!(ypn > 9.9e29)) {
    q = 0.5;
    w = (3.0 / (x[n - 1] - x[n - 2])) *
        (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  }
  y2[n - 1] = (w - q * u[n - 2]) / (q * y2[n - 2] + 1.0);
  // Back substitution from k = n - 2 down to 0. The test comes before the decrement, so the
  // unsigned index never goes below zero inside the body.
  for (UInt k = n - 1; k-- > 0;)
    y2[k] = y2[k] * y2[k + 1] + u[k];
}

double Interpolate1D(const char* fileName, double x, double type) {
  const std::string name(fileName);
  const Vector<double>* xsp = nullptr;
  const Vector<double>* ysp = nullptr;
  {
    std::lock_guard<std::mutex> lock(sampleCacheMutex);
    auto found = sampleXCache.find(name);
    if (found == sampleXCache.end()) {
      Vector<double> xs, ys;
      // Read while the lock is held, so two threads cannot load the same file at once. When the
      // read throws, nothing has been stored and the next call tries again.
      ReadSampleFile(name, xs, ys);
      found = sampleXCache.emplace(name, xs).first;
      sampleYCache[name] = ys;
    }
    // Cache entries never change once stored, so they are read below
    // without the lock instead of being copied.
    xsp = &found->second;
    ysp = &sampleYCache.at(name);
  }
  const Vector<double>& xs = *xsp;
  const Vector<double>& ys = *ysp;
  const UInt n = xs.GetSize();

  // A single sample must leave here, because it has no interval to divide by. An x equal to the
  // last sample goes on and gets A = 0 below.
  if (x > xs[n - 1] || n == 1)
    return ys[n - 1];
  if (x < xs[0])
    return ys[0];
  UInt lo = 0, hi = n - 1;
  // Keeps xs[lo] <= x. For samples 0, 1, 2, 3 and x = 1.5, mid = 1 moves lo to 1, then mid = 2
  // moves hi to 2.
  while (hi - lo > 1) {
    const UInt mid = lo + (hi - lo) / 2;
    if (xs[mid] <= x)
      lo = mid;
    else
      hi = mid;
  }
  const double delta = xs[hi] - xs[lo];
  // With samples 0, 1, 1 and x = 1 the search ends at lo = 1 and hi = 2; the zero width is refused
  // before it divides.
  if (delta == 0.0)
    RaiseError("You cannot have two equal x values!");
  // Weights of the lower and upper sample, adding up to 1: x = 1.25 between 1 and 2 gives A = 0.75
  // and B = 0.25.
  const double A = (xs[hi] - x) / delta;
  const double B = (x - xs[lo]) / delta;
  const double kind = std::trunc(type);
  // Half way between two samples, at A = 0.5, the upper one is taken.
  if (kind == 0.0)
    return A <= 0.5 ? ys[hi] : ys[lo];
  if (kind == 1.0)
    return A * ys[lo] + B * ys[hi];
  if (kind == 2.0) {
    Vector<double> y2;
    SplineSecondDerivatives(xs, ys, 0.0, 0.0, y2);
    return A * ys[lo] + B * ys[hi] +
           ((A * A * A - A) * y2[lo] + (B * B * B - B) * y2[hi]) * delta * delta / 6.0;
  }
  RaiseError("Interpolation type " << kind << " not known!");
}

} // namespace Tessaron
