/* Ray-traced spheres on a ground plane: the mesh is built here, then a
 * surface-area-heuristic KD tree, the per-triangle records, the scene box and the flat
 * normals are prepared and the whole image is cast as one block of eye rays,
 * followed by one block of shadow segments towards the light. */
#include "render.h"

#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

enum { kWidth = 320, kHeight = 240, kStacks = 12, kSlices = 24 };

typedef struct Mesh {
  float* vertices;   /* 3 per vertex */
  int32_t* triangles; /* 4 per triangle */
  int32_t* object;   /* object number per triangle, for the colour */
  int nVert, nTri, capVert, capTri;
} Mesh;

static int AddVertex(Mesh* m, float x, float y, float z) {
  float* v = m->vertices + 3 * m->nVert;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  return m->nVert++;
}

static void AddTriangle(Mesh* m, int a, int b, int c, int object) {
  int32_t* t = m->triangles + 4 * m->nTri;
  t[0] = a;
  t[1] = b;
  t[2] = c;
  t[3] = 0;
  m->object[m->nTri++] = object;
}

static void AddSphere(Mesh* m, float cx, float cy, float cz, float r, int object) {
  const double pi = 3.14159265358979323846;
  const int first = m->nVert;
  for (int i = 0; i <= kStacks; ++i) {
    const double theta = pi * i / kStacks;
    for (int j = 0; j <= kSlices; ++j) {
      const double phi = 2 * pi * j / kSlices;
      AddVertex(m, cx + (float)(r * sin(theta) * cos(phi)), cy + (float)(r * cos(theta)),
                cz + (float)(r * sin(theta) * sin(phi)));
    }
  }
  for (int i = 0; i < kStacks; ++i)
    for (int j = 0; j < kSlices; ++j) {
      const int a = first + i * (kSlices + 1) + j, b = a + kSlices + 1;
      if (i > 0) AddTriangle(m, a, b, a + 1, object);  /* the poles need one triangle per slice */
      if (i < kStacks - 1) AddTriangle(m, a + 1, b, b + 1, object);
    }
}

static Mesh BuildScene(void) {
  Mesh m = {0};
  m.capVert = 3 * (kStacks + 1) * (kSlices + 1) + 4;
  m.capTri = 3 * 2 * kStacks * kSlices + 2;
  m.vertices = malloc(sizeof(float) * 3 * (size_t)m.capVert);
  m.triangles = malloc(sizeof(int32_t) * 4 * (size_t)m.capTri);
  m.object = malloc(sizeof(int32_t) * (size_t)m.capTri);
  if (!m.vertices || !m.triangles || !m.object) return m;
  const int g0 = AddVertex(&m, -30, 0, -30), g1 = AddVertex(&m, 30, 0, -30);
  const int g2 = AddVertex(&m, 30, 0, 30), g3 = AddVertex(&m, -30, 0, 30);
  AddTriangle(&m, g0, g1, g2, 0);
  AddTriangle(&m, g0, g2, g3, 0);
  AddSphere(&m, -1.7f, 0.8f, 0.6f, 0.8f, 1);
  AddSphere(&m, 0.2f, 1.0f, 0.0f, 1.0f, 2);
  AddSphere(&m, 1.9f, 0.6f, -0.9f, 0.6f, 3);
  return m;
}

static const float kColour[4][3] = {{0.75f, 0.75f, 0.70f}, {0.85f, 0.25f, 0.20f},
                                    {0.25f, 0.55f, 0.85f}, {0.90f, 0.75f, 0.25f}};

static int WritePng(const char* path, const unsigned char* rgb, int w, int h) {
  FILE* f = fopen(path, "wb");
  if (!f) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : NULL);
    fclose(f);
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb + (size_t)y * w * 3);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return fclose(f) != 0;
}

static unsigned char ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return (unsigned char)(255.0f * sqrtf(v) + 0.5f); /* rough gamma */
}

int RenderDemo(const char* path) {
  const int n = kWidth * kHeight;
  int rc = 1;
  Mesh m = BuildScene();
  KDNode* tree = NULL;
  int32_t treeSize = 0;
  int accelSize = 0;
  zylrTriangleAccelGetSize(&accelSize);
  TriangleAccel* accel = malloc((size_t)accelSize * (size_t)m.nTri);
  float* normals = malloc(sizeof(float) * 3 * (size_t)m.nTri);
  float* planes = malloc(sizeof(float) * 9 * (size_t)n);
  int32_t* ints = malloc(sizeof(int32_t) * 3 * (size_t)n);
  unsigned char* rgb = malloc((size_t)n * 3);
  BoundBox box;
  /* A small mesh needs 81 MiB of build budget; give it some room. */
  const KDBuildParams params = {KDBuildSAH, 30, 0.5f, 128, NULL};
  if (!m.object || !accel || !normals || !planes || !ints || !rgb) goto done;
  if (zylrKDTreeBuildAlloc(&tree, m.vertices, m.triangles, m.nVert, m.nTri, &treeSize, &params) !=
      StatusOk)
    goto done;
  zylrTriangleAccelInit(accel, m.vertices, m.triangles, m.nTri);
  zylrSetBoundBox_32f(m.vertices, m.nVert, &box);
  zylrTriangleNormal_32f(m.vertices, m.triangles, normals, m.nTri);
  const IntersectScene scene = {&box, accel, tree};

  /* Eye rays through the pixel centres of a 50-degree view. */
  float* dir[3] = {planes, planes + n, planes + 2 * n};
  float* dist = planes + 3 * n;
  float* hit[2] = {planes + 4 * n, planes + 5 * n};
  float* shadow[3] = {planes + 6 * n, planes + 7 * n, planes + 8 * n};
  int32_t* trngl = ints;
  int32_t* occluder = ints + n;
  int32_t* mask = ints + 2 * n;
  const float eye[3] = {0.0f, 1.6f, -6.5f};
  const float light[3] = {-5.0f, 7.0f, -4.0f};
  const float scale = (float)tan(25.0 * 3.14159265358979323846 / 180.0) * 2.0f / kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int i = y * kWidth + x;
      dir[0][i] = (x + 0.5f - kWidth / 2.0f) * scale;
      dir[1][i] = (kHeight / 2.0f - y - 0.5f) * scale - 0.12f;
      dir[2][i] = 1.0f;
      dist[i] = 1000.0f;
    }
  zylrIntersectEyeSO_32f(eye, (const float* const*)dir, dist, hit, trngl, &scene, kWidth, kHeight);

  /* Shadow segments from the light to just short of each hit point. */
  for (int i = 0; i < n; ++i) {
    mask[i] = trngl[i] < 0 ? -1 : 0;
    for (int a = 0; a < 3; ++a) {
      const float p = eye[a] + dist[i] * dir[a][i];
      shadow[a][i] = (p - light[a]) * 0.999f;
    }
  }
  zylrIntersectAnySO_32f(light, (const float* const*)shadow, occluder, mask, kWidth, kHeight,
                         &scene);

  /* Lambert shading with flat normals turned towards the eye. */
  for (int i = 0; i < n; ++i) {
    float c[3];
    if (trngl[i] < 0) {
      const float sky = 0.55f + 0.35f * (1.0f - (float)(i / kWidth) / kHeight);
      c[0] = 0.45f * sky;
      c[1] = 0.60f * sky;
      c[2] = 0.95f * sky;
    } else {
      const float* nrm = normals + 3 * trngl[i];
      float len = 0.0f, dotL = 0.0f;
      const float facing = nrm[0] * dir[0][i] + nrm[1] * dir[1][i] + nrm[2] * dir[2][i];
      const float side = facing > 0 ? -1.0f : 1.0f;
      for (int a = 0; a < 3; ++a) {
        len += shadow[a][i] * shadow[a][i];
        dotL -= side * nrm[a] * shadow[a][i];
      }
      float lit = dotL > 0.0f && occluder[i] < 0 ? dotL / sqrtf(len) : 0.0f;
      const float* base = kColour[m.object[trngl[i]]];
      for (int a = 0; a < 3; ++a) c[a] = base[a] * (0.15f + 0.85f * lit);
    }
    for (int a = 0; a < 3; ++a) rgb[3 * i + a] = ToByte(c[a]);
  }
  rc = WritePng(path, rgb, kWidth, kHeight);
  if (rc == 0) printf("rendered %d triangles into %s (%dx%d)\n", m.nTri, path, kWidth, kHeight);

done:
  zylrKDTreeFree(tree);
  free(rgb);
  free(ints);
  free(planes);
  free(normals);
  free(accel);
  free(m.object);
  free(m.triangles);
  free(m.vertices);
  return rc;
}
