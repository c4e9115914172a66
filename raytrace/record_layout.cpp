// The ray-tracing records cross the library boundary and are read by offset, so
// their layout is pinned here: exact sizes on 32-bit x86, same field order with
// native pointers on x86-64.
#include <cstddef>

#include "zylr.h"

static_assert(sizeof(KDNode) == 8, "KDNode is two 32-bit words");
static_assert(offsetof(KDNode, w1) == 4, "KDNode word order");

static_assert(sizeof(BoundBox) == 24, "BoundBox is six floats");
// Mins at 0, 4, 8 and maxes at 12, 16, 20 put an axis's max three floats after its min, the order
// the builder's six-float boxes use as box[axis] and box[axis + 3].
static_assert(offsetof(BoundBox, minX) == 0 && offsetof(BoundBox, maxX) == 12 &&
                  offsetof(BoundBox, maxZ) == 20,
              "BoundBox order: mins, then maxes");

// zylrTriangleAccelGetSize reports this size to callers and zylrTriangleAccelInit strides its
// output by it, so an extra field would shift every record after the first.
static_assert(sizeof(TriangleAccel) == 40, "TriangleAccel is ten 32-bit fields");
static_assert(offsetof(TriangleAccel, nu) == 4 && offsetof(TriangleAccel, ck) == 8 &&
                  offsetof(TriangleAccel, nv) == 12 && offsetof(TriangleAccel, cu) == 16 &&
                  offsetof(TriangleAccel, cv) == 20 && offsetof(TriangleAccel, e2u) == 24 &&
                  offsetof(TriangleAccel, e2v) == 28 && offsetof(TriangleAccel, e1u) == 32 &&
                  offsetof(TriangleAccel, e1v) == 36,
              "TriangleAccel field offsets");

// Four 32-bit words fill bytes 0 to 15, so clipBox lands on 16 with either pointer size; a fifth
// word would push it to 20 on 32-bit x86 but 24 on x86-64.
static_assert(offsetof(KDBuildParams, maxDepth) == 4 && offsetof(KDBuildParams, alpha) == 8 &&
                  offsetof(KDBuildParams, memLimitMB) == 12 &&
                  offsetof(KDBuildParams, clipBox) == 16,
              "KDBuildParams field offsets");
static_assert(offsetof(IntersectScene, accel) == sizeof(void*) &&
                  offsetof(IntersectScene, root) == 2 * sizeof(void*),
              "IntersectScene order: box, accel, root");

#if defined(__i386__)
static_assert(sizeof(KDBuildParams) == 20, "KDBuildParams is five 32-bit fields");
static_assert(sizeof(IntersectScene) == 12, "IntersectScene is three pointers");
#else
// 16 bytes of words plus an 8-byte pointer, without padding. Any target other than 32-bit x86
// takes this branch, so one with 4-byte pointers stops compiling here.
static_assert(sizeof(KDBuildParams) == 24, "KDBuildParams: four words and a pointer");
static_assert(sizeof(IntersectScene) == 3 * sizeof(void*), "IntersectScene is three pointers");
#endif
