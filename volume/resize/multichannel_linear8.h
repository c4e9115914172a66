// Linear x and y passes for interleaved 8u pixels, in the fixed point of the 8u
// linear resize: Q14 weights, Q6 intermediate rows. Offsets are byte offsets of
// the left source pixel; a weight entry is an int32 holding {int16 w0 (low
// half), int16 w1 (high half)}. n >= 0 (0 writes nothing); every tap lies inside
// srcRow; out, r0, r1 and dst hold the whole run; no alignment is needed.
#pragma once

#include <cstdint>

// n pixels of three int16 channels: c = (left_c w0 + right_c w1 + 128) >> 8
// saturated to int16; the right pixel lies pixelBytes after the left one (4:
// four-byte pixels of which three channels are used; anything else: three-byte
// pixels).
void ownpi_RowLinear8px(const uint8_t* srcRow, int32_t n, int32_t pixelBytes, const int32_t* offsets,
                        const int32_t* weights, int16_t* out);

// The same for four-byte pixels with all four channels: four int16 per pixel.
void ownpi_RowLinear8px4(const uint8_t* srcRow, int32_t n, const int32_t* offsets, const int32_t* weights,
                         int16_t* out);

// n four-byte pixels from rows of three int16 per pixel: byte c (0..2) =
// (r0_c (16384 - w) + r1_c w + 0x80000) >> 20 saturated to 0..255; byte 3 of
// every dst pixel keeps its value. 0 <= w <= 16384.
void ownpi_ColLinear8px(uint8_t* dst, int32_t n, uint16_t w, const int16_t* r0, const int16_t* r1);
