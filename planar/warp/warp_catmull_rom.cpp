// Scalar Catmull-Rom warp kernels: the body on the scalar point interpolators.
#include "planar/warp/warp_catmull_rom.h"

#include "planar/warp/warp_catmull_rom_body.h"

// Binds the shared Catmull-Rom body to the scalar point forms and adds no arithmetic of its own.
// That body walks the row spans, splits each accumulated position into a base index and a
// fraction, and passes both to the point sampler, which gets the destination rows and column. A
// change to stepping or rounding therefore belongs in the body, not here.
template <class T, class L>
void WarpCatmullRomScalar(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                        int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                        int32_t yMax, float* coords) {
  // coords is passed on only to fit the common kernel signature; the body leaves that parameter
  // unnamed and needs no coordinate buffer.
  warp::WarpCatmullRom<T, L, planar::PointFormsScalar>(src, dst, srcStep, dstStep, yFirst, yLast, spans,
                                                  back, xMax, yMax, coords);
}

// The header only declares this template, so a type and layout pair missing from this list would
// fail to link.
template warp::KernelBody WarpCatmullRomScalar<uint8_t, planar::C1>;
template warp::KernelBody WarpCatmullRomScalar<uint8_t, planar::C3>;
template warp::KernelBody WarpCatmullRomScalar<uint8_t, planar::AC4>;
template warp::KernelBody WarpCatmullRomScalar<uint8_t, planar::P3>;
template warp::KernelBody WarpCatmullRomScalar<uint8_t, planar::C4>;
template warp::KernelBody WarpCatmullRomScalar<uint8_t, planar::P4>;
template warp::KernelBody WarpCatmullRomScalar<uint16_t, planar::C1>;
template warp::KernelBody WarpCatmullRomScalar<uint16_t, planar::C3>;
template warp::KernelBody WarpCatmullRomScalar<uint16_t, planar::AC4>;
template warp::KernelBody WarpCatmullRomScalar<uint16_t, planar::P3>;
template warp::KernelBody WarpCatmullRomScalar<uint16_t, planar::C4>;
template warp::KernelBody WarpCatmullRomScalar<uint16_t, planar::P4>;
template warp::KernelBody WarpCatmullRomScalar<float, planar::C1>;
template warp::KernelBody WarpCatmullRomScalar<float, planar::C3>;
template warp::KernelBody WarpCatmullRomScalar<float, planar::AC4>;
template warp::KernelBody WarpCatmullRomScalar<float, planar::P3>;
template warp::KernelBody WarpCatmullRomScalar<float, planar::C4>;
template warp::KernelBody WarpCatmullRomScalar<float, planar::P4>;
