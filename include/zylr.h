/* zylr: numeric primitives for realistic rendering and volume processing.
 *
 * The one public header; it compiles as C99 and as C++.
 *
 * Statuses: every function returns a Status: 0 success, negative an error,
 * positive a warning. Each function checks its arguments in the order its
 * comment gives and returns at the first that fails; on an error, and on a
 * warning other than StatusDivisionByZero, nothing has been written.
 *
 * Memory: the caller owns every buffer, volume and record, allocates it and
 * frees it. The one exception is the KD tree: zylrKDTreeBuildAlloc allocates
 * the blob and zylrKDTreeFree releases it. Work buffers (resize, filter, warp)
 * are sized by their query function, need no alignment and hold nothing
 * between calls. The library keeps no state between calls.
 *
 * Not validated anywhere: the size of a caller's buffer (it must hold what
 * the comment says), the plane pointers inside a plane array (pSrc[z],
 * pDst[z]) and inside P3 arguments, row and plane steps of volumes (any sign
 * is used as given), and the contents of records passed by pointer beyond the
 * fields a comment lists.
 *
 * Threads: functions that run in parallel use OpenMP with the thread count of
 * the calling thread's omp_get_max_threads() at the time of the call
 * (OMP_NUM_THREADS, or omp_set_num_threads() before the call); they fork only
 * when the comment says and never change the caller's OpenMP settings. They
 * are zylrTriangleNormal_32f, zylrKDTreeBuildAlloc with KDBuildSAH (one thread
 * per axis, whatever the count), zylrResize_32f_C1V, zylrFilter_16s_C1PV and
 * the volume remap and warp. Results never depend on the thread count. A work
 * buffer must be queried under the same thread count as the call that uses it.
 * Every other function runs on the calling thread. All functions may be
 * called from several threads at once on disjoint outputs. */
#ifndef ZYLR_H
#define ZYLR_H

#include <stdint.h>

#if defined(__GNUC__)
#define ZYLR_API __attribute__((visibility("default")))
#else
#define ZYLR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status ---------------------------------------------------------- */

typedef int32_t Status;

enum {
  StatusOk = 0,
  StatusSplitMismatch = -2,
  StatusNoMemory = -4,
  StatusBadAlgorithm = -5,
  StatusBadSize = -6,
  StatusOutOfRange = -7,
  StatusNullPointer = -8,
  StatusBudgetExhausted = -9,
  StatusBadBuildParameter = -11,
  StatusBadStep = -14,
  StatusBadInterpolation = -22,
  StatusBadResizeFactor = -23,
  StatusBadChannelCount = -53,
  StatusBadCoefficients = -56,
  StatusRoiTooSmall = -57,
  StatusBadQuad = -58,
  /* warnings */
  StatusEmptyResult = 1,      /* the request covers no output element; nothing written */
  StatusDivisionByZero = 6,   /* zylrDiv_32f_C1IM met a zero divisor; all written */
  StatusQuadNotAffine = 28,   /* planar warp engine: a quadrangle no affine map gives */
  StatusRoiOutsideImage = 29, /* the region of interest lies outside the image */
  StatusNoOverlap = 30,       /* the mapped region misses the destination region */
  StatusVoiOutsideVolume = 40 /* the volume of interest starts outside the volume */
};

/* ---- Interpolation modes --------------------------------------------- */

typedef int32_t InterpolationMode;

enum {
  InterNearest = 1,
  InterLinear = 2,
  InterCubic = 4,      /* four-point Lagrange */
  InterBSpline = 5,
  InterCatmullRom = 6,
  InterBCCubic = 7,    /* B = 1/2, C = 3/10 */
  InterLanczos3 = 16,
  InterSmoothEdge = (-2147483647 - 1) /* bit 31, a flag */
};

/* ---- Shared records -------------------------------------------------- */

typedef struct VolumeSize {
  int32_t width, height, depth;
} VolumeSize;

typedef struct Cuboid {
  int32_t x, y, z, width, height, depth;
} Cuboid;

typedef struct VolumePoint {
  int32_t x, y, z;
} VolumePoint;

/* Forward map of the volume affine warp, row-major: source (x, y, z) goes to
 * (c00 x + c01 y + c02 z + c03, c10 x + ... + c13, c20 x + ... + c23). */
typedef struct AffineMatrix3x4 {
  double c00, c01, c02, c03, c10, c11, c12, c13, c20, c21, c22, c23;
} AffineMatrix3x4;

/* ---- Library frame --------------------------------------------------- */

typedef struct LibraryVersion {
  int32_t major;
  int32_t minor;
  int32_t update;
  int32_t build;
  char targetCode[4];    /* "j4" and two zero bytes */
  const char* name;      /* "zylRR SSE2 (j4)" */
  const char* version;   /* "major.minor.update (rBUILD)" */
  const char* buildDate; /* "Mon D YYYY" */
} LibraryVersion;

/* Never fails, never null, the same record on every call. */
ZYLR_API const LibraryVersion* zylrGetLibVersion(void);

/* ---- Ray tracing ----------------------------------------------------- */

/* KD-tree build algorithms (KDBuildParams.tag). */
enum {
  KDBuildSimple = 0x499D3DC2, /* one leaf holding every triangle */
  KDBuildSAH = 0x2D07705B     /* surface-area heuristic under a memory limit */
};

/* Scene box, written by zylrSetBoundBox_32f. */
typedef struct BoundBox {
  float minX, minY, minZ;
  float maxX, maxY, maxZ;
} BoundBox;

/* Caller's KD-tree build parameters. The one-leaf build reads tag and maxDepth. */
typedef struct KDBuildParams {
  int32_t tag;              /* KDBuildSimple or KDBuildSAH */
  uint32_t maxDepth;        /* at most 50 */
  float alpha;              /* SAH weight in [0, 1] */
  int32_t memLimitMB;       /* SAH memory limit in MiB, at least 32 */
  const BoundBox* clipBox;  /* optional SAH clip box, may be null */
} KDBuildParams;

/* One 8-byte node of the KD-tree blob; offsets inside are relative to the node.
 * w0 >= 0: inner node; bits 0-1 split axis, bits 3-30 byte offset to the
 *          children pair (below, above); w1 is the split coordinate as a float.
 * w0 < 0:  leaf; w1 == 0 empty, w1 > 0 that many triangle numbers listed at
 *          (node address - w0), w1 < 0 one to three numbers packed in the words. */
typedef struct KDNode {
  int32_t w0;
  int32_t w1;
} KDNode;

/* Per-triangle intersection record (40 bytes), filled by zylrTriangleAccelInit.
 * axes = (k << 4) | (u << 2) | v for the dominant normal axis k; 0 marks a
 * degenerate triangle that is never hit. */
typedef struct TriangleAccel {
  int32_t axes;
  float nu, ck, nv;
  float cu, cv;
  float e2u, e2v;
  float e1u, e1v;
} TriangleAccel;

/* What the intersection functions read; all three stay alive and unchanged
 * while rays are cast. */
typedef struct IntersectScene {
  const BoundBox* box;
  const TriangleAccel* accel;
  const KDNode* root;
} IntersectScene;

/* Builds a KD tree over the mesh (vertices: 3 floats each; triangles: 4 int32
 * each, the first three vertex numbers) and hands out the blob, which the
 * caller releases with zylrKDTreeFree. *pTreeSize receives its size in bytes.
 * Statuses in check order: StatusNullPointer (ppTree, vertices, triangles,
 * pTreeSize), StatusBadSize (nVert or nTri < 0), StatusNullPointer (params);
 * then by params->tag: KDBuildSimple: StatusBadBuildParameter (maxDepth > 50);
 * KDBuildSAH: StatusBadBuildParameter (maxDepth > 50, alpha < 0 or > 1),
 * StatusNoMemory (memLimitMB below 32), StatusBadSize (a vertex number outside
 * 0 .. nVert - 1), StatusNoMemory (the limit cannot cover the fixed charges, or
 * an allocation fails), StatusBudgetExhausted (the limit runs out while
 * building), StatusSplitMismatch (non-finite coordinates upset a split); any
 * other tag: StatusBadAlgorithm. Nothing is written on failure and nothing is
 * left allocated. The build runs one thread per split axis for large nodes;
 * the blob is the same for every thread count. */
ZYLR_API Status zylrKDTreeBuildAlloc(KDNode** ppTree, const float* vertices,
                                     const int32_t* triangles, int32_t nVert, int32_t nTri,
                                     int32_t* pTreeSize, const KDBuildParams* params);

/* Releases a tree from zylrKDTreeBuildAlloc; null is accepted. */
ZYLR_API void zylrKDTreeFree(KDNode* pTree);

/* Stores 40, the size of one TriangleAccel, in *pSize. */
ZYLR_API Status zylrTriangleAccelGetSize(int* pSize);

/* Fills records 0 .. nTri-1 (pAccel holds nTri * 40 bytes) from the mesh.
 * Checks nothing; always StatusOk. */
ZYLR_API Status zylrTriangleAccelInit(TriangleAccel* pAccel, const float* pVert,
                                      const int32_t* pTri, int nTri);

/* Box of vertices 0 .. nVert-1, widened by 1e-4 of its largest bound.
 * Statuses: StatusNullPointer (pVert, pBox). */
ZYLR_API Status zylrSetBoundBox_32f(const float* pVert, int nVert, BoundBox* pBox);

/* Unit normal of (A - C) x (B - C) per triangle, 3 floats each; (0, 0, 0) for
 * degenerate ones. Runs on the configured threads, one contiguous run of
 * triangles each; the same bits for every thread count. Checks nothing. */
ZYLR_API Status zylrTriangleNormal_32f(const float* pVert, const int32_t* pTri, float* pNorm,
                                       int nTri);

/* Ray blocks: width x height rays, row-major, one plane per component and no
 * row step. Ray i passes org + t * dir; dist[i] is the largest t searched on
 * input and the nearest hit's t on output; hit[0], hit[1] receive the weights
 * of the hit triangle's vertices A and B; trngl[i] the triangle number or -1.
 * Nothing is validated; every call returns StatusOk. */
ZYLR_API Status zylrIntersectMO_32f(const float* const org[3], const float* const dir[3],
                                    float* dist, float* const hit[2], int32_t* trngl,
                                    const IntersectScene* scene, int width, int height);

/* As zylrIntersectMO_32f with every ray starting at eye. */
ZYLR_API Status zylrIntersectEyeSO_32f(const float eye[3], const float* const dir[3],
                                       float* dist, float* const hit[2], int32_t* trngl,
                                       const IntersectScene* scene, int width, int height);

/* Occlusion of the segments point .. point + dir (0 < t < 1). Rays with
 * mask < 0 are skipped; occluder[i] receives a triangle found on the segment
 * or -1, and mask[i] becomes -1 when one is found. Reads no box. */
ZYLR_API Status zylrIntersectAnySO_32f(const float point[3], const float* const dir[3],
                                       int32_t* occluder, int32_t* mask, int width, int height,
                                       const IntersectScene* scene);

/* Up to depth successive surfaces along each ray from eye, in layers: element
 * (x, y) of layer j lies at j * width * height + y * width + x of dist, hit[0],
 * hit[1] and trngl. dist layer 0 is the search limit of the first surface;
 * layer j >= 1 holds the distance from the eye, so it may exceed that limit.
 * trngl is -1 in every layer without a hit; the first such layer beyond layer
 * 0 gets FLT_MAX in dist, and later ones keep the caller's dist and hit values.
 * Nothing is validated; every call returns StatusOk. */
ZYLR_API Status zylrIntersectMultipleSO_32f(const float eye[3], const float* const dir[3],
                                            float* dist, float* const hit[2], int32_t* trngl,
                                            int width, int height, int depth,
                                            const IntersectScene* scene);

/* Per-ray shading helpers.
 * Planar arrays of len elements, one per ray (RayBlock); a P3 argument is an
 * array of three plane pointers x, y, z; a mask (RayMask) value below zero marks
 * an inactive element. Single points (org, dX, dY, light, p, k) are three
 * floats shared by all elements. Checks: the listed pointers for null, in
 * order (StatusNullPointer, nothing written); then len < 1 writes nothing and
 * returns StatusOk. The plane pointers inside a P3 argument and the single
 * points are not checked. Each helper has a scalar path and a four-wide path,
 * taken when the streamed planes are 16-byte aligned and len is a multiple of 4
 * (per helper below); they give the same results except where noted. */

/* srcDst[c] += k[c] * src2[c] * src1 at active elements; inactive ones are kept.
 * Scalar path ((k*src2)*src1) + srcDst, four-wide path ((src2*src1)*k) + srcDst:
 * the two may differ in the last bit. Checks: src1, src2, mask, srcDst. */
ZYLR_API Status zylrAddMulMul_32f_AC1P3IM(const float k[3], const float* src1,
                                          const float* const* src2, const int32_t* mask,
                                          float* const* srcDst, int32_t len);

/* Eye-ray directions of a width x height block, element j*width + i:
 * dir[c] = (dY[c]*(j + q*s) + org[c]) + dX[c]*(i + p*r). When width is a
 * multiple of 4 a row base is advanced by dY per row instead: the same grid,
 * but the last bits may differ and the difference grows with the row count.
 * Checks: dir. */
ZYLR_API Status zylrCastEye_32f(const float org[3], const float dX[3], const float dY[3],
                                int32_t p, int32_t q, int32_t r, int32_t s, float* const* dir,
                                int32_t width, int32_t height);

/* refl = inc - norm * 2(inc.norm); 0 at inactive elements. The dot product is
 * summed (y + z) + x on the scalar path and (x + y) + z on the four-wide path
 * (len a multiple of 4). Checks: inc, mask, norm, refl. */
ZYLR_API Status zylrCastReflectionRay_32f(const float* const* inc, const int32_t* mask,
                                          const float* const* norm, float* const* refl,
                                          int32_t len);

/* Shadow segments from light to the hit points: h = (hit - light).norm, zero
 * below pi/1800 in size; where the mask is >= 0 and dotIn*h > 0: dotRay = |h|
 * and dir = hit - light (unnormalised, for zylrIntersectAnySO_32f). Every
 * other element gets dotRay = 0 and dir = 0; the mask becomes -1 where it was
 * >= 0. The first len - len%4 elements go four at a time, and there an element
 * that came in with a negative mask also leaves with -1; the last len%4 keep
 * their negative value. Checks: dotIn, norm, hit, mask, dir, dotRay. */
ZYLR_API Status zylrCastShadowSO_32f(const float light[3], const float* dotIn,
                                     const float* const* norm, const float* const* hit,
                                     int32_t* mask, float* dotRay, float* const* dir,
                                     int32_t len);

/* out = distance from p if it is >= 1, else 1.0; 1.0 at inactive elements.
 * A NaN distance gives NaN on the scalar path and 1.0 on the four-wide path.
 * Checks: pts, mask, out. */
ZYLR_API Status zylrDistAttenuationSO_32f_M(const float p[3], const float* const* pts,
                                            const int32_t* mask, float* out, int32_t len);

/* srcDst /= src at active elements, 0 at inactive ones. A zero divisor makes a
 * positive srcDst +inf, a negative one -inf and a zero or NaN srcDst the NaN
 * with bits 0xFFC00000; the call then returns StatusDivisionByZero after all
 * elements are written. Scalar only. Checks: src, mask, srcDst. */
ZYLR_API Status zylrDiv_32f_C1IM(const float* src, const int32_t* mask, float* srcDst,
                                 int32_t len);

/* dst = (a.x*b.x + a.y*b.y) + a.z*b.z; 0 at inactive elements.
 * Checks: a, b, mask, dst. */
ZYLR_API Status zylrDot_32f_P3C1M(const float* const* a, const float* const* b,
                                  const int32_t* mask, float* dst, int32_t len);

/* d = v.n; where d > 0 the normal n is negated and dot = -d, else dot = d, so
 * every active normal faces against v. Inactive: dot = 0, n kept.
 * Checks: v, mask, n, dot. */
ZYLR_API Status zylrDotChangeNorm_32f_IM(const float* const* v, const int32_t* mask,
                                         float* const* n, float* dot, int32_t len);

/* out[c] = org[c] + dir[c]*eps*dist, one origin per ray; 0 at inactive elements.
 * Scalar path ((dir*eps)*dist) + org, four-wide ((dir*dist)*eps) + org: the
 * last bit may differ. Checks: dist, mask, dir, out, org. */
ZYLR_API Status zylrHitPoint3DEpsM0_32f_M(const float* const* org, const float* const* dir,
                                          const float* dist, const int32_t* mask,
                                          float* const* out, int32_t len, float eps);

/* As zylrHitPoint3DEpsM0_32f_M with one shared origin.
 * Checks: dist, mask, dir, out. */
ZYLR_API Status zylrHitPoint3DEpsS0_32f_M(const float org[3], const float* const* dir,
                                          const float* dist, const int32_t* mask,
                                          float* const* out, int32_t len, float eps);

/* srcDst = (srcDst*src)*m with m = 1 at active and 0 at inactive elements, so an
 * inactive element becomes a zero with the sign of the product (NaN when the
 * product is infinite or NaN). Checks: src, mask, srcDst. */
ZYLR_API Status zylrMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst,
                                 int32_t len);

/* srcDst[c] = srcDst[c]*src; inactive elements as zylrMul_32f_C1IM, except on
 * the four-wide path (src, mask and the three planes aligned, len a multiple
 * of 4), which writes +0.0 there. Checks: src, mask, srcDst. */
ZYLR_API Status zylrMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst,
                                   int32_t len);

/* out[c] = trnglNorm[3t + c] for t = trngl >= 0, copied bit for bit; 0 where
 * t < 0 (no hit). Checks: trnglNorm, trngl, out. */
ZYLR_API Status zylrSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl,
                                       float* const* out, int32_t len);

/* Unit normal interpolated at the hit: w0 = hit[0], w1 = hit[1], w2 = 1-w0-w1
 * weigh the vertex normals numbered normIndex[t*indexStride + 0, 1, 2] of
 * triangle t = trngl; (0, 0, 0) where t < 0 or the squared length is below
 * FLT_EPSILON. The four-wide path normalises with a reciprocal square-root
 * estimate and one Newton step (last-bit differences) and also gives (0, 0, 0)
 * at a squared length of exactly FLT_EPSILON or NaN. Checks: vertNorm,
 * normIndex, trngl, hit, out. */
ZYLR_API Status zylrSurfSmoothNormal_32f(const float* vertNorm, const int32_t* normIndex,
                                         const int32_t* trngl, const float* const* hit,
                                         float* const* out, int32_t len, int32_t indexStride);

/* ---- Spherical harmonics --------------------------------------------- */

/* State of the spherical-harmonic evaluators, in one caller-provided block of
 * zylrSHGetSize_32f bytes (at least 4-byte aligned). The header holds pointers
 * into the block itself: do not copy or move a state after zylrSHInit_32f; it
 * is released as plain memory. Header: 16 bytes on 32-bit x86, 24 on x86-64;
 * the tables of an SHRecurrent state follow at fixed offsets from the block's
 * start (16 or 32 bytes). */
typedef struct SHState {
  uint32_t maxOrder; /* the order the state was built for */
  uint32_t type;     /* SHDirect or SHRecurrent */
  float* table1;     /* SHRecurrent: factors s of the recurrence; SHDirect: null */
  float* table2;     /* SHRecurrent: factors q of the recurrence; SHDirect: null */
} SHState;

enum {
  SHDirect = 0,    /* unrolled polynomials, double precision inside */
  SHRecurrent = 1, /* three-term recurrence over tables, single precision */
  SHMaxOrder = 15  /* highest order the evaluators and transforms serve */
};

/* Coefficients and basis values of one point: (L + 1)^2 floats, order l and
 * index m (-l <= m <= l) at position l^2 + l + m. Points are unit vectors in
 * three coordinate arrays; they are not normalised. A negative point count is
 * nothing to do (StatusOk), zero is StatusBadSize.
 * Statuses of the evaluators and transforms, in check order: StatusNullPointer
 * (each pointer argument in the order of the parameter list, then the plane
 * pointers of a three-plane argument), StatusBadSize (N == 0), StatusOutOfRange
 * (L above the state's order or above 15, or a state not made by
 * zylrSHInit_32f); N < 0 then returns StatusOk with nothing written.
 * zylrSHBand_32f, which has no state, tests L > 15 (StatusOutOfRange) before N.
 * zylrSHGetSize_32f and zylrSHInit_32f: StatusNullPointer (pSize, pState),
 * StatusBadSize (SHDirect with L > 15), StatusOutOfRange (an unknown type),
 * StatusBadSize (SHRecurrent above 23168). All of them run on the calling
 * thread. */

/* Bytes of a state for order L. SHDirect serves L <= 15; SHRecurrent any order
 * whose size fits a positive int32 (L <= 23168), else StatusBadSize. */
ZYLR_API Status zylrSHGetSize_32f(uint32_t L, int32_t type, int32_t* pSize);
ZYLR_API Status zylrSHInit_32f(SHState* pState, uint32_t L, int32_t type);

/* All bands 0..L at N points: (L + 1)^2 floats per point, point after point. */
ZYLR_API Status zylrSH_32f(const float* pX, const float* pY, const float* pZ, int32_t N,
                           float* pDst, uint32_t L, const SHState* pState);

/* Band L alone at N points: 2L + 1 floats per point, m = -L .. L. No state. */
ZYLR_API Status zylrSHBand_32f(const float* pX, const float* pY, const float* pZ, int32_t N,
                               float* pDst, uint32_t L);

/* Forward transforms accumulate sample x basis into the coefficients, point by
 * point, with no weighting: clear the coefficients first and fold quadrature
 * weights into the samples. C3: interleaved triples; P3: three arrays. */
ZYLR_API Status zylrSHTFwd_32f_C1I(const float* pX, const float* pY, const float* pZ,
                                   const float* pSrc, int32_t N, float* pSrcDstClm,
                                   uint32_t L, const SHState* pState);
ZYLR_API Status zylrSHTFwd_32f_C3P3I(const float* pX, const float* pY, const float* pZ,
                                     const float* pSrc, int32_t N,
                                     float* const pSrcDstClm[3], uint32_t L,
                                     const SHState* pState);
ZYLR_API Status zylrSHTFwd_32f_P3I(const float* pX, const float* pY, const float* pZ,
                                   const float* const pSrc[3], int32_t N,
                                   float* const pSrcDstClm[3], uint32_t L,
                                   const SHState* pState);

/* Inverse transforms: the value at each point is the dot product of the basis
 * there with the coefficients. */
ZYLR_API Status zylrSHTInv_32f_C1(const float* pSrcClm, uint32_t L, const float* pX,
                                  const float* pY, const float* pZ, float* pDst, int32_t N,
                                  const SHState* pState);
ZYLR_API Status zylrSHTInv_32f_P3(const float* const pSrcClm[3], uint32_t L, const float* pX,
                                  const float* pY, const float* pZ, float* const pDst[3],
                                  int32_t N, const SHState* pState);
ZYLR_API Status zylrSHTInv_32f_P3C3(const float* const pSrcClm[3], uint32_t L,
                                    const float* pX, const float* pY, const float* pZ,
                                    float* pDst, int32_t N, const SHState* pState);

/* ---- Volume resize --------------------------------------------------- */

/* Each axis maps separately: source coordinate s becomes s * factor + shift
 * (voxel units; voxel k covers [k, k + 1)). Volumes of interest and destination
 * regions are absolute voxel coordinates. Steps are in bytes, of any sign and
 * never validated. Modes: InterNearest, InterLinear, InterCubic, InterBSpline,
 * InterCatmullRom, InterBCCubic; no flag bits. */

/* The destination cuboid that srcVoi, the factors and the shifts produce;
 * *pDstVoi is written on StatusOk only. Statuses in check order:
 * StatusNullPointer (pDstVoi), StatusBadSize (srcVoi: x, y, z < 0 or an extent
 * <= 0), StatusBadResizeFactor (a factor <= 0), StatusBadInterpolation,
 * StatusEmptyResult (the cuboid would be empty). */
ZYLR_API Status zylrGetResizeCuboid(Cuboid srcVoi, Cuboid* pDstVoi, double xFactor,
                                    double yFactor, double zFactor, double xShift,
                                    double yShift, double zShift, int32_t interpolation);

/* Work-buffer bytes a resize of dstVoi needs: the whole buffer for the
 * configured thread count (not a size per thread); nChannel must be 1.
 * Statuses in check order: StatusNullPointer (pSize), StatusBadSize (srcVoi,
 * dstVoi), StatusBadChannelCount, StatusBadInterpolation, StatusBadSize (the
 * size does not fit an int32). */
ZYLR_API Status zylrResizeGetBufSize(Cuboid srcVoi, Cuboid dstVoi, int32_t nChannel,
                                     int32_t interpolation, int32_t* pSize);

/* Statuses of the six resizes, in check order: StatusNullPointer (pSrc, pDst,
 * pBuffer), StatusBadSize (srcSize extent <= 0, then srcVoi, then dstVoi with
 * a corner < 0 or an extent <= 0), StatusBadResizeFactor (a factor <= 0),
 * StatusBadInterpolation (not one of the six modes), StatusVoiOutsideVolume
 * (srcVoi's corner beyond the volume), StatusEmptyResult (a factor or shift
 * NaN or infinite, or no destination voxel of dstVoi has its centre in the
 * image of srcVoi). Only voxels of dstVoi whose centres lie in the image of
 * srcVoi are written. pBuffer holds zylrResizeGetBufSize bytes for the same
 * regions, mode and thread count. zylrResize_32f_C1V forks when every clipped
 * extent is at least 16 and more than one thread is configured; the others
 * run on the calling thread. */

/* Packed volumes: pSrc and pDst address voxel (0, 0, 0); row and plane steps. */
ZYLR_API Status zylrResize_8u_C1V(const uint8_t* pSrc, VolumeSize srcSize, int32_t srcStep,
                                  int32_t srcPlaneStep, Cuboid srcVoi, uint8_t* pDst,
                                  int32_t dstStep, int32_t dstPlaneStep, Cuboid dstVoi,
                                  double xFactor, double yFactor, double zFactor, double xShift,
                                  double yShift, double zShift, int32_t interpolation,
                                  uint8_t* pBuffer);
ZYLR_API Status zylrResize_16u_C1V(const uint16_t* pSrc, VolumeSize srcSize, int32_t srcStep,
                                   int32_t srcPlaneStep, Cuboid srcVoi, uint16_t* pDst,
                                   int32_t dstStep, int32_t dstPlaneStep, Cuboid dstVoi,
                                   double xFactor, double yFactor, double zFactor, double xShift,
                                   double yShift, double zShift, int32_t interpolation,
                                   uint8_t* pBuffer);
ZYLR_API Status zylrResize_32f_C1V(const float* pSrc, VolumeSize srcSize, int32_t srcStep,
                                   int32_t srcPlaneStep, Cuboid srcVoi, float* pDst,
                                   int32_t dstStep, int32_t dstPlaneStep, Cuboid dstVoi,
                                   double xFactor, double yFactor, double zFactor, double xShift,
                                   double yShift, double zShift, int32_t interpolation,
                                   uint8_t* pBuffer);

/* Plane arrays: pSrc[z] is source plane z (srcSize.depth of them), pDst[z]
 * destination plane z (planes up to the end of the written range); one row step. */
ZYLR_API Status zylrResize_8u_C1PV(const uint8_t* const pSrc[], VolumeSize srcSize,
                                   int32_t srcStep, Cuboid srcVoi, uint8_t* const pDst[],
                                   int32_t dstStep, Cuboid dstVoi, double xFactor,
                                   double yFactor, double zFactor, double xShift, double yShift,
                                   double zShift, int32_t interpolation, uint8_t* pBuffer);
ZYLR_API Status zylrResize_16u_C1PV(const uint16_t* const pSrc[], VolumeSize srcSize,
                                    int32_t srcStep, Cuboid srcVoi, uint16_t* const pDst[],
                                    int32_t dstStep, Cuboid dstVoi, double xFactor,
                                    double yFactor, double zFactor, double xShift, double yShift,
                                    double zShift, int32_t interpolation, uint8_t* pBuffer);
ZYLR_API Status zylrResize_32f_C1PV(const float* const pSrc[], VolumeSize srcSize,
                                    int32_t srcStep, Cuboid srcVoi, float* const pDst[],
                                    int32_t dstStep, Cuboid dstVoi, double xFactor,
                                    double yFactor, double zFactor, double xShift, double yShift,
                                    double zShift, int32_t interpolation, uint8_t* pBuffer);

/* ---- Volume remap ---------------------------------------------------- */

/* Plane-array volumes: pSrc[z] is source plane z (srcSize.depth of them);
 * pxMap[k], pyMap[k], pzMap[k] and pDst[k] are plane k of the maps and of the
 * destination (dstSize.depth of each). Destination voxel (i, j, k) reads the
 * absolute source position (x, y, z) at element i of row j of the three map
 * planes k and is written only when that position lies in srcVoi cut to the
 * source volume, bounds included (NaN is outside); every other voxel keeps its
 * value. Steps are in bytes, one for all source planes, one shared by the
 * three maps; the source step is used as whole elements rounded toward minus
 * infinity (a 16u step of 201 acts as 200 bytes). Modes: InterNearest (ties to
 * even), InterLinear, InterCubic, InterBSpline, InterCatmullRom, InterBCCubic;
 * no flag bits. Cubic modes run linear on a source under 4 voxels along any
 * axis, every mode runs nearest under 2. Results do not depend on the thread
 * count.
 *
 * Statuses in this order, nothing written on any of them: StatusNullPointer
 * (a null array pointer), StatusBadSize (an extent <= 0, a negative srcVoi
 * origin), StatusBadInterpolation, StatusVoiOutsideVolume (srcVoi origin at or
 * past the volume's far side). Steps are not checked for sources of two or
 * more planes.
 *
 * A source of one plane (srcSize.depth 1) remaps destination plane 0 only,
 * through the planar engine, which also checks the plane pointers
 * (StatusNullPointer), refuses InterBSpline and InterBCCubic
 * (StatusBadInterpolation) and steps <= 0 (StatusBadStep), answers
 * StatusRoiOutsideImage for an origin outside the plane, and never reads
 * pzMap's planes. */
ZYLR_API Status zylrRemap_8u_C1PV(const uint8_t* const pSrc[], VolumeSize srcSize,
                                  int32_t srcStep, Cuboid srcVoi, const float* const pxMap[],
                                  const float* const pyMap[], const float* const pzMap[],
                                  int32_t mapStep, uint8_t* const pDst[], int32_t dstStep,
                                  VolumeSize dstSize, int32_t interpolation);
ZYLR_API Status zylrRemap_16u_C1PV(const uint16_t* const pSrc[], VolumeSize srcSize,
                                   int32_t srcStep, Cuboid srcVoi, const float* const pxMap[],
                                   const float* const pyMap[], const float* const pzMap[],
                                   int32_t mapStep, uint16_t* const pDst[], int32_t dstStep,
                                   VolumeSize dstSize, int32_t interpolation);
ZYLR_API Status zylrRemap_32f_C1PV(const float* const pSrc[], VolumeSize srcSize,
                                   int32_t srcStep, Cuboid srcVoi, const float* const pxMap[],
                                   const float* const pyMap[], const float* const pzMap[],
                                   int32_t mapStep, float* const pDst[], int32_t dstStep,
                                   VolumeSize dstSize, int32_t interpolation);

/* ---- Volume affine warp ---------------------------------------------- */

/* Every voxel of dstVoi (absolute coordinates; pDst[z] is destination plane z,
 * with at least dstVoi.y + dstVoi.height rows of dstVoi.x + dstVoi.width
 * samples) receives the source sampled at its back-mapped position under the
 * inverse of *coeffs, when that position lies inside srcVoi cut to the source
 * volume (bounds included); every other voxel keeps its value. Modes:
 * InterNearest, InterLinear, InterCubic, InterBSpline, InterCatmullRom,
 * InterBCCubic, no flag bits; cubic modes run linear on volumes under 4 voxels
 * along an axis, every mode nearest under 2. StatusBadCoefficients for
 * matrices whose rows 1 and 2 are proportional in their first three columns,
 * or whose determinant lies in (-1e-10, 1e-10). A one-plane source warps plane
 * 0 in two dimensions under rows 0 and 1 (c02, c12 unused; modes 5 and 7
 * refused; StatusNoOverlap when dstVoi.z is not 0). Steps are in bytes and not
 * validated on volumes of two or more planes. pBuffer is never read and may
 * be null. */
ZYLR_API Status zylrWarpAffine_8u_C1PV(const uint8_t* const pSrc[], VolumeSize srcSize,
                                       int32_t srcStep, Cuboid srcVoi, uint8_t* const pDst[],
                                       int32_t dstStep, Cuboid dstVoi,
                                       const AffineMatrix3x4* coeffs, int32_t interpolation,
                                       uint8_t* pBuffer);
ZYLR_API Status zylrWarpAffine_16u_C1PV(const uint16_t* const pSrc[], VolumeSize srcSize,
                                        int32_t srcStep, Cuboid srcVoi, uint16_t* const pDst[],
                                        int32_t dstStep, Cuboid dstVoi,
                                        const AffineMatrix3x4* coeffs, int32_t interpolation,
                                        uint8_t* pBuffer);
ZYLR_API Status zylrWarpAffine_32f_C1PV(const float* const pSrc[], VolumeSize srcSize,
                                        int32_t srcStep, Cuboid srcVoi, float* const pDst[],
                                        int32_t dstStep, Cuboid dstVoi,
                                        const AffineMatrix3x4* coeffs, int32_t interpolation,
                                        uint8_t* pBuffer);

/* Work-buffer bytes of the volume affine warp: always 0 (written on StatusOk);
 * nChannels must be 1. */
ZYLR_API Status zylrWarpAffineGetBufSize(Cuboid srcVoi, Cuboid dstVoi, int32_t nChannels,
                                         int32_t interpolation, int32_t* pSize);

/* ---- Volume filter --------------------------------------------------- */

/* 3D convolution of a 16s volume by int32 taps (x fastest, then y, then z,
 * applied reversed in all three axes): destination voxel (x, y, z) receives
 * the sum of K(i, j, k) * src(x + ax - i, y + ay - j, z + az - k), divided by
 * divisor (any value but 0), rounded to nearest (ties to even) and saturated.
 * pSrc[z] addresses the source voxel lined up with destination voxel
 * (0, 0, z); the caller supplies every voxel the kernel reaches, also plane
 * entries below 0 and past the last destination plane. Steps are in bytes
 * (used as whole int16 elements, rounded down), the anchor any point.
 * Kernels of exactly 3x3x3 or 5x5x5 taps accumulate in single precision in
 * pBuffer (sized by zylrFilterGetBufSize under the same thread count, never
 * null for them); other kernels sum exactly in 64 bits and accept a null
 * pBuffer. Products of a sample and a tap wrap to 32 bits.
 * Statuses in check order: StatusNullPointer (pSrc, pDst, pKernel, then
 * pBuffer for a 3x3x3 or 5x5x5 kernel), StatusBadSize (dstSize, kernelSize
 * extents <= 0, divisor 0, a buffer that would not fit an int32). Destinations
 * of at least 16^3 voxels split their planes over the configured threads. */
ZYLR_API Status zylrFilter_16s_C1PV(const int16_t* const pSrc[], int32_t srcStep,
                                    int16_t* const pDst[], int32_t dstStep, VolumeSize dstSize,
                                    const int32_t* pKernel, VolumeSize kernelSize,
                                    VolumePoint anchor, int32_t divisor, uint8_t* pBuffer);

/* Work-buffer bytes of zylrFilter_16s_C1PV: the whole buffer for the
 * configured thread count; nChannels must be 1. Statuses in check order:
 * StatusNullPointer (pSize), StatusBadSize (dstSize, kernelSize extents <= 0),
 * StatusBadChannelCount, StatusBadSize (the size does not fit an int32). */
ZYLR_API Status zylrFilterGetBufSize(VolumeSize dstSize, VolumeSize kernelSize,
                                     int32_t nChannels, int32_t* pSize);

#ifdef __cplusplus
}
#endif

#endif /* ZYLR_H */
