// Two-dimensional copies of a region of rows, used by the nearest resize to
// repeat a destination plane. One byte-run kernel serves every element size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zylr.h"

// Region of a plane in elements.
struct ImageSize {
  int32_t width, height;
};

// Regions above this many bytes are copied with non-temporal stores.
constexpr int64_t kPlaneCopyStreamBytes = 0x100000;

// Copies nBytes from src to dst in ascending order: 64-byte blocks of aligned
// 16-byte stores (non-temporal and fenced when nonTemporal != 0), loads as wide
// as the source alignment allows, then 8/4/2/1-byte moves. No overlap.
void owniCopy_8u_C1_J4(const void* src, void* dst, ptrdiff_t nBytes, int nonTemporal);

// Copies roi.width elements of roi.height rows; steps in bytes, any sign.
// StatusNullPointer (pSrc first), StatusBadSize for an empty roi, else StatusOk.
Status zyliCopy_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                       ImageSize roi);
Status zyliCopy_16s_C1R(const int16_t* pSrc, int srcStep, int16_t* pDst, int dstStep,
                        ImageSize roi);
Status zyliCopy_16u_C1R(const uint16_t* pSrc, int srcStep, uint16_t* pDst, int dstStep,
                        ImageSize roi);
Status zyliCopy_32f_C1R(const float* pSrc, int srcStep, float* pDst, int dstStep, ImageSize roi);

// Whether a region goes to the kernel as one run: both steps equal the row length.
inline bool PlaneCopyIsOneRun(int64_t rowBytes, int srcStep, int dstStep) {
  return srcStep == rowBytes && dstStep == rowBytes;
}
