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

/* ---- Spherical harmonics --------------------------------------------- */

/* ---- Volume resize --------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* ZYLR_H */
