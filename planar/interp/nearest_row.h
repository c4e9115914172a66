// Row nearest-neighbour fetch: point k of a coordinate row (xRow[k], yRow[k],
// absolute source positions) copies the source pixel at (round(x), round(y))
// to destination pixel k, both coordinates rounded to nearest with ties to
// even (the processor's conversion; 2.5 -> 2, 3.5 -> 4). Named by element
// width (8, 16, 32 bits): the copy is raw bits, so one member serves every
// sample type of that width. Per pixel: C1 one element, C3 three, C4 four
// (one block), AC4 the first three (the fourth destination element keeps its
// value), P3 / P4 one element in each plane at the same offset.
//
// The clip members skip a point with x < x0, y < y0, x > x1 or y > y1 (single
// precision; bounds beyond 2^24 rounded toward the inside), NaN included: its
// destination pixel keeps its value. The plain members take every point; the
// caller guarantees that its rounded position lies inside the source plane
// (debug builds assert that it is not negative; nothing is clamped).
//
// Arguments: src is pixel (0, 0) (P3 / P4: the array of plane origins, one row
// step for all), dst the pixel of point 0 (P3 / P4: an array of pointers to
// element 0 of each plane row), both arrays only read. n <= 0 does nothing.
// The SSE2 members convert four points at once and give the scalar members'
// pixels.
#pragma once

#include <cstdint>

#include "planar/image.h"

template <class E, class L>
using RowNearestFn = void(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
                          const float* xRow, const float* yRow, int32_t n);
template <class E, class L>
using RowNearest = RowNearestFn<E, L>*;
template <class E, class L>
using RowNearestClipFn = void(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
                              const float* xRow, const float* yRow, int32_t n, int32_t x0,
                              int32_t y0, int32_t x1, int32_t y1);
template <class E, class L>
using RowNearestClip = RowNearestClipFn<E, L>*;

template <class E, class L>
RowNearestFn<E, L> InterVectorNNScalar;
template <class E, class L>
RowNearestFn<E, L> InterVectorNNSse2;
template <class E, class L>
RowNearestClipFn<E, L> InterVectorClipNNScalar;
template <class E, class L>
RowNearestClipFn<E, L> InterVectorClipNNSse2;

// ---- Named members -----------------------------------------------------------
constexpr RowNearest<uint8_t, planar::C1> ownpi_dInterVector_NN_8_C1 =
    &InterVectorNNSse2<uint8_t, planar::C1>;
constexpr RowNearest<uint8_t, planar::C3> ownpi_dInterVector_NN_8_C3 =
    &InterVectorNNSse2<uint8_t, planar::C3>;
constexpr RowNearest<uint8_t, planar::C4> ownpi_dInterVector_NN_8_C4 =
    &InterVectorNNSse2<uint8_t, planar::C4>;
constexpr RowNearest<uint8_t, planar::AC4> ownpi_dInterVector_NN_8_AC4 =
    &InterVectorNNSse2<uint8_t, planar::AC4>;
constexpr RowNearest<uint8_t, planar::P3> ownpi_dInterVector_NN_8_P3 =
    &InterVectorNNSse2<uint8_t, planar::P3>;
constexpr RowNearest<uint8_t, planar::P4> ownpi_dInterVector_NN_8_P4 =
    &InterVectorNNSse2<uint8_t, planar::P4>;
constexpr RowNearest<uint32_t, planar::C1> ownpi_dInterVector_NN_32_C1 =
    &InterVectorNNSse2<uint32_t, planar::C1>;
constexpr RowNearest<uint32_t, planar::C3> ownpi_dInterVector_NN_32_C3 =
    &InterVectorNNSse2<uint32_t, planar::C3>;
constexpr RowNearest<uint32_t, planar::C4> ownpi_dInterVector_NN_32_C4 =
    &InterVectorNNSse2<uint32_t, planar::C4>;
constexpr RowNearest<uint32_t, planar::AC4> ownpi_dInterVector_NN_32_AC4 =
    &InterVectorNNSse2<uint32_t, planar::AC4>;
constexpr RowNearest<uint32_t, planar::P3> ownpi_dInterVector_NN_32_P3 =
    &InterVectorNNSse2<uint32_t, planar::P3>;
constexpr RowNearest<uint32_t, planar::P4> ownpi_dInterVector_NN_32_P4 =
    &InterVectorNNSse2<uint32_t, planar::P4>;
constexpr RowNearest<uint16_t, planar::C1> ownpi_dInterVector_NN_16_C1 =
    &InterVectorNNSse2<uint16_t, planar::C1>;
constexpr RowNearest<uint16_t, planar::C3> ownpi_dInterVector_NN_16_C3 =
    &InterVectorNNSse2<uint16_t, planar::C3>;
constexpr RowNearest<uint16_t, planar::C4> ownpi_dInterVector_NN_16_C4 =
    &InterVectorNNSse2<uint16_t, planar::C4>;
constexpr RowNearest<uint16_t, planar::AC4> ownpi_dInterVector_NN_16_AC4 =
    &InterVectorNNSse2<uint16_t, planar::AC4>;
constexpr RowNearest<uint16_t, planar::P3> ownpi_dInterVector_NN_16_P3 =
    &InterVectorNNSse2<uint16_t, planar::P3>;
constexpr RowNearest<uint16_t, planar::P4> ownpi_dInterVector_NN_16_P4 =
    &InterVectorNNSse2<uint16_t, planar::P4>;

constexpr RowNearestClip<uint8_t, planar::C1> ownpi_dInterVectorClip_NN_8_C1 =
    &InterVectorClipNNSse2<uint8_t, planar::C1>;
constexpr RowNearestClip<uint8_t, planar::C3> ownpi_dInterVectorClip_NN_8_C3 =
    &InterVectorClipNNSse2<uint8_t, planar::C3>;
constexpr RowNearestClip<uint8_t, planar::C4> ownpi_dInterVectorClip_NN_8_C4 =
    &InterVectorClipNNSse2<uint8_t, planar::C4>;
constexpr RowNearestClip<uint8_t, planar::AC4> ownpi_dInterVectorClip_NN_8_AC4 =
    &InterVectorClipNNSse2<uint8_t, planar::AC4>;
constexpr RowNearestClip<uint8_t, planar::P3> ownpi_dInterVectorClip_NN_8_P3 =
    &InterVectorClipNNSse2<uint8_t, planar::P3>;
constexpr RowNearestClip<uint8_t, planar::P4> ownpi_dInterVectorClip_NN_8_P4 =
    &InterVectorClipNNSse2<uint8_t, planar::P4>;
constexpr RowNearestClip<uint32_t, planar::C1> ownpi_dInterVectorClip_NN_32_C1 =
    &InterVectorClipNNSse2<uint32_t, planar::C1>;
constexpr RowNearestClip<uint32_t, planar::C3> ownpi_dInterVectorClip_NN_32_C3 =
    &InterVectorClipNNSse2<uint32_t, planar::C3>;
constexpr RowNearestClip<uint32_t, planar::C4> ownpi_dInterVectorClip_NN_32_C4 =
    &InterVectorClipNNSse2<uint32_t, planar::C4>;
constexpr RowNearestClip<uint32_t, planar::AC4> ownpi_dInterVectorClip_NN_32_AC4 =
    &InterVectorClipNNSse2<uint32_t, planar::AC4>;
constexpr RowNearestClip<uint32_t, planar::P3> ownpi_dInterVectorClip_NN_32_P3 =
    &InterVectorClipNNSse2<uint32_t, planar::P3>;
constexpr RowNearestClip<uint32_t, planar::P4> ownpi_dInterVectorClip_NN_32_P4 =
    &InterVectorClipNNSse2<uint32_t, planar::P4>;
constexpr RowNearestClip<uint16_t, planar::C1> ownpi_dInterVectorClip_NN_16_C1 =
    &InterVectorClipNNSse2<uint16_t, planar::C1>;
constexpr RowNearestClip<uint16_t, planar::C3> ownpi_dInterVectorClip_NN_16_C3 =
    &InterVectorClipNNSse2<uint16_t, planar::C3>;
constexpr RowNearestClip<uint16_t, planar::C4> ownpi_dInterVectorClip_NN_16_C4 =
    &InterVectorClipNNSse2<uint16_t, planar::C4>;
constexpr RowNearestClip<uint16_t, planar::AC4> ownpi_dInterVectorClip_NN_16_AC4 =
    &InterVectorClipNNSse2<uint16_t, planar::AC4>;
constexpr RowNearestClip<uint16_t, planar::P3> ownpi_dInterVectorClip_NN_16_P3 =
    &InterVectorClipNNSse2<uint16_t, planar::P3>;
constexpr RowNearestClip<uint16_t, planar::P4> ownpi_dInterVectorClip_NN_16_P4 =
    &InterVectorClipNNSse2<uint16_t, planar::P4>;
