/* zylr: numeric primitives for realistic rendering and volume processing.
 *
 * The one public header. Every function works on caller-owned memory and
 * returns a Status (0 success, negative error, positive warning); on an error
 * or a warning other than StatusDivisionByZero nothing has been written.
 * Compiles as C99 and as C++. */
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
  StatusEmptyResult = 1,
  StatusDivisionByZero = 6,
  StatusQuadNotAffine = 28,
  StatusRoiOutsideImage = 29,
  StatusNoOverlap = 30,
  StatusVoiOutsideVolume = 40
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
 * Checks: pointers, counts, then params. Nothing is written on failure. */
ZYLR_API Status zylrKDTreeBuildAlloc(KDNode** ppTree, const float* vertices,
                                     const int32_t* triangles, int32_t nVert, int32_t nTri,
                                     int32_t* pTreeSize, const KDBuildParams* params);

/* Releases a tree from zylrKDTreeBuildAlloc; null is accepted. */
ZYLR_API void zylrKDTreeFree(KDNode* pTree);

/* Stores 40, the size of one TriangleAccel, in *pSize. */
ZYLR_API Status zylrTriangleAccelGetSize(int* pSize);

/* Fills records 0 .. nTri-1 from the mesh. Checks nothing; always StatusOk. */
ZYLR_API Status zylrTriangleAccelInit(TriangleAccel* pAccel, const float* pVert,
                                      const int32_t* pTri, int nTri);

/* Box of vertices 0 .. nVert-1, widened by 1e-4 of its largest bound. */
ZYLR_API Status zylrSetBoundBox_32f(const float* pVert, int nVert, BoundBox* pBox);

/* Unit normal of (A - C) x (B - C) per triangle, 3 floats each; (0, 0, 0) for
 * degenerate ones. Runs on the configured threads. */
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
 * nothing to do (StatusOk), zero is StatusBadSize. */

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
 * *pDstVoi is written on StatusOk only (StatusEmptyResult when it is empty). */
ZYLR_API Status zylrGetResizeCuboid(Cuboid srcVoi, Cuboid* pDstVoi, double xFactor,
                                    double yFactor, double zFactor, double xShift,
                                    double yShift, double zShift, int32_t interpolation);

/* Work-buffer bytes a resize of dstVoi needs under the configured thread count;
 * nChannel must be 1. StatusBadSize when the size does not fit an int32. */
ZYLR_API Status zylrResizeGetBufSize(Cuboid srcVoi, Cuboid dstVoi, int32_t nChannel,
                                     int32_t interpolation, int32_t* pSize);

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

#ifdef __cplusplus
}
#endif

#endif /* ZYLR_H */
