// Scalar volume remap row kernels, one voxel at a time.
#include "volume/transform/remap_rows.h"

#include <cstdint>

// Family supplies the interpolation through its static Voxel template, so one loop serves every
// mode and the choice costs nothing per voxel.
template <class T, class Family>
void RemapRow(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t x0, int32_t x1, int32_t y0,
              int32_t y1, int32_t z0, int32_t z1, int32_t width, const float* xMapRow,
              const float* yMapRow, const float* zMapRow) {
  // Built once per row, since the bounds are the same for all its voxels.
  const RemapRowBox box(x0, x1, y0, y1, z0, z1);
  for (int32_t i = 0; i < width; ++i) {
    const float x = xMapRow[i], y = yMapRow[i], z = zMapRow[i];
    // The test must come before Voxel, which gets its source position straight from the maps. A
    // NaN coordinate counts as outside, so that voxel keeps its old value.
    if (box.Contains(x, y, z)) dstRow[i] = Family::template Voxel<T>(pSrc, srcStep, box, x, y, z);
  }
}

// The eighteen scalar twins.
template RemapRowSignature<uint8_t> RemapRow<uint8_t, NearestRows>;
template RemapRowSignature<uint8_t> RemapRow<uint8_t, TrilinearRows>;
// The four tricubic forms share the TricubicRows code and differ only in the table given as its
// template argument.
template RemapRowSignature<uint8_t> RemapRow<uint8_t, TricubicRowsC0>;
template RemapRowSignature<uint8_t> RemapRow<uint8_t, TricubicRowsC1>;
template RemapRowSignature<uint8_t> RemapRow<uint8_t, TricubicRowsC2>;
template RemapRowSignature<uint8_t> RemapRow<uint8_t, TricubicRowsC3>;
template RemapRowSignature<uint16_t> RemapRow<uint16_t, NearestRows>;
template RemapRowSignature<uint16_t> RemapRow<uint16_t, TrilinearRows>;
template RemapRowSignature<uint16_t> RemapRow<uint16_t, TricubicRowsC0>;
template RemapRowSignature<uint16_t> RemapRow<uint16_t, TricubicRowsC1>;
template RemapRowSignature<uint16_t> RemapRow<uint16_t, TricubicRowsC2>;
template RemapRowSignature<uint16_t> RemapRow<uint16_t, TricubicRowsC3>;
// RemapRow is defined only in this source file, so a new sample type or family must be added to
// this list before other files can link to it.
template RemapRowSignature<float> RemapRow<float, NearestRows>;
template RemapRowSignature<float> RemapRow<float, TrilinearRows>;
template RemapRowSignature<float> RemapRow<float, TricubicRowsC0>;
template RemapRowSignature<float> RemapRow<float, TricubicRowsC1>;
template RemapRowSignature<float> RemapRow<float, TricubicRowsC2>;
template RemapRowSignature<float> RemapRow<float, TricubicRowsC3>;
