/* Volume affine warp: a 32 x 32 x 32 8u volume turned by 90 degrees about
 * the z axis. The matrix maps source to destination: (x, y, z) goes to
 * (31 - y, x, z). The volume is given as an array of plane pointers. */
#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

int main(void) {
  enum { N = 32 };
  uint8_t* src = malloc(N * N * N);
  uint8_t* dst = calloc(N * N * N, 1);
  const uint8_t* srcPlanes[N];
  uint8_t* dstPlanes[N];
  if (src == NULL || dst == NULL) return 1;
  for (int i = 0; i < N * N * N; ++i) src[i] = (uint8_t)(i % N * 8); /* ramp along x */
  for (int z = 0; z < N; ++z) srcPlanes[z] = src + z * N * N, dstPlanes[z] = dst + z * N * N;
  const VolumeSize size = {N, N, N};
  const Cuboid all = {0, 0, 0, N, N, N};
  const AffineMatrix3x4 turn = {0, -1, 0, N - 1, 1, 0, 0, 0, 0, 0, 1, 0};
  int32_t bufSize = -1;
  Status s = zylrWarpAffineGetBufSize(all, all, 1, InterLinear, &bufSize); /* 0: no buffer */
  if (s == StatusOk)
    s = zylrWarpAffine_8u_C1PV(srcPlanes, size, N, all, dstPlanes, N, all, &turn, InterLinear,
                               NULL);
  if (s == StatusOk) /* the ramp now runs along y: row 5 holds source column 5 */
    printf("warped %d^3 voxels; voxel (3, 5, 7) = %d\n", N, dst[(7 * N + 5) * N + 3]);
  else
    fprintf(stderr, "warp failed: status %d\n", (int)s);
  free(dst);
  free(src);
  return s == StatusOk ? 0 : 1;
}
