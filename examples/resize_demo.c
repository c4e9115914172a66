/* Volume resize: a synthetic 8u volume (spheres in a cube) resized with
 * nearest-neighbour, linear and Catmull-Rom interpolation; the middle slices
 * before and after are written as binary PGM images, and the linear and
 * Catmull-Rom slices side by side in one more. */
#include "resize_demo.h"

#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

/* Writes plane z of a packed 8u volume as a binary PGM image. */
static int WriteSlicePgm(const char* path, const uint8_t* volume, int width, int height,
                         int planeStep, int z) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return -1;
  fprintf(f, "P5\n%d %d\n255\n", width, height);
  const size_t n = (size_t)width * (size_t)height;
  const size_t written = fwrite(volume + (size_t)planeStep * (size_t)z, 1, n, f);
  return (fclose(f) == 0 && written == n) ? 0 : -1;
}

/* A dim cube with a brighter frame and four spheres of different levels. */
static void FillSpheres(uint8_t* v, int n) {
  const struct {
    double x, y, z, r;
    uint8_t level;
  } spheres[] = {
      {0.30, 0.30, 0.50, 0.18, 250}, {0.70, 0.35, 0.45, 0.14, 190},
      {0.45, 0.72, 0.55, 0.20, 140}, {0.75, 0.75, 0.50, 0.08, 220},
  };
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int edge = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
        uint8_t value = edge ? 90 : 30;
        for (size_t s = 0; s < sizeof spheres / sizeof spheres[0]; ++s) {
          const double dx = (x + 0.5) / n - spheres[s].x, dy = (y + 0.5) / n - spheres[s].y;
          const double dz = (z + 0.5) / n - spheres[s].z;
          if (dx * dx + dy * dy + dz * dz <= spheres[s].r * spheres[s].r) value = spheres[s].level;
        }
        v[((size_t)z * n + y) * n + x] = value;
      }
}

/* Resizes src (n^3) into dst with one mode; returns the status. */
static Status ResizeWith(int mode, const uint8_t* src, int n, uint8_t* dst, Cuboid dstVoi,
                         const double factor[3], uint8_t* buf) {
  const VolumeSize srcSize = {n, n, n};
  const Cuboid srcVoi = {0, 0, 0, n, n, n};
  const int w = dstVoi.width, h = dstVoi.height;
  return zylrResize_8u_C1V(src, srcSize, n, n * n, srcVoi, dst, w, w * h, dstVoi, factor[0],
                           factor[1], factor[2], 0, 0, 0, mode, buf);
}

/* Plane z of two packed volumes of w x h planes side by side, 8 columns apart. */
static int WriteSideBySidePgm(const char* path, const uint8_t* a, const uint8_t* b, int w, int h,
                              int z) {
  const int gap = 8, width = 2 * w + gap;
  uint8_t* img = malloc((size_t)width * (size_t)h);
  if (img == NULL) return -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = ((size_t)z * h + y) * w;
      img[(size_t)y * width + x] = x < w ? a[at + x] : (x < w + gap ? 0 : b[at + x - w - gap]);
    }
  const int rc = WriteSlicePgm(path, img, width, h, 0, 0);
  free(img);
  return rc;
}

/* dir/name into path (size bytes); 0 when it fits. */
static int JoinPath(char* path, size_t size, const char* dir, const char* name) {
  const int len = snprintf(path, size, "%s/%s", dir, name);
  return len >= 0 && (size_t)len < size ? 0 : -1;
}

int RunResizeDemo(const char* dir) {
  enum { n = 64 };
  const double factor[3] = {3.0, 2.5, 2.0};
  const Cuboid srcVoi = {0, 0, 0, n, n, n};
  Cuboid dstVoi;
  Status st = zylrGetResizeCuboid(srcVoi, &dstVoi, factor[0], factor[1], factor[2], 0, 0, 0,
                                  InterNearest);
  if (st != StatusOk) return (int)st;
  int32_t bufSize = 0;
  st = zylrResizeGetBufSize(srcVoi, dstVoi, 1, InterNearest, &bufSize);
  if (st != StatusOk) return (int)st;

  /* One buffer serves all modes: the cubic layout is the largest. */
  int32_t cubicSize = 0;
  st = zylrResizeGetBufSize(srcVoi, dstVoi, 1, InterCatmullRom, &cubicSize);
  if (st != StatusOk) return (int)st;
  if (cubicSize > bufSize) bufSize = cubicSize;

  const int w = dstVoi.width, h = dstVoi.height, d = dstVoi.depth;
  const size_t voxels = (size_t)w * h * d;
  uint8_t* src = malloc((size_t)n * n * n);
  uint8_t* dst = malloc(voxels);
  uint8_t* linear = malloc(voxels);
  uint8_t* cubic = malloc(voxels);
  uint8_t* buf = malloc((size_t)bufSize);
  int rc = -1;
  if (src != NULL && dst != NULL && linear != NULL && cubic != NULL && buf != NULL) {
    FillSpheres(src, n);
    st = ResizeWith(InterNearest, src, n, dst, dstVoi, factor, buf);
    if (st == StatusOk) st = ResizeWith(InterLinear, src, n, linear, dstVoi, factor, buf);
    if (st == StatusOk) st = ResizeWith(InterCatmullRom, src, n, cubic, dstVoi, factor, buf);
    printf("resize %dx%dx%d -> %dx%dx%d (nearest, linear, Catmull-Rom; %d bytes of work buffer):"
           " status %d\n",
           n, n, n, w, h, d, (int)bufSize, (int)st);
    rc = (int)st;
    if (st == StatusOk) {
      char before[4096], after[4096], both[4096];
      if (JoinPath(before, sizeof before, dir, "resize_before.pgm") != 0 ||
          JoinPath(after, sizeof after, dir, "resize_after.pgm") != 0 ||
          JoinPath(both, sizeof both, dir, "resize_linear_cubic.pgm") != 0 ||
          WriteSlicePgm(before, src, n, n, n * n, n / 2) != 0 ||
          WriteSlicePgm(after, dst, w, h, w * h, d / 2) != 0 ||
          WriteSideBySidePgm(both, linear, cubic, w, h, d / 2) != 0) {
        rc = -1;
      } else {
        printf("middle slices written to %s, %s (nearest) and\n"
               "%s (linear left, Catmull-Rom right)\n", before, after, both);
      }
    }
  }
  free(linear);
  free(cubic);
  free(src);
  free(dst);
  free(buf);
  return rc;
}
