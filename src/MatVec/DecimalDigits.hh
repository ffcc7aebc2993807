#ifndef TESSARON_MATVEC_DECIMALDIGITS_HH
#define TESSARON_MATVEC_DECIMALDIGITS_HH

#include <cstdint>

namespace Tessaron {

// Fast, correctly rounded conversions between doubles and decimal digits for
// the vector and matrix files, which outside programs exchange by the
// million. Both work with 128-bit truncated powers of ten and know how far
// their result can be off; where the exact value lies too close to a
// rounding boundary to decide (the exact ties, and fewer than one other
// case in 2^60) they decline, and the caller uses the C++ library's exact
// conversion.

//! The 17 significant digits of the finite, non-zero |x|, rounded to
//! nearest: |x| = digits * 10^(exponent - 16) within half a unit of the last
//! digit, digits in [10^16, 10^17). False (nothing set) for zeros,
//! infinities, NaNs and values too close to halfway between two digit
//! strings.
bool SeventeenDigits(double x, std::uint64_t& digits, int& exponent);

//! The double nearest to m * 10^q (m > 0) as value. False (value unset)
//! when that is too close to halfway between two doubles, or when the
//! result would not be a normal double (underflow, overflow, q outside
//! [-350, 350]).
bool DecimalToDouble(std::uint64_t m, int q, double& value);

} // namespace Tessaron

#endif
