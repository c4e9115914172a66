// Perspective coordinate rows: the source coordinates of count consecutive
// destination pixels under a projective map, X_j = (xNumer0 + j xNumerStep) /
// D_j and Y_j = (yNumer0 + j yNumerStep) / D_j with D_j = denom0 + j
// denomStep. The x row goes to pXY[0 .. count - 1], the y row to
// pXY[count .. 2 count - 1], each value rounded to single precision; nothing
// else is written and count <= 0 writes nothing.
//
// Pixels go in pairs in two double lanes (even, odd) carried by additions of
// twice each step, never recomputed from j; one division serves a pair:
// q = 1 / (d_e d_o), r_e = q d_o, r_o = q d_e. An odd last pixel uses the even
// lane with r = 1 / d_e. A zero denominator gives whatever that arithmetic
// gives (infinities, or zero times infinity in its pair partner). The SSE2
// member gives the scalar member's bits.
#pragma once

#include <cstdint>

using PerspectiveRowFn = void(float* pXY, int32_t count, double denom0, double denomStep,
                              double xNumer0, double xNumerStep, double yNumer0, double yNumerStep);

PerspectiveRowFn WarpPCScalar;
PerspectiveRowFn WarpPCSse2;

constexpr PerspectiveRowFn* ownpi_WarpPC = &WarpPCSse2;
