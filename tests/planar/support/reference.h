// Double-precision references of the planar sampling rules, written from the
// mathematics: exact positions, exact blends, the rounding rule applied last.
#pragma once

#include <cmath>

namespace planar_test {

// The nearest pixel index of a position, halves rounded up (exact arithmetic;
// the kernels' single-precision sum decides near-ties, pinned separately).
inline int NearestIndex(double v) { return int(std::floor(v + 0.5)); }

}  // namespace planar_test
