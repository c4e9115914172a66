// Signal-vector helpers the other subsystems call with validated arguments.
// Each checks its arguments in the documented order and returns a Status.
#pragma once

#include <cstdint>

#include "zylr.h"

// Block copy and fill (byte kernels with 16-byte stores; non-temporal stores for
// blocks large against the largest cache). Source and destination must not overlap.
Status zylsCopy_32f(const float* pSrc, float* pDst, int32_t len);
Status zylsCopy_32s(const int32_t* pSrc, int32_t* pDst, int32_t len);
Status zylsZero_16s(int16_t* pDst, int32_t len);
Status zylsZero_32f(float* pDst, int32_t len);

// Element-wise arithmetic and dot product.
Status zylsAdd_32f_I(const float* pSrc, float* pSrcDst, int32_t len);
Status zylsMulC_32f(const float* pSrc, float val, float* pDst, int32_t len);
Status zylsMulC_32f_I(float val, float* pSrcDst, int32_t len);
Status zylsDotProd_32f(const float* pSrc1, const float* pSrc2, int32_t len, float* pDp);

// In-place ascending sort; finishes on NaN input.
Status zylsSortAscend_32f_I(float* pSrcDst, int32_t len);
