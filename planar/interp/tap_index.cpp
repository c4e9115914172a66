#include "planar/interp/tap_index.h"

#include <algorithm>

namespace planar {

namespace {

// Entries first - first + N - 1 clamped to 0..n-1; formed in 64 bits so a
// base at the int32 limits does not wrap.
template <int N>
void ClampedTaps(int64_t first, int32_t n, int32_t* list) {
  for (int k = 0; k < N; ++k) {
    const int64_t m = std::min<int64_t>(std::max<int64_t>(first + k, 0), int64_t(n) - 1);
    list[k] = static_cast<int32_t>(m);
  }
}

}  // namespace
}  // namespace planar

void setIndexCR(double v, int32_t n, int32_t* list) {
  planar::ClampedTaps<4>(int64_t(planar::TapBase(v)) - 1, n, list);
}

void setIndexL3(double v, int32_t n, int32_t* list) {
  planar::ClampedTaps<6>(int64_t(planar::TapBase(v)) - 2, n, list);
}
