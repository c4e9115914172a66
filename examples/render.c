/* Ray-traced spheres on a ground plane, rendered the way an application would
 * use the library: the mesh is built here, then a surface-area-heuristic KD tree, the
 * per-triangle records, the scene box and the flat normals are prepared; the
 * eye rays come from zylrCastEye_32f, and every later step works on whole
 * planes of per-pixel values with the shading helpers: hit points, flat and
 * smooth normals, shadow segments through zylrIntersectAnySO_32f, distance
 * attenuation, one reflection bounce and masked arithmetic for the colour. */
#include "render.h"

#include <assert.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "zylr.h"

enum { kWidth = 320, kHeight = 240, kStacks = 12, kSlices = 24 };

typedef struct Mesh {
  float* vertices;    /* 3 per vertex */
  float* vertNorm;    /* 3 per vertex: the smooth normal there */
  int32_t* triangles; /* 4 per triangle */
  int32_t* object;    /* object number per triangle, for the colour */
  int nVert, nTri, capVert, capTri;
} Mesh;

static int AddVertex(Mesh* m, float x, float y, float z, float nx, float ny, float nz) {
  float* v = m->vertices + 3 * m->nVert;
  float* n = m->vertNorm + 3 * m->nVert;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  n[0] = nx;
  n[1] = ny;
  n[2] = nz;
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
      const float nx = (float)(sin(theta) * cos(phi)), ny = (float)cos(theta);
      const float nz = (float)(sin(theta) * sin(phi));
      AddVertex(m, cx + r * nx, cy + r * ny, cz + r * nz, nx, ny, nz);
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
  m.vertNorm = malloc(sizeof(float) * 3 * (size_t)m.capVert);
  m.triangles = malloc(sizeof(int32_t) * 4 * (size_t)m.capTri);
  m.object = malloc(sizeof(int32_t) * (size_t)m.capTri);
  if (!m.vertices || !m.vertNorm || !m.triangles || !m.object) return m;
  const int g0 = AddVertex(&m, -30, 0, -30, 0, 1, 0), g1 = AddVertex(&m, 30, 0, -30, 0, 1, 0);
  const int g2 = AddVertex(&m, 30, 0, 30, 0, 1, 0), g3 = AddVertex(&m, -30, 0, 30, 0, 1, 0);
  AddTriangle(&m, g0, g1, g2, 0);
  AddTriangle(&m, g0, g2, g3, 0);
  AddSphere(&m, -1.7f, 0.8f, 0.6f, 0.8f, 1);
  AddSphere(&m, 0.2f, 1.0f, 0.0f, 1.0f, 2);
  AddSphere(&m, 1.9f, 0.6f, -0.9f, 0.6f, 3);
  return m;
}

static const float kColour[4][3] = {{0.75f, 0.75f, 0.70f}, {0.85f, 0.25f, 0.20f},
                                    {0.25f, 0.55f, 0.85f}, {0.90f, 0.75f, 0.25f}};
/* Share of the colour that comes from the reflection: the middle sphere is a
 * mirror, the ground is a little glossy. */
static const float kReflectance[4] = {0.25f, 0.0f, 0.7f, 0.0f};
static const float kAmbient = 0.12f;
static const float kLightPower = 9.0f; /* diffuse light falls off as 1/distance */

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

static double Seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* Per-pixel planes; every plane is n floats (or int32) from one allocation,
 * so each one starts 16-byte aligned and the four-wide paths apply. */
typedef struct Frame {
  float *dir[3], *dist, *hit[2], *point[3], *flat[3], *smooth[3], *toLight[3];
  float *dotIn, *dotRay, *atten, *lambert, *shade[3], *base[3], *refl[3], *reflect;
  float *dist2, *hit2[2], *point2[3], *flat2[3], *toLight2[3], *dot2, *dotRay2, *atten2;
  float *colour2[3];
  int32_t *trngl, *lit, *reflMask, *trngl2, *lit2, *occluder;
} Frame;

enum { kFloatPlanes = 50, kIntPlanes = 6 };

static void CarveFrame(Frame* f, float* p, int32_t* q, int n) {
  float** fl[] = {&f->dir[0],      &f->dir[1],      &f->dir[2],      &f->dist,
                  &f->hit[0],      &f->hit[1],      &f->point[0],    &f->point[1],
                  &f->point[2],    &f->flat[0],     &f->flat[1],     &f->flat[2],
                  &f->smooth[0],   &f->smooth[1],   &f->smooth[2],   &f->toLight[0],
                  &f->toLight[1],  &f->toLight[2],  &f->dotIn,       &f->dotRay,
                  &f->atten,       &f->lambert,     &f->shade[0],    &f->shade[1],
                  &f->shade[2],    &f->base[0],     &f->base[1],     &f->base[2],
                  &f->refl[0],     &f->refl[1],     &f->refl[2],     &f->reflect,
                  &f->dist2,       &f->hit2[0],     &f->hit2[1],     &f->point2[0],
                  &f->point2[1],   &f->point2[2],   &f->flat2[0],    &f->flat2[1],
                  &f->flat2[2],    &f->toLight2[0], &f->toLight2[1], &f->toLight2[2],
                  &f->dot2,        &f->dotRay2,     &f->atten2,      &f->colour2[0],
                  &f->colour2[1],  &f->colour2[2]};
  int32_t** in[] = {&f->trngl, &f->lit, &f->reflMask, &f->trngl2, &f->lit2, &f->occluder};
  assert(sizeof fl / sizeof fl[0] == kFloatPlanes && sizeof in / sizeof in[0] == kIntPlanes);
  for (size_t k = 0; k < sizeof fl / sizeof fl[0]; ++k) *fl[k] = p + k * (size_t)n;
  for (size_t k = 0; k < sizeof in / sizeof in[0]; ++k) *in[k] = q + k * (size_t)n;
}

/* The input form of a triple of planes. */
static const float* const* In(float* const* planes) { return (const float* const*)planes; }

/* Lambert term cos / distance towards the light at the points of `pt`, with
 * `normal` turned towards the viewer; `mask` (a copy of the hit mask) ends up
 * >= 0 only where the light reaches the point. */
static void LightPoints(const Frame* f, const IntersectScene* scene, const float* light,
                        float* const* view, float* const* pt, float* const* normal, float* dotIn,
                        int32_t* mask, float* const* toLight, float* dotRay, float* atten,
                        float* lambert, int n) {
  /* The geometric normal decides the side: turned against the view ray. */
  zylrDotChangeNorm_32f_IM(In(view), mask, normal, dotIn, n);
  /* Segments light -> point where the light is on the viewer's side. */
  zylrCastShadowSO_32f(light, dotIn, In(normal), In(pt), mask, dotRay, toLight, n);
  zylrIntersectAnySO_32f(light, In(toLight), f->occluder, mask, kWidth, kHeight, scene);
  zylrDistAttenuationSO_32f_M(light, In(pt), mask, atten, n);
  /* lambert = |(p - light).n| / d / d = cos / d; 0 where shadowed. */
  memcpy(lambert, dotRay, sizeof(float) * (size_t)n);
  zylrDiv_32f_C1IM(atten, mask, lambert, n);
  zylrDiv_32f_C1IM(atten, mask, lambert, n);
}

/* lambert = cos / d with the smooth normal `ns` (turned towards the viewer)
 * where the light reaches (`lit` >= 0), 0 elsewhere. */
static void SmoothLambert(float* const* view, const int32_t* hitMask, float* const* ns,
                          float* dotView, float* const* toLight, const int32_t* lit,
                          const float* atten, float* lambert, int n) {
  zylrDotChangeNorm_32f_IM(In(view), hitMask, ns, dotView, n);
  zylrDot_32f_P3C1M(In(toLight), In(ns), lit, lambert, n); /* (p - light).ns */
  zylrDiv_32f_C1IM(atten, lit, lambert, n);
  zylrDiv_32f_C1IM(atten, lit, lambert, n);
  for (int i = 0; i < n; ++i) lambert[i] = lambert[i] < 0.0f ? -lambert[i] : 0.0f;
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
  float* planes = malloc(sizeof(float) * kFloatPlanes * (size_t)n);
  int32_t* ints = malloc(sizeof(int32_t) * kIntPlanes * (size_t)n);
  unsigned char* rgb = malloc((size_t)n * 3);
  BoundBox box;
  Frame f;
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
  CarveFrame(&f, planes, ints, n);

  const double t0 = Seconds();
  /* Eye rays through the pixel centres of a 50-degree view, tilted down a little:
   * dir(x, y) = corner + x * dX + y * dY. */
  const float eye[3] = {0.0f, 1.6f, -6.5f};
  const float light[3] = {-5.0f, 7.0f, -4.0f};
  const float scale = (float)tan(25.0 * 3.14159265358979323846 / 180.0) * 2.0f / kHeight;
  const float corner[3] = {(0.5f - kWidth / 2.0f) * scale, (kHeight / 2.0f - 0.5f) * scale - 0.12f,
                           1.0f};
  const float dX[3] = {scale, 0, 0}, dY[3] = {0, -scale, 0};
  zylrCastEye_32f(corner, dX, dY, 0, 0, 0, 0, f.dir, kWidth, kHeight);
  for (int i = 0; i < n; ++i) f.dist[i] = 1000.0f;
  zylrIntersectEyeSO_32f(eye, In(f.dir), f.dist, f.hit, f.trngl, &scene, kWidth, kHeight);

  /* Hit points pulled back a little towards the eye, so that a surface does not
   * shadow itself; normals of the hit triangles (the triangle numbers are the mask). */
  zylrHitPoint3DEpsS0_32f_M(eye, In(f.dir), f.dist, f.trngl, f.point, n, 0.9995f);
  zylrSurfFlatNormal_32f(normals, f.trngl, f.flat, n);
  zylrSurfSmoothNormal_32f(m.vertNorm, m.triangles, f.trngl, In(f.hit), f.smooth, n, 4);

  /* Direct light through the geometric normal, then the smooth normal for the
   * shading: lambert = cos / d with the smooth normal where the light reaches. */
  memcpy(f.lit, f.trngl, sizeof(int32_t) * (size_t)n);
  LightPoints(&f, &scene, light, f.dir, f.point, f.flat, f.dotIn, f.lit, f.toLight, f.dotRay,
              f.atten, f.lambert, n);
  SmoothLambert(f.dir, f.trngl, f.smooth, f.dotIn, f.toLight, f.lit, f.atten, f.lambert, n);

  /* Base colour and reflectance per pixel; the sky where nothing is hit. */
  for (int i = 0; i < n; ++i) {
    const int object = f.trngl[i] < 0 ? -1 : m.object[f.trngl[i]];
    for (int a = 0; a < 3; ++a) f.base[a][i] = object < 0 ? 0.0f : kColour[object][a];
    f.reflect[i] = object < 0 ? 0.0f : kReflectance[object];
    f.reflMask[i] = object >= 0 && kReflectance[object] > 0.0f ? 0 : -1;
  }

  /* shade = base * (ambient + power * lambert) * (1 - reflectance). */
  for (int a = 0; a < 3; ++a) memcpy(f.shade[a], f.base[a], sizeof(float) * (size_t)n);
  {
    const float ambient[3] = {kAmbient, kAmbient, kAmbient};
    const float power[3] = {kLightPower, kLightPower, kLightPower};
    for (int i = 0; i < n; ++i) f.dot2[i] = 1.0f - f.reflect[i];
    zylrMul_32f_C1P3IM(f.dot2, f.trngl, f.shade, n); /* base * (1 - reflectance) */
    for (int a = 0; a < 3; ++a) memset(f.colour2[a], 0, sizeof(float) * (size_t)n);
    for (int i = 0; i < n; ++i) f.atten2[i] = 1.0f;
    zylrAddMulMul_32f_AC1P3IM(ambient, f.atten2, In(f.shade), f.trngl, f.colour2, n);
    zylrAddMulMul_32f_AC1P3IM(power, f.lambert, In(f.shade), f.lit, f.colour2, n);
    for (int a = 0; a < 3; ++a) memcpy(f.shade[a], f.colour2[a], sizeof(float) * (size_t)n);
  }

  /* One reflection bounce from the glossy surfaces, about the smooth normal. */
  zylrCastReflectionRay_32f(In(f.dir), f.reflMask, In(f.smooth), f.refl, n);
  /* Where the eye ray grazes a facet (the sphere's outline), the smooth normal
   * can send the reflected ray into the facet it leaves, which then finds that
   * facet again and shows it dark. Reflect about the facet's own normal there
   * (it faces the viewer, so that reflection always leaves the surface). */
  zylrDot_32f_P3C1M(In(f.refl), In(f.flat), f.reflMask, f.dist2, n); /* dist2: scratch */
  {
    int dives = 0;
    for (int i = 0; i < n; ++i)
      if (f.reflMask[i] >= 0 && !(f.dist2[i] > 0.0f)) {
        for (int a = 0; a < 3; ++a) f.smooth[a][i] = f.flat[a][i];
        dives = 1;
      }
    if (dives) zylrCastReflectionRay_32f(In(f.dir), f.reflMask, In(f.smooth), f.refl, n);
  }
  for (int i = 0; i < n; ++i) f.dist2[i] = f.reflMask[i] < 0 ? 0.0f : 1000.0f; /* 0: not cast */
  zylrIntersectMO_32f(In(f.point), In(f.refl), f.dist2, f.hit2, f.trngl2, &scene, kWidth,
                      kHeight);
  zylrHitPoint3DEpsM0_32f_M(In(f.point), In(f.refl), f.dist2, f.trngl2, f.point2, n, 0.9995f);
  zylrSurfFlatNormal_32f(normals, f.trngl2, f.flat2, n);
  memcpy(f.lit2, f.trngl2, sizeof(int32_t) * (size_t)n);
  LightPoints(&f, &scene, light, f.refl, f.point2, f.flat2, f.dot2, f.lit2, f.toLight2,
              f.dotRay2, f.atten2, f.lambert, n);
  /* The flat normals are done with; smooth ones take their planes. */
  zylrSurfSmoothNormal_32f(m.vertNorm, m.triangles, f.trngl2, In(f.hit2), f.flat2, n, 4);
  SmoothLambert(f.refl, f.trngl2, f.flat2, f.dot2, f.toLight2, f.lit2, f.atten2, f.lambert, n);
  /* The reflected colour: the shaded hit, or the sky for a reflected miss. */
  for (int i = 0; i < n; ++i) {
    const int object = f.trngl2[i] < 0 ? -1 : m.object[f.trngl2[i]];
    for (int a = 0; a < 3; ++a) {
      static const float sky[3] = {0.45f, 0.60f, 0.95f};
      f.colour2[a][i] = object < 0 ? sky[a] * 0.8f : kColour[object][a];
    }
    f.atten2[i] = object < 0 ? 1.0f : kAmbient + kLightPower * f.lambert[i];
  }
  zylrMul_32f_C1P3IM(f.atten2, f.reflMask, f.colour2, n);
  {
    const float one[3] = {1.0f, 1.0f, 1.0f};
    zylrAddMulMul_32f_AC1P3IM(one, f.reflect, In(f.colour2), f.reflMask, f.shade, n);
  }
  const double t1 = Seconds();

  for (int i = 0; i < n; ++i) {
    float c[3];
    if (f.trngl[i] < 0) {
      const float sky = 0.55f + 0.35f * (1.0f - (float)(i / kWidth) / kHeight);
      c[0] = 0.45f * sky;
      c[1] = 0.60f * sky;
      c[2] = 0.95f * sky;
    } else {
      for (int a = 0; a < 3; ++a) c[a] = f.shade[a][i];
    }
    for (int a = 0; a < 3; ++a) rgb[3 * i + a] = ToByte(c[a]);
  }
  rc = WritePng(path, rgb, kWidth, kHeight);
  if (rc == 0)
    printf("rendered %d triangles into %s (%dx%d), %.1f ms per frame\n", m.nTri, path, kWidth,
           kHeight, 1e3 * (t1 - t0));

done:
  zylrKDTreeFree(tree);
  free(rgb);
  free(ints);
  free(planes);
  free(normals);
  free(accel);
  free(m.object);
  free(m.triangles);
  free(m.vertNorm);
  free(m.vertices);
  return rc;
}
