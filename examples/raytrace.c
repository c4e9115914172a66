/* Ray tracing, from a mesh to shadows: per-triangle records, the scene box and
 * a KD tree over a small scene, one block of eye rays, hit points and normals,
 * then shadow segments towards a point light. Prints the picture as text:
 * '#' lit, '.' in shadow, ' ' nothing hit. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zylr.h"

enum { W = 64, H = 32, N = W * H };

static int Ok(Status s, const char* what) {
  if (s != StatusOk) fprintf(stderr, "%s failed: status %d\n", what, (int)s);
  return s == StatusOk;
}

int main(void) {
  /* A ground square and an octahedron above it: 3 floats per vertex, 4 int32
   * per triangle (three vertex numbers and one unused). */
  static const float vert[] = {-4, 0, -4, 4, 0,   -4, 4,  0,    4, -4, 0,    4,   0, 0.3f, 0,
                               0,  2, 0,  -1, 1.2f, 0, 1, 1.2f, 0, 0,  1.2f, -1, 0, 1.2f, 1};
  static const int32_t tri[] = {0, 1, 2, 0, 0, 2, 3, 0, 4, 6, 8, 0, 4, 8, 7, 0, 4, 7, 9, 0,
                                4, 9, 6, 0, 5, 8, 6, 0, 5, 7, 8, 0, 5, 9, 7, 0, 5, 6, 9, 0};
  const int nVert = 10, nTri = 10;
  const float eye[3] = {0, 1.5f, -5}, light[3] = {5, 4, 0};

  int accelSize = 0;
  zylrTriangleAccelGetSize(&accelSize);
  TriangleAccel* accel = malloc((size_t)accelSize * nTri);
  float* normals = malloc(sizeof(float) * 3 * nTri);
  float* f = malloc(sizeof(float) * 17 * N); /* 17 planes of N floats */
  int32_t* trngl = malloc(sizeof(int32_t) * 3 * N);
  KDNode* tree = NULL;
  int32_t treeSize = 0;
  BoundBox box;
  /* A surface-area-heuristic tree; small meshes need 81 MiB of build budget. */
  const KDBuildParams params = {KDBuildSAH, 20, 0.5f, 128, NULL};
  int ok = accel && normals && f && trngl;
  ok = ok && Ok(zylrTriangleAccelInit(accel, vert, tri, nTri), "zylrTriangleAccelInit");
  ok = ok && Ok(zylrSetBoundBox_32f(vert, nVert, &box), "zylrSetBoundBox_32f");
  ok = ok && Ok(zylrTriangleNormal_32f(vert, tri, normals, nTri), "zylrTriangleNormal_32f");
  ok = ok && Ok(zylrKDTreeBuildAlloc(&tree, vert, tri, nVert, nTri, &treeSize, &params),
                "zylrKDTreeBuildAlloc");
  if (ok) {
    const IntersectScene scene = {&box, accel, tree};
    float* dir[3] = {f, f + N, f + 2 * N};
    float* dist = f + 3 * N;
    float* hit[2] = {f + 4 * N, f + 5 * N};
    float* point[3] = {f + 6 * N, f + 7 * N, f + 8 * N};
    float* normal[3] = {f + 9 * N, f + 10 * N, f + 11 * N};
    float* toLight[3] = {f + 12 * N, f + 13 * N, f + 14 * N};
    float *dot = f + 15 * N, *dotRay = f + 16 * N;
    int32_t *mask = trngl + N, *occluder = trngl + 2 * N;

    /* Eye rays: direction of pixel (i, j) = corner + i * dX + j * dY; text
     * cells are twice as high as wide. */
    const float s = 1.2f / H, corner[3] = {-0.5f * s * (W / 2 - 0.5f), s * (H / 2 - 0.5f) - 0.2f, 1};
    const float dX[3] = {0.5f * s, 0, 0}, dY[3] = {0, -s, 0};
    ok = ok && Ok(zylrCastEye_32f(corner, dX, dY, 0, 0, 0, 0, dir, W, H), "zylrCastEye_32f");
    for (int i = 0; i < N; ++i) dist[i] = 100.0f; /* search limit */
    zylrIntersectEyeSO_32f(eye, (const float* const*)dir, dist, hit, trngl, &scene, W, H);

    /* Hit points a little in front of the surface (so it does not shadow
     * itself) and the hit triangles' normals; the triangle numbers are the mask. */
    ok = ok && Ok(zylrHitPoint3DEpsS0_32f_M(eye, (const float* const*)dir, dist, trngl, point, N,
                                            0.999f),
                  "zylrHitPoint3DEpsS0_32f_M");
    ok = ok && Ok(zylrSurfFlatNormal_32f(normals, trngl, normal, N), "zylrSurfFlatNormal_32f");
    /* Normals turned towards the viewer, then segments light -> point where the
     * light is on the viewer's side; the occlusion test clears the mask of
     * every point that another triangle hides from the light. */
    memcpy(mask, trngl, sizeof(int32_t) * N);
    ok = ok && Ok(zylrDotChangeNorm_32f_IM((const float* const*)dir, mask, normal, dot, N),
                  "zylrDotChangeNorm_32f_IM");
    ok = ok && Ok(zylrCastShadowSO_32f(light, dot, (const float* const*)normal,
                                       (const float* const*)point, mask, dotRay, toLight, N),
                  "zylrCastShadowSO_32f");
    zylrIntersectAnySO_32f(light, (const float* const*)toLight, occluder, mask, W, H, &scene);

    for (int j = 0; ok && j < H; ++j) {
      for (int i = 0; i < W; ++i) {
        const int k = j * W + i;
        putchar(trngl[k] < 0 ? ' ' : mask[k] >= 0 ? '#' : '.');
      }
      putchar('\n');
    }
    if (ok) printf("%d triangles, KD tree of %d bytes\n", nTri, (int)treeSize);
  }
  zylrKDTreeFree(tree);
  free(trngl);
  free(f);
  free(normals);
  free(accel);
  return ok ? 0 : 1;
}
