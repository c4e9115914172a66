/*
 * Defines the do-nothing kernel that the driver recognizes by its address.
 */
#include "planar/warp/warp_family.h"

#include <cstdint>

void ownpi_WarpAffine_Unserved(const void*, void*, int32_t, int32_t, int32_t, int32_t,
                               const RowSpan*, const BackMatrix2x3*, int32_t, int32_t, float*) {}
