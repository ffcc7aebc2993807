#ifndef TESSARON_UTILS_MATHPARSER_INTERPOLATE1D_HH
#define TESSARON_UTILS_MATHPARSER_INTERPOLATE1D_HH

#include <map>
#include <mutex>
#include <string>

#include "MatVec/Vector.hh"

namespace Tessaron {

//! Samples of every file read by sample1D, keyed by the file name exactly as
//! the expression gives it. A file is read once per process; entries are
//! never removed or changed, so a reference to one stays valid.
extern std::map<std::string, Vector<double>> sampleXCache;
extern std::map<std::string, Vector<double>> sampleYCache;
//! Guards both caches.
extern std::mutex sampleCacheMutex;

//! The expression function sample1D('file', x, type): the second column of
//! a two-column sample file at x; type (truncated) 0 nearest sample,
//! 1 linear, 2 cubic spline with zero end slopes. Outside the sample range,
//! and for a single sample, the end value.
double Interpolate1D(const char* fileName, double x, double type);

//! Reads the samples of a text file: lines "x y", comment lines starting
//! with '#', '%' or '!', empty lines ignored, any line ends.
void ReadSampleFile(const std::string& fileName, Vector<double>& xs,
                    Vector<double>& ys);

//! Second derivatives of the cubic spline through (x, y) with the end
//! slopes yp1 and ypn; a slope above 9.9e29 means a natural end.
void SplineSecondDerivatives(const Vector<double>& x, const Vector<double>& y,
                             double yp1, double ypn, Vector<double>& y2);

} // namespace Tessaron

#endif
