/* Volume resize: a 32^3 8u volume enlarged to 64 x 48 x 40 voxels with
 * Catmull-Rom interpolation. The destination region comes from
 * zylrGetResizeCuboid and the work buffer's size from zylrResizeGetBufSize. */
#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

static int Ok(Status s, const char* what) {
  if (s != StatusOk) fprintf(stderr, "%s failed: status %d\n", what, (int)s);
  return s == StatusOk;
}

int main(void) {
  enum { n = 32 };
  const VolumeSize srcSize = {n, n, n};
  const Cuboid srcVoi = {0, 0, 0, n, n, n};
  const double fx = 2.0, fy = 1.5, fz = 1.25; /* source x goes to x * fx (no shift) */
  const int mode = InterCatmullRom;
  Cuboid dst;
  int32_t bufSize = 0;
  uint8_t *src = malloc(n * n * n), *out = NULL, *buf = NULL;
  int ok = src != NULL;
  ok = ok && Ok(zylrGetResizeCuboid(srcVoi, &dst, fx, fy, fz, 0, 0, 0, mode),
                "zylrGetResizeCuboid");
  /* The size is the whole buffer for the configured thread count. */
  ok = ok && Ok(zylrResizeGetBufSize(srcVoi, dst, 1, mode, &bufSize), "zylrResizeGetBufSize");
  if (ok) {
    /* dst is in absolute voxel coordinates; out addresses voxel (0, 0, 0). */
    const int w = dst.x + dst.width, h = dst.y + dst.height, d = dst.z + dst.depth;
    out = malloc((size_t)w * h * d);
    buf = malloc((size_t)bufSize);
    ok = out != NULL && buf != NULL;
    for (int i = 0; ok && i < n * n * n; ++i) /* a ramp along x with a bright core */
      src[i] = (uint8_t)(4 * (i % n) + ((i / n) % n > 12 && (i / n) % n < 20 ? 100 : 0));
    /* Row steps and plane steps in bytes. */
    ok = ok && Ok(zylrResize_8u_C1V(src, srcSize, n, n * n, srcVoi, out, w, w * h, dst, fx, fy, fz,
                                    0, 0, 0, mode, buf),
                  "zylrResize_8u_C1V");
    if (ok)
      printf("resized %dx%dx%d to %dx%dx%d (%d bytes of work buffer); voxel (10, 20, 5) = %d\n", n,
             n, n, dst.width, dst.height, dst.depth, (int)bufSize, out[(5 * h + 20) * w + 10]);
  }
  free(buf);
  free(out);
  free(src);
  return ok ? 0 : 1;
}
