/* Volume filter: a 3 x 3 x 3 box blur of a 16s volume given as an array of
 * plane pointers. The kernel reaches one voxel past every face, so the source
 * carries a one-voxel border and the plane array has an entry before the
 * first and after the last destination plane. */
#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

static int Ok(Status s, const char* what) {
  if (s != StatusOk) fprintf(stderr, "%s failed: status %d\n", what, (int)s);
  return s == StatusOk;
}

int main(void) {
  enum { W = 40, H = 30, D = 20, SW = W + 2, SH = H + 2, SD = D + 2 };
  const VolumeSize dstSize = {W, H, D}, kSize = {3, 3, 3};
  const VolumePoint anchor = {1, 1, 1}; /* the kernel's centre */
  int32_t taps[27], bufSize = 0;
  for (int i = 0; i < 27; ++i) taps[i] = 1;
  int16_t* src = malloc(sizeof(int16_t) * SW * SH * SD);
  int16_t* dst = malloc(sizeof(int16_t) * W * H * D);
  const int16_t* srcPlanes[SD];
  int16_t* dstPlanes[D];
  uint8_t* buf = NULL;
  int ok = src != NULL && dst != NULL;
  /* 3 x 3 x 3 kernels work in a buffer sized for the configured thread count. */
  ok = ok && Ok(zylrFilterGetBufSize(dstSize, kSize, 1, &bufSize), "zylrFilterGetBufSize");
  ok = ok && (buf = malloc((size_t)bufSize)) != NULL;
  if (ok) {
    for (int i = 0; i < SW * SH * SD; ++i) src[i] = (int16_t)(i % 7 == 0 ? 2700 : 0);
    /* srcPlanes[z] points at the source voxel under destination voxel
     * (0, 0, z - 1): one column and one row in from the border. */
    for (int z = 0; z < SD; ++z) srcPlanes[z] = src + (z * SH + 1) * SW + 1;
    for (int z = 0; z < D; ++z) dstPlanes[z] = dst + z * W * H;
    ok = Ok(zylrFilter_16s_C1PV(srcPlanes + 1, SW * (int)sizeof(int16_t), dstPlanes,
                                W * (int)sizeof(int16_t), dstSize, taps, kSize, anchor, 27, buf),
            "zylrFilter_16s_C1PV");
    if (ok) printf("blurred %dx%dx%d voxels; voxel (5, 5, 5) = %d\n", W, H, D, dst[(5 * H + 5) * W + 5]);
  }
  free(buf);
  free(dst);
  free(src);
  return ok ? 0 : 1;
}
