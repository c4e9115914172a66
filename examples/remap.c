/* Volume remap: a 48 x 40 x 32 float volume turned by 20 degrees about the
 * z axis through its centre, with Catmull-Rom interpolation. The three maps
 * hold, for every destination voxel, the source position it reads; voxels
 * whose position falls outside the source keep the value they had (-1). */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

int main(void) {
  enum { W = 48, H = 40, D = 32, N = W * H * D };
  const VolumeSize size = {W, H, D};
  const Cuboid whole = {0, 0, 0, W, H, D};
  const double a = 20.0 * 3.14159265358979 / 180.0, cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
  float *src = malloc(sizeof(float) * N), *dst = malloc(sizeof(float) * N);
  float *xm = malloc(sizeof(float) * N), *ym = malloc(sizeof(float) * N);
  float *zm = malloc(sizeof(float) * N);
  const float *srcPlanes[D], *xPlanes[D], *yPlanes[D], *zPlanes[D];
  float* dstPlanes[D];
  int ok = src && dst && xm && ym && zm, outside = 0;
  for (int i = 0; ok && i < N; ++i) {
    const int x = i % W, y = i / W % H, z = i / (W * H);
    src[i] = (float)(x + 2 * y + 3 * z); /* a ramp */
    dst[i] = -1.0f;
    /* Destination voxel (x, y, z) reads the source turned back by a. */
    xm[i] = (float)(cx + cos(a) * (x - cx) + sin(a) * (y - cy));
    ym[i] = (float)(cy - sin(a) * (x - cx) + cos(a) * (y - cy));
    zm[i] = (float)z;
  }
  for (int z = 0; z < D; ++z) { /* plane z of every volume */
    srcPlanes[z] = src + z * W * H, dstPlanes[z] = dst + z * W * H;
    xPlanes[z] = xm + z * W * H, yPlanes[z] = ym + z * W * H, zPlanes[z] = zm + z * W * H;
  }
  if (ok) {
    /* Row steps in bytes: one for the source, one shared by the maps, one for
     * the destination. */
    const Status s = zylrRemap_32f_C1PV(srcPlanes, size, W * (int)sizeof(float), whole, xPlanes,
                                        yPlanes, zPlanes, W * (int)sizeof(float), dstPlanes,
                                        W * (int)sizeof(float), size, InterCatmullRom);
    ok = s == StatusOk;
    if (!ok) fprintf(stderr, "zylrRemap_32f_C1PV failed: status %d\n", (int)s);
  }
  for (int i = 0; ok && i < N; ++i) outside += dst[i] == -1.0f;
  if (ok)
    printf("turned %dx%dx%d voxels; %d kept their value; voxel (24, 20, 5) = %.3f\n", W, H, D,
           outside, dst[(5 * H + 20) * W + 24]);
  free(zm);
  free(ym);
  free(xm);
  free(dst);
  free(src);
  return ok ? 0 : 1;
}
