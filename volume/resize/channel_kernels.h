// One-row kernels for interleaved 8u, 16s and 32f pixels: copies that keep the
// alpha channel, copies between one channel and a four-channel row, masked
// copies, fills and masked fills. Each handles one run of consecutive pixels
// and checks nothing: the count is at least one pixel (a byte or sample count a
// whole number of pixels), source and destination do not overlap, and every
// pointer addresses the whole run. A mask holds one byte per pixel; a pixel is
// selected when its byte is not 0.
#pragma once

#include <cstdint>

enum class PixelLayout : int { C1 = 1, C3 = 3, C4 = 4 };

// Alpha-keeping copy of four-sample pixels; n counts samples (4 per pixel).
template <class T>
void AlphaKeepCopyRow(const T* src, T* dst, int32_t n);

// Copy between a one-channel row and channel 0 of a four-channel 8u row; n
// counts pixels. SrcStride / DstStride are 1 or 4 bytes.
template <int SrcStride, int DstStride>
void ChannelCopyRow8u(const uint8_t* src, uint8_t* dst, int32_t n);

// Masked copy and masked fill; n counts pixels. The fill reads its value for
// single pixels from the first pixel of pattern and, for whole steps, 16 (8u C1),
// 8 (16s C1), 4 (32f C1) or 24 (C3) bytes of it.
template <class T, PixelLayout L>
void MaskedCopyRow(const T* src, T* dst, int32_t n, const uint8_t* mask);
template <class T, PixelLayout L>
void MaskedSetRow(const T* pattern, T* dst, int32_t n, const uint8_t* mask);

// Fill; n counts bytes. pattern holds the pixel repeated from its first byte on,
// for at least the byte count SetRowPatternBytes gives (dst aligned to the
// sample size). nonTemporal != 0 streams the aligned body past the cache.
template <class T, PixelLayout L>
void SetRow(const T* pattern, T* dst, int32_t n, int32_t nonTemporal);

template <class T>
using AlphaKeepCopyKernel = void (*)(const T*, T*, int32_t);
using ChannelCopyKernel = void (*)(const uint8_t*, uint8_t*, int32_t);
template <class T>
using MaskedCopyKernel = void (*)(const T*, T*, int32_t, const uint8_t*);
template <class T>
using SetKernel = void (*)(const T*, T*, int32_t, int32_t);

inline constexpr AlphaKeepCopyKernel<uint8_t> owniCopy8u_AC4_J4 = &AlphaKeepCopyRow<uint8_t>;
inline constexpr AlphaKeepCopyKernel<int16_t> owniCopy16s_AC4_J4 = &AlphaKeepCopyRow<int16_t>;

inline constexpr ChannelCopyKernel owniCopy8u_C1C4_J4 = &ChannelCopyRow8u<1, 4>;
inline constexpr ChannelCopyKernel owniCopy8u_C4C1_J4 = &ChannelCopyRow8u<4, 1>;

inline constexpr MaskedCopyKernel<uint8_t> owniCopy_8u_C1M_J4 = &MaskedCopyRow<uint8_t, PixelLayout::C1>;
inline constexpr MaskedCopyKernel<uint8_t> owniCopy_8u_C3M_J4 = &MaskedCopyRow<uint8_t, PixelLayout::C3>;
inline constexpr MaskedCopyKernel<int16_t> owniCopy_16s_C1M_J4 = &MaskedCopyRow<int16_t, PixelLayout::C1>;
inline constexpr MaskedCopyKernel<int16_t> owniCopy_16s_C3M_J4 = &MaskedCopyRow<int16_t, PixelLayout::C3>;
inline constexpr MaskedCopyKernel<float> owniCopy_32f_C1M_J4 = &MaskedCopyRow<float, PixelLayout::C1>;
inline constexpr MaskedCopyKernel<float> owniCopy_32f_C3M_J4 = &MaskedCopyRow<float, PixelLayout::C3>;

inline constexpr MaskedCopyKernel<uint8_t> owniSet_8u_C1M_J4 = &MaskedSetRow<uint8_t, PixelLayout::C1>;
inline constexpr MaskedCopyKernel<uint8_t> owniSet_8u_C3M_J4 = &MaskedSetRow<uint8_t, PixelLayout::C3>;
inline constexpr MaskedCopyKernel<int16_t> owniSet_16s_C1M_J4 = &MaskedSetRow<int16_t, PixelLayout::C1>;
inline constexpr MaskedCopyKernel<int16_t> owniSet_16s_C3M_J4 = &MaskedSetRow<int16_t, PixelLayout::C3>;
inline constexpr MaskedCopyKernel<float> owniSet_32f_C1M_J4 = &MaskedSetRow<float, PixelLayout::C1>;
inline constexpr MaskedCopyKernel<float> owniSet_32f_C3M_J4 = &MaskedSetRow<float, PixelLayout::C3>;

inline constexpr SetKernel<uint8_t> owniSet_8u_C1_J4 = &SetRow<uint8_t, PixelLayout::C1>;
inline constexpr SetKernel<uint8_t> owniSet_8u_C3_J4 = &SetRow<uint8_t, PixelLayout::C3>;
inline constexpr SetKernel<uint8_t> owniSet_8u_C4_J4 = &SetRow<uint8_t, PixelLayout::C4>;
inline constexpr SetKernel<int16_t> owniSet_16s_C1_J4 = &SetRow<int16_t, PixelLayout::C1>;
inline constexpr SetKernel<int16_t> owniSet_16s_C3_J4 = &SetRow<int16_t, PixelLayout::C3>;
inline constexpr SetKernel<int16_t> owniSet_16s_C4_J4 = &SetRow<int16_t, PixelLayout::C4>;
inline constexpr SetKernel<float> owniSet_32f_C3_J4 = &SetRow<float, PixelLayout::C3>;
inline constexpr SetKernel<float> owniSet_32f_C4_J4 = &SetRow<float, PixelLayout::C4>;

// Pattern bytes a fill may read: its block plus the phase shift after aligning
// dst (at most 16 - sample size), or 16 for the 8u C1 form, which never shifts.
constexpr int SetRowPatternBytes(int sampleBytes, PixelLayout layout) {
  return (sampleBytes == 1 && layout == PixelLayout::C1) ? 16
         : layout == PixelLayout::C3                     ? 48 + 16 - sampleBytes
                                                         : 16 + 16 - sampleBytes;
}

// Dispatch rule shared by the kernels: p lies on a multiple of `alignment`
// (a power of two).
inline bool IsAlignedTo(const void* p, uintptr_t alignment) {
  return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
}
