// Our SAH build and SSE2 packet casts beside Embree 3 on the same scenes and
// the same ray blocks, one thread on both sides: Embree runs on a device
// created with threads=1 and isa=sse2, our casts run on the calling thread and
// our build once with its per-axis search threads and once with every fork
// declined. Scenes: a height field with spheres (582,944 triangles), a larger
// one (1,268,096) and a field of long thin needles on a smaller height field
// (380,000). Rays: 1024 x 1024 coherent eye rays and shadow segments from a
// light to just short of our eye-ray hits, in blocks of 8 x 8, 16 x 16 and
// 64 x 64 (each block's planes contiguous, as our exports take them). Embree
// casts the same blocks, tile by tile, through its single-ray, packet (4, 8,
// 16) and stream (AoS and pointer-SoA) calls; the summary compares with the
// fastest of them. Agreement: our hits against Embree's single-ray hits.
//
// Run with repetitions, e.g.
//   bench_raytrace_peer --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the summary printed at the end (medians, ratios of the same run).
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/raytrace/scenes.h"
#include "zylr.h"

namespace {

// A pass traces kRays = 1,048,576 rays, so one plane of 4-byte elements takes 4 MiB.
constexpr int kImage = 1024;
constexpr size_t kRays = static_cast<size_t>(kImage) * kImage;
constexpr float kEye[3] = {0.0f, 0.9f, -1.6f};
constexpr float kLight[3] = {1.2f, 2.5f, -0.8f};
// Reach of the eye rays on both sides: ResetEye stores it in dist and the Embree rays get it as
// tfar, so both search the same interval.
constexpr float kFar = 1000.0f;
// Each side has to divide kImage, so that the blocks cover the image exactly, and be a multiple of
// 4, because TileRay cuts a block into 4 x 4 tiles.
constexpr int kBlocks[] = {8, 16, 64};

// Our build: the depth and weight of the comparison, room enough for any scene here.
constexpr uint32_t kMaxDepth = 30;
constexpr float kAlpha = 0.5f;
constexpr int32_t kMemLimitMB = 3000;

enum SceneId { kTerrain, kLarge, kNeedles, kSceneCount };
const char* const kSceneNames[kSceneCount] = {"terrain", "large", "needles"};

// The totals work out as 2 x 500 x 500 + 36 x 2 x 24 x 48 = 582,944 for terrain, 2 x 760 x 760 +
// 49 x 2 x 24 x 48 = 1,268,096 for large and 2 x 200 x 200 + 300,000 = 380,000 for needles, which
// takes the default branch.
rt_bench::Mesh MakeScene(int id) {
  rt_bench::Mesh m;
  switch (id) {
    case kTerrain:
      m = rt_bench::MakeTerrain(500);
      rt_bench::AddSpheres(&m, 6, 0.34, 24, 48);
      break;
    case kLarge:
      m = rt_bench::MakeTerrain(760);
      rt_bench::AddSpheres(&m, 7, 1.7 / 6, 24, 48);
      break;
    default:
      m = rt_bench::MakeTerrain(200);
      rt_bench::AddNeedles(&m, 300000, 25);
      break;
  }
  return m;
}

// ---- Timing helpers ----------------------------------------------------------

double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double WallSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Process CPU time over wall time of the whole benchmark loop: about 1 when
// only one thread works.
struct ThreadUse {
  // Both clocks are read when the object is constructed, so it belongs right before the loop it
  // measures. Ratio() covers everything since then, including the stretches where the benchmark's
  // own timer is paused.
  double cpu0 = ProcessSeconds(), wall0 = WallSeconds();
  double Ratio() const { return (ProcessSeconds() - cpu0) / (WallSeconds() - wall0); }
};

// ---- Embree ------------------------------------------------------------------

RTCDevice Device() {
  // The device is created on the first call and shared from then on. A failed creation leaves no
  // device to query, so the error is read through a null handle and the process ends.
  static RTCDevice device = [] {
    RTCDevice d = rtcNewDevice("threads=1,isa=sse2,set_affinity=0");
    if (!d) {
      std::fprintf(stderr, "Embree device: error %d\n", rtcGetDeviceError(nullptr));
      std::exit(1);
    }
    std::fprintf(stderr,
                 "Embree %ld: native ray4 %ld, ray8 %ld, ray16 %ld, streams %ld, tasking %ld\n",
                 static_cast<long>(rtcGetDeviceProperty(d, RTC_DEVICE_PROPERTY_VERSION)),
                 static_cast<long>(rtcGetDeviceProperty(d, RTC_DEVICE_PROPERTY_NATIVE_RAY4_SUPPORTED)),
                 static_cast<long>(rtcGetDeviceProperty(d, RTC_DEVICE_PROPERTY_NATIVE_RAY8_SUPPORTED)),
                 static_cast<long>(rtcGetDeviceProperty(d, RTC_DEVICE_PROPERTY_NATIVE_RAY16_SUPPORTED)),
                 static_cast<long>(rtcGetDeviceProperty(d, RTC_DEVICE_PROPERTY_RAY_STREAM_SUPPORTED)),
                 static_cast<long>(rtcGetDeviceProperty(d, RTC_DEVICE_PROPERTY_TASKING_SYSTEM)));
    return d;
  }();
  return device;
}

// Embree reads vertices with 16-byte loads: the shared buffer has one float more.
RTCScene EmbreeScene(const rt_bench::Mesh& m, const std::vector<float>& padded) {
  // The scene comes back uncommitted. The caller runs rtcCommitScene, the step that builds the
  // acceleration structure, which lets EmbreeBuild time that step alone.
  RTCScene scene = rtcNewScene(Device());
  RTCGeometry g = rtcNewGeometry(Device(), RTC_GEOMETRY_TYPE_TRIANGLE);
  // Shared buffers are not copied: the mesh and the padded vertices must stay alive and in place
  // as long as the scene does. Vertices are 12 bytes apart, so a 16-byte load of the last one
  // reaches 4 bytes past the mesh's own data.
  rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, padded.data(), 0, 12,
                             static_cast<size_t>(m.nVert()));
  // A triangle takes four int32 values in our layout. The stride of 16 bytes makes Embree read the
  // first three as vertex indices and step over the fourth.
  rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, m.triangles.data(), 0,
                             16, static_cast<size_t>(m.nTri()));
  rtcCommitGeometry(g);
  rtcAttachGeometry(scene, g);
  // Attaching gave the scene its own reference to the geometry, so dropping ours here leaves the
  // scene as the owner.
  rtcReleaseGeometry(g);
  return scene;
}

// ---- Scenes --------------------------------------------------------------------

struct PeerScene {
  rt_bench::Mesh mesh;
  std::vector<float> padded;
  std::vector<TriangleAccel> accel;
  BoundBox box{};
  KDNode* tree = nullptr;
  RTCScene rtc = nullptr;
  // Holds pointers to this object's own box, accel and tree, so a PeerScene must not be copied or
  // moved once SceneOf has filled it in.
  IntersectScene view{};
  // The body runs before the members are destroyed, so the Embree scene is released while the mesh
  // and padded buffers it shares still exist.
  ~PeerScene() {
    zylrKDTreeFree(tree);
    if (rtc) rtcReleaseScene(rtc);
  }
};

// Used both for the tree that the casts walk and for the timed build, so the two have the same
// parameters. On success the caller owns the tree and hands it to zylrKDTreeFree.
Status BuildOurs(const rt_bench::Mesh& m, KDNode** tree, int32_t* size) {
  const KDBuildParams p{KDBuildSAH, kMaxDepth, kAlpha, kMemLimitMB, nullptr};
  return zylrKDTreeBuildAlloc(tree, m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(),
                              size, &p);
}

// Builds a scene on first use and keeps it for the rest of the process. The unique_ptr gives it a
// fixed address, so returned references and the pointers inside view stay valid when other scenes
// are added.
PeerScene& SceneOf(int id) {
  static std::unique_ptr<PeerScene> scenes[kSceneCount];
  std::unique_ptr<PeerScene>& s = scenes[id];
  if (s) return *s;
  s.reset(new PeerScene);
  s->mesh = MakeScene(id);
  const rt_bench::Mesh& m = s->mesh;
  // The padded copy must have its final size before EmbreeScene takes its data pointer, since a
  // later push_back could move the buffer.
  s->padded = m.vertices;
  s->padded.push_back(0.0f);
  s->accel.resize(static_cast<size_t>(m.nTri()));
  zylrTriangleAccelInit(s->accel.data(), m.vertices.data(), m.triangles.data(), m.nTri());
  zylrSetBoundBox_32f(m.vertices.data(), m.nVert(), &s->box);
  int32_t size = 0;
  if (BuildOurs(m, &s->tree, &size) != StatusOk) {
    std::fprintf(stderr, "%s: our build failed\n", kSceneNames[id]);
    std::exit(1);
  }
  s->view = IntersectScene{&s->box, s->accel.data(), s->tree};
  s->rtc = EmbreeScene(m, s->padded);
  rtcCommitScene(s->rtc);
  std::fprintf(stderr, "%s: %d triangles, %d vertices, our blob %d bytes\n", kSceneNames[id],
               m.nTri(), m.nVert(), size);
  return *s;
}

// ---- Rays ------------------------------------------------------------------------

// A 16-byte aligned plane of n elements.
template <class T>
struct Plane {
  std::vector<T> store;
  // Points into store's heap buffer. Move assignment hands that buffer over and keeps p right,
  // whereas a copy would get a buffer of its own with p still aimed at the source. Planes are
  // therefore filled in by assigning temporaries.
  T* p = nullptr;
  // The four spare elements pay for the alignment: with 4-byte elements at most three are skipped
  // to reach a multiple of 16 bytes, which leaves room for n.
  explicit Plane(size_t n = 0) : store(n + 4) {
    p = store.data();
    while (reinterpret_cast<uintptr_t>(p) & 15) ++p;
  }
  T& operator[](size_t i) { return p[i]; }
};

// Every plane of the image, laid out block after block: pixel (x, y) lies in
// block (x / side, y / side), row-major inside its block.
struct ImageRays {
  int scene = -1, side = 0;
  // dir holds the eye directions and seg the vectors from the light to the shadow end points. seg
  // is not normalised: parameter 0 is the light and 1 the end of the segment.
  Plane<float> dir[3], seg[3], dist, w0, w1;
  // A negative trngl is a miss and a non-negative occluder means blocked. In mask and maskInit, -1
  // switches a shadow ray off and 0 leaves it on.
  Plane<int32_t> trngl, occluder, mask, maskInit;
  ImageRays() = default;
  // The order matters: directions first, then one eye pass with our kernel, then the shadow
  // segments, which need the distances and triangles of that pass. Both sides' shadow casts thus
  // start from our hits.
  ImageRays(int sceneId, int blockSide) : scene(sceneId), side(blockSide) {
    for (auto* p : {&dir[0], &dir[1], &dir[2], &seg[0], &seg[1], &seg[2], &dist, &w0, &w1})
      *p = Plane<float>(kRays);
    for (auto* p : {&trngl, &occluder, &mask, &maskInit}) *p = Plane<int32_t>(kRays);
    for (int y = 0; y < kImage; ++y)
      for (int x = 0; x < kImage; ++x) {
        const size_t i = rt_bench::BlockLayoutIndex(x, y, side, kImage);
        float d[3];
        rt_bench::CameraDirection(x, y, kImage, d);
        for (int a = 0; a < 3; ++a) dir[a][i] = d[a];
      }
    ResetEye();
    CastEye();
    for (size_t i = 0; i < kRays; ++i) {
      // The end point lies at 0.999 of the hit distance: a hit at distance 2 gives a point 1.998
      // along the eye ray. Going the full way would let the surface that was hit count as its own
      // occluder.
      for (int a = 0; a < 3; ++a) seg[a][i] = (kEye[a] + dist[i] * 0.999f * dir[a][i]) - kLight[a];
      // An eye ray that missed has no surface point to light, so its segment is masked off
      // whatever seg holds.
      maskInit[i] = trngl[i] < 0 ? -1 : 0;
    }
  }
  size_t PerBlock() const { return static_cast<size_t>(side) * side; }
  // Divides evenly for the sides in use: 16,384 blocks of 8 x 8, 4,096 of 16 x 16 or 256 of 64 x
  // 64.
  size_t Blocks() const { return kRays / PerBlock(); }
  // dist carries the reach in and the hit distance out. Without this reset a second pass would
  // start from the distances the first one found.
  void ResetEye() { std::fill(dist.p, dist.p + kRays, kFar); }
  // maskInit is written in the constructor alone, so each shadow pass can start from the same set
  // of active rays.
  void ResetShadow() { std::copy(maskInit.p, maskInit.p + kRays, mask.p); }
  void CastEye() {
    const IntersectScene& v = SceneOf(scene).view;
    for (size_t b = 0; b < Blocks(); ++b) {
      // A block's rays are consecutive in each plane, so one offset moves all the plane pointers
      // to block b.
      const size_t i = b * PerBlock();
      const float* d[3] = {dir[0].p + i, dir[1].p + i, dir[2].p + i};
      float* hit[2] = {w0.p + i, w1.p + i};
      zylrIntersectEyeSO_32f(kEye, d, dist.p + i, hit, trngl.p + i, &v, side, side);
    }
  }
  void CastShadow() {
    const IntersectScene& v = SceneOf(scene).view;
    for (size_t b = 0; b < Blocks(); ++b) {
      const size_t i = b * PerBlock();
      const float* d[3] = {seg[0].p + i, seg[1].p + i, seg[2].p + i};
      zylrIntersectAnySO_32f(kLight, d, occluder.p + i, mask.p + i, side, side, &v);
    }
  }
  // Ray k of tile t: the order Embree's calls take the rays in. Tiles of 4 x 4
  // go row by row through each block, as ours do.
  size_t TileRay(size_t t, int k) const {
    // Returns an index into the block layout. With side 8, tile 5 and k = 6: four tiles per block
    // put it in block 1 as inBlock 1, two tiles per row give ty = 0 and tx = 1, and the ray is 64
    // + (0 + 1) x 8 + 4 + 2 = 78.
    const size_t tilesPerBlock = PerBlock() / 16;
    const size_t block = t / tilesPerBlock, inBlock = t % tilesPerBlock;
    const size_t tilesX = static_cast<size_t>(side) / 4;
    const size_t ty = inBlock / tilesX, tx = inBlock % tilesX;
    return block * PerBlock() + (4 * ty + k / 4) * side + 4 * tx + k % 4;
  }
};

// One set of planes at a time: the benchmarks of one scene and block size share it.
ImageRays& RaysFor(int scene, int side) {
  // Asking for another scene or side destroys the current planes, so a reference from an earlier
  // call must not be used after that.
  static std::unique_ptr<ImageRays> current;
  if (!current || current->scene != scene || current->side != side) {
    // Freeing the old set before building the new one keeps two sets from being in memory
    // together; the 13 planes of one set take about 52 MiB.
    current.reset();
    current.reset(new ImageRays(scene, side));
  }
  return *current;
}

// ---- Agreement -----------------------------------------------------------------------

struct Agreement {
  // The five counters after rays split the eye rays into disjoint cases, so they add up to rays;
  // the four after active do the same for the traced shadow segments. The distance figures cover
  // sameTriangle rays alone.
  size_t rays = 0, bothMiss = 0, sameTriangle = 0, otherTriangle = 0, oursOnly = 0, theirsOnly = 0;
  double maxRelDist = 0, sumRelDist = 0;
  size_t active = 0, bothBlocked = 0, bothOpen = 0, blockedOursOnly = 0, blockedTheirsOnly = 0;
};
// Keyed by scene id and filled by the first of our casts on a scene. A run filtered down to builds
// or Embree casts therefore prints no agreement.
std::map<int, Agreement> g_agreement;

void MeasureAgreement(int scene) {
  if (g_agreement.count(scene)) return;
  // dist and trngl already hold our eye hits, from the constructor or from a later eye benchmark
  // on the same planes, so just the shadow pass has to be run here.
  ImageRays& r = RaysFor(scene, 16);
  const PeerScene& s = SceneOf(scene);
  Agreement a;
  RTCIntersectContext ctx;
  rtcInitIntersectContext(&ctx);
  r.ResetShadow();
  r.CastShadow();
  for (size_t i = 0; i < kRays; ++i) {
    // Zeroing the record sets tnear, time and the flags to 0; the fields with other values follow.
    RTCRayHit h{};
    h.ray.org_x = kEye[0];
    h.ray.org_y = kEye[1];
    h.ray.org_z = kEye[2];
    h.ray.dir_x = r.dir[0][i];
    h.ray.dir_y = r.dir[1][i];
    h.ray.dir_z = r.dir[2][i];
    h.ray.tfar = kFar;
    h.ray.mask = 0xFFFFFFFFu;
    // Embree leaves geomID alone on a miss, so the invalid id must be in place before the call for
    // the test below to work.
    h.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(s.rtc, &ctx, &h);
    const bool theirs = h.hit.geomID != RTC_INVALID_GEOMETRY_ID, ours = r.trngl[i] >= 0;
    ++a.rays;
    if (!theirs && !ours) {
      ++a.bothMiss;
    } else if (theirs && !ours) {
      ++a.theirsOnly;
    } else if (ours && !theirs) {
      ++a.oursOnly;
    } else if (static_cast<int32_t>(h.hit.primID) == r.trngl[i]) {
      ++a.sameTriangle;
      // After a hit, tfar holds Embree's distance. The difference is taken relative to it, and
      // just when both sides name the same triangle, since distances to different triangles say
      // nothing about precision.
      const double rel = std::fabs(static_cast<double>(r.dist[i]) - h.ray.tfar) / h.ray.tfar;
      a.maxRelDist = std::max(a.maxRelDist, rel);
      a.sumRelDist += rel;
    } else {
      ++a.otherTriangle;
    }
    // Where our eye ray missed there is no shadow segment to compare, even if Embree had a hit.
    if (r.maskInit[i] < 0) continue;
    RTCRay sh{};
    sh.org_x = kLight[0];
    sh.org_y = kLight[1];
    sh.org_z = kLight[2];
    sh.dir_x = r.seg[0][i];
    sh.dir_y = r.seg[1][i];
    sh.dir_z = r.seg[2][i];
    // The direction is the whole vector from light to end point, so a reach of 1 stops exactly at
    // the segment's end.
    sh.tfar = 1.0f;
    sh.mask = 0xFFFFFFFFu;
    rtcOccluded1(s.rtc, &ctx, &sh);
    // rtcOccluded1 reports a blocked ray by setting tfar to minus infinity and otherwise leaves it
    // at 1, so the sign is the answer.
    const bool blockedTheirs = sh.tfar < 0, blockedOurs = r.occluder[i] >= 0;
    ++a.active;
    if (blockedTheirs && blockedOurs) {
      ++a.bothBlocked;
    } else if (!blockedTheirs && !blockedOurs) {
      ++a.bothOpen;
    } else if (blockedOurs) {
      ++a.blockedOursOnly;
    } else {
      ++a.blockedTheirsOnly;
    }
  }
  g_agreement[scene] = a;
}

// ---- Embree ray layouts ----------------------------------------------------------------

enum Variant { kSingle, kPacket4, kPacket8, kPacket16, kStreamAoS, kStreamSoA, kVariantCount };
const char* const kVariantNames[kVariantCount] = {"1", "4", "8", "16", "1M", "Np"};

enum CastKind { kEyeRays, kShadowSegments };

// Embree's packet calls by packet type.
void Intersect(const int* v, RTCScene s, RTCIntersectContext* c, RTCRayHit4* p) { rtcIntersect4(v, s, c, p); }
void Intersect(const int* v, RTCScene s, RTCIntersectContext* c, RTCRayHit8* p) { rtcIntersect8(v, s, c, p); }
void Intersect(const int* v, RTCScene s, RTCIntersectContext* c, RTCRayHit16* p) { rtcIntersect16(v, s, c, p); }
// The shadow calls take just the ray part of the packet, so both kinds of cast can keep their rays
// in the same containers.
void Occluded(const int* v, RTCScene s, RTCIntersectContext* c, RTCRayHit4* p) { rtcOccluded4(v, s, c, &p->ray); }
void Occluded(const int* v, RTCScene s, RTCIntersectContext* c, RTCRayHit8* p) { rtcOccluded8(v, s, c, &p->ray); }
void Occluded(const int* v, RTCScene s, RTCIntersectContext* c, RTCRayHit16* p) { rtcOccluded16(v, s, c, &p->ray); }

// The image's rays in the layout one Embree variant takes, with what a reset
// puts back before each pass.
struct EmbreeRays {
  // Selects which of the containers below the constructor fills; the others stay empty.
  int variant;
  CastKind cast;
  std::vector<RTCRayHit> single;    // kSingle, kStreamAoS: ray order of the tiles
  std::vector<RTCRayHit4> p4;       // one per tile row
  std::vector<RTCRayHit8> p8;       // one per two tile rows
  std::vector<RTCRayHit16> p16;     // one per tile
  std::vector<int32_t> valid;       // per ray, tile order: -1 traced, 0 not
  // kStreamSoA: planes of the block layout
  Plane<float> org[3], tnear, time, tfar, ng[3], u, v;
  Plane<uint32_t> rmask, id, flags, prim, geom, inst;
  // Borrowed from RaysFor, so no other scene or block size may be requested while this object is
  // in use.
  const ImageRays* rays;

  float FarOf(size_t tileOrder) const {
    if (cast == kEyeRays) return kFar;
    // The stream calls take no valid mask. A reach of minus infinity lies below tnear = 0, which
    // makes the interval empty and switches the ray off.
    return valid[tileOrder] ? 1.0f : -INFINITY;
  }

  EmbreeRays(int variantId, CastKind kind, const ImageRays& r) : variant(variantId), cast(kind), rays(&r) {
    const float* o = kind == kEyeRays ? kEye : kLight;
    const Plane<float>* d = kind == kEyeRays ? r.dir : r.seg;
    valid.resize(kRays);
    for (size_t t = 0; t < kRays / 16; ++t)
      for (int k = 0; k < 16; ++k) {
        const size_t i = r.TileRay(t, k);
        // The sign convention flips here: -1 means traced for Embree's valid mask, while maskInit
        // uses -1 for a ray that is off. Eye rays are all traced.
        valid[16 * t + k] = kind == kEyeRays || r.maskInit.p[i] >= 0 ? -1 : 0;
      }
    // Writes one lane of a packet of any width. tfar and geomID are left out because Reset sets
    // them before each pass.
    auto fill = [&](auto& pk, int lane, size_t i) {
      pk.ray.org_x[lane] = o[0];
      pk.ray.org_y[lane] = o[1];
      pk.ray.org_z[lane] = o[2];
      pk.ray.tnear[lane] = 0.0f;
      pk.ray.dir_x[lane] = d[0].p[i];
      pk.ray.dir_y[lane] = d[1].p[i];
      pk.ray.dir_z[lane] = d[2].p[i];
      pk.ray.time[lane] = 0.0f;
      pk.ray.mask[lane] = 0xFFFFFFFFu;
      pk.ray.id[lane] = 0;
      pk.ray.flags[lane] = 0;
    };
    switch (variant) {
      case kSingle:
      case kStreamAoS:
        single.resize(kRays);
        for (size_t t = 0; t < kRays / 16; ++t)
          for (int k = 0; k < 16; ++k) {
            const size_t i = r.TileRay(t, k);
            RTCRayHit& h = single[16 * t + k];
            h = RTCRayHit{};
            h.ray.org_x = o[0];
            h.ray.org_y = o[1];
            h.ray.org_z = o[2];
            h.ray.dir_x = d[0].p[i];
            h.ray.dir_y = d[1].p[i];
            h.ray.dir_z = d[2].p[i];
            h.ray.mask = 0xFFFFFFFFu;
          }
        break;
      case kPacket4:
        // Ray k of tile t goes to packet 4t + k / 4, lane k % 4: tile 3, ray 6 lands in packet 13,
        // lane 2. That is position 54 in tile order, the same as 16 x 3 + 6, so valid lines up
        // with the lanes.
        p4.resize(kRays / 4);
        for (size_t t = 0; t < kRays / 16; ++t)
          for (int k = 0; k < 16; ++k) fill(p4[4 * t + k / 4], k % 4, r.TileRay(t, k));
        break;
      case kPacket8:
        p8.resize(kRays / 8);
        for (size_t t = 0; t < kRays / 16; ++t)
          for (int k = 0; k < 16; ++k) fill(p8[2 * t + k / 8], k % 8, r.TileRay(t, k));
        break;
      case kPacket16:
        p16.resize(kRays / 16);
        for (size_t t = 0; t < kRays / 16; ++t)
          for (int k = 0; k < 16; ++k) fill(p16[t], k, r.TileRay(t, k));
        break;
      default:
        for (auto* p : {&org[0], &org[1], &org[2], &tnear, &time, &tfar, &ng[0], &ng[1], &ng[2], &u, &v})
          *p = Plane<float>(kRays);
        for (auto* p : {&rmask, &id, &flags, &prim, &geom, &inst}) *p = Plane<uint32_t>(kRays);
        // These planes follow the block layout rather than tile order. Directions are not copied,
        // because Cast points straight into the planes of ImageRays.
        for (size_t i = 0; i < kRays; ++i) {
          for (int a = 0; a < 3; ++a) org[a][i] = o[a];
          tnear[i] = time[i] = 0.0f;
          rmask[i] = 0xFFFFFFFFu;
          id[i] = flags[i] = 0;
        }
        break;
    }
    // Has to come last, since it writes into the containers sized above.
    Reset();
  }

  template <int W, class Packet>
  void ResetPackets(std::vector<Packet>& packets) {
    // k runs in tile order. W must equal the lane count of Packet, so that k / W and k % W find
    // the lane the constructor filled for that ray.
    for (size_t k = 0; k < kRays; ++k) {
      packets[k / W].ray.tfar[k % W] = FarOf(k);
      packets[k / W].hit.geomID[k % W] = RTC_INVALID_GEOMETRY_ID;
    }
  }

  template <int W, class Packet>
  void CastPackets(std::vector<Packet>& packets, RTCScene scene, RTCIntersectContext* ctx) {
    // Packet k owns the W entries of valid from W * k on, because both follow tile order.
    for (size_t k = 0; k < packets.size(); ++k) {
      if (cast == kEyeRays) {
        Intersect(&valid[W * k], scene, ctx, &packets[k]);
      } else {
        Occluded(&valid[W * k], scene, ctx, &packets[k]);
      }
    }
  }

  // tfar and the hit back to a pristine pass (untimed).
  void Reset() {
    switch (variant) {
      case kSingle:
      case kStreamAoS:
        for (size_t k = 0; k < kRays; ++k) {
          single[k].ray.tfar = FarOf(k);
          single[k].hit.geomID = RTC_INVALID_GEOMETRY_ID;
        }
        break;
      case kPacket4:
        ResetPackets<4>(p4);
        break;
      case kPacket8:
        ResetPackets<8>(p8);
        break;
      case kPacket16:
        ResetPackets<16>(p16);
        break;
      default:
        for (size_t i = 0; i < kRays; ++i) {
          // i is a block layout index here, whereas FarOf expects a position in tile order, so the
          // mask is looked up directly with the same result per ray.
          tfar[i] = cast == kEyeRays || rays->maskInit.p[i] >= 0 ? (cast == kEyeRays ? kFar : 1.0f) : -INFINITY;
          geom[i] = RTC_INVALID_GEOMETRY_ID;
        }
        break;
    }
  }

  // One pass over the image, block by block in the block layout's order.
  void Cast(RTCScene scene) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    // Tells Embree that neighbouring rays run close together; the single-ray variant keeps the
    // default context.
    if (variant != kSingle) ctx.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    const bool eye = cast == kEyeRays;
    const size_t perBlock = rays->PerBlock();
    switch (variant) {
      case kSingle:
        for (size_t k = 0; k < kRays; ++k) {
          if (eye) {
            // A single-ray call has no valid mask either, so shadow rays that are off are skipped
            // by the test on valid instead.
            rtcIntersect1(scene, &ctx, &single[k]);
          } else if (valid[k]) {
            rtcOccluded1(scene, &ctx, &single[k].ray);
          }
        }
        break;
      case kPacket4:
        CastPackets<4>(p4, scene, &ctx);
        break;
      case kPacket8:
        CastPackets<8>(p8, scene, &ctx);
        break;
      case kPacket16:
        CastPackets<16>(p16, scene, &ctx);
        break;
      case kStreamAoS:
        // Tile order finishes one block before the next, so the records from b to b + perBlock are
        // exactly one block, though ordered by tile inside it.
        for (size_t b = 0; b < kRays; b += perBlock) {
          if (eye) {
            rtcIntersect1M(scene, &ctx, &single[b], static_cast<unsigned>(perBlock), sizeof(RTCRayHit));
          } else {
            // Passes the address of the first ray but steps by the full RTCRayHit, so the hit part
            // of each record is skipped.
            rtcOccluded1M(scene, &ctx, &single[b].ray, static_cast<unsigned>(perBlock),
                          sizeof(RTCRayHit));
          }
        }
        break;
      default: {
        const Plane<float>* d = eye ? rays->dir : rays->seg;
        for (size_t b = 0; b < kRays; b += perBlock) {
          RTCRayHitNp h;
          h.ray = RTCRayNp{org[0].p + b, org[1].p + b, org[2].p + b, tnear.p + b,
                           d[0].p + b,  d[1].p + b,  d[2].p + b,  time.p + b,
                           tfar.p + b,  rmask.p + b, id.p + b,    flags.p + b};
          h.hit = RTCHitNp{ng[0].p + b, ng[1].p + b, ng[2].p + b, u.p + b, v.p + b,
                           prim.p + b,  geom.p + b,  {inst.p + b}};
          if (eye) {
            rtcIntersectNp(scene, &ctx, &h, static_cast<unsigned>(perBlock));
          } else {
            rtcOccludedNp(scene, &ctx, &h.ray, static_cast<unsigned>(perBlock));
          }
        }
        break;
      }
    }
  }
};

// ---- Benchmarks ----------------------------------------------------------------------

void SetRate(benchmark::State& state, const ThreadUse& use) {
  // The library multiplies the value by the iteration count and divides by the time: a pass of
  // 1,048,576 rays in 100 ms reads as about 10.49 Mrays/s.
  state.counters["Mrays/s"] = benchmark::Counter(static_cast<double>(kRays) * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = use.Ratio();
}

void OurCast(benchmark::State& state, int scene, int side, CastKind cast) {
  // Must run before RaysFor below: it asks for 16 x 16 planes and may destroy the current set,
  // which would leave the rays reference dangling.
  MeasureAgreement(scene);
  ImageRays& rays = RaysFor(scene, side);
  ThreadUse use;
  for (auto _ : state) {
    // The reset writes a full plane, so it is kept out of the timed part.
    state.PauseTiming();
    if (cast == kEyeRays) {
      rays.ResetEye();
    } else {
      rays.ResetShadow();
    }
    state.ResumeTiming();
    if (cast == kEyeRays) {
      rays.CastEye();
    } else {
      rays.CastShadow();
    }
    // Makes the compiler treat the result planes as read, so the stores of a pass cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  SetRate(state, use);
}

void EmbreeCast(benchmark::State& state, int scene, int side, CastKind cast, int variant) {
  ImageRays& r = RaysFor(scene, side);
  EmbreeRays e(variant, cast, r);
  RTCScene rtc = SceneOf(scene).rtc;
  ThreadUse use;
  for (auto _ : state) {
    state.PauseTiming();
    e.Reset();
    state.ResumeTiming();
    e.Cast(rtc);
    benchmark::ClobberMemory();
  }
  // Reading the error state once after the loop is enough, since the device keeps the first error
  // until it is queried.
  if (rtcGetDeviceError(Device()) != RTC_ERROR_NONE) state.SkipWithError("Embree reported an error");
  SetRate(state, use);
}

void OurBuild(benchmark::State& state, int scene, bool fork) {
  const rt_bench::Mesh& m = SceneOf(scene).mesh;
  const int levels = omp_get_max_active_levels();
  // With no active levels allowed, each OpenMP parallel region runs on the calling thread alone.
  if (!fork) omp_set_max_active_levels(0);
  ThreadUse use;
  for (auto _ : state) {
    KDNode* tree = nullptr;
    int32_t size = 0;
    if (BuildOurs(m, &tree, &size) != StatusOk) {
      state.SkipWithError("build failed");
      break;
    }
    // Freeing the tree is not part of the build time, though it still counts in the thread ratio.
    state.PauseTiming();
    zylrKDTreeFree(tree);
    state.ResumeTiming();
  }
  state.counters["threads"] = use.Ratio();
  // The setting is global, so it is put back, also after a failed build, or later benchmarks would
  // run without forking.
  omp_set_max_active_levels(levels);
}

void EmbreeBuild(benchmark::State& state, int scene) {
  PeerScene& s = SceneOf(scene);
  ThreadUse use;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh scene is needed per iteration, because committing an unchanged one again has nothing
    // to build. Creating and releasing it stays untimed.
    RTCScene rtc = EmbreeScene(s.mesh, s.padded);
    state.ResumeTiming();
    rtcCommitScene(rtc);
    state.PauseTiming();
    rtcReleaseScene(rtc);
    state.ResumeTiming();
  }
  state.counters["threads"] = use.Ratio();
}

// ---- Summary -------------------------------------------------------------------------

// What each registered name stands for, and the medians (or single results) seen.
struct Entry {
  std::string group;  // "eye terrain 8x8", "build terrain"
  std::string who;    // "zylr", "zylr 1 thread", "embree 16", ...
  bool build;
  // Stays at -1 until the reporter sees a result; the summary leaves out entries that still have
  // it, such as benchmarks removed by a filter.
  double value = -1;  // Mrays/s, or ms for builds
};
std::map<std::string, Entry> g_entries;
// The map sorts by name, so the order of registration is kept here for the printout.
std::vector<std::string> g_order;

// Passes the runs on to the normal console output and also picks one figure per benchmark for
// PrintSummary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      // With repetitions the median is the figure kept, and the single repetitions are dropped by
      // the next test. Without them the one plain run is taken.
      if (aggregate && run.aggregate_name != "median") continue;
      if (!aggregate && run.repetitions > 1) continue;
      // function_name is the name as registered, without suffixes such as the real-time marker, so
      // it matches the key stored by Register.
      auto it = g_entries.find(run.run_name.function_name);
      if (it == g_entries.end()) continue;
      Entry& e = it->second;
      if (e.build) {
        // Given in the benchmark's own unit, which Register sets to milliseconds.
        e.value = run.GetAdjustedRealTime();
      } else {
        auto c = run.counters.find("Mrays/s");
        if (c != run.counters.end()) e.value = c->second.value;
      }
    }
  }
};

void PrintSummary() {
  std::printf("\nSummary (medians; cast ratio = ours / fastest Embree call, above 1 is faster;\n"
              "build ratio = our time / Embree's, below 1 is faster)\n");
  std::map<std::string, std::vector<const Entry*>> groups;
  std::vector<std::string> groupOrder;
  for (const std::string& name : g_order) {
    const Entry& e = g_entries[name];
    // Groups are listed in the order they first appear, so the summary follows registration.
    if (!groups.count(e.group)) groupOrder.push_back(e.group);
    groups[e.group].push_back(&e);
  }
  for (const std::string& g : groupOrder) {
    const std::vector<const Entry*>& es = groups[g];
    const Entry* best = nullptr;
    for (const Entry* e : es) {
      // rfind from position 0 is a prefix test, so it accepts \"embree\" as well as \"embree 16\".
      if (e->value < 0 || e->who.rfind("embree", 0) != 0) continue;
      // Best means the shortest time for builds and the highest rate for casts.
      if (!best || (e->build ? e->value < best->value : e->value > best->value)) best = e;
    }
    for (const Entry* e : es) {
      if (e->value < 0 || e->who.rfind("zylr", 0) != 0) continue;
      // With no Embree result in the group, our figure is printed without a ratio.
      if (!best) {
        std::printf("%-22s %-16s %10.2f\n", g.c_str(), e->who.c_str(), e->value);
        continue;
      }
      // The quotient is ours over Embree's in both cases but reads in opposite directions: a build
      // of 300 ms against 200 gives 1.5 and is slower, a cast of 60 Mrays/s against 40 gives 1.5
      // and is faster.
      const double ratio = e->build ? e->value / best->value : e->value / best->value;
      std::printf("%-22s %-16s %10.2f %s   %-10s %10.2f   ratio %.3f\n", g.c_str(), e->who.c_str(),
                  e->value, e->build ? "ms     " : "Mrays/s", best->who.c_str(), best->value, ratio);
    }
  }
  for (const auto& [scene, a] : g_agreement) {
    std::printf("\nAgreement on %s, eye rays (ours against Embree's single rays): %zu rays, "
                "%zu both miss, %zu same triangle, %zu other triangle, %zu hit by us only, %zu by "
                "Embree only; same-triangle distances: mean relative difference %.2e, largest %.2e\n",
                kSceneNames[scene], a.rays, a.bothMiss, a.sameTriangle, a.otherTriangle, a.oursOnly,
                a.theirsOnly, a.sameTriangle ? a.sumRelDist / a.sameTriangle : 0.0, a.maxRelDist);
    // A ray agrees when both sides miss or both name the same triangle; a hit on a different
    // triangle counts against it, even at the same distance.
    const double agree = 100.0 * static_cast<double>(a.bothMiss + a.sameTriangle) / a.rays;
    std::printf("  hit/miss and triangle agree for %.4f%% of the rays\n", agree);
    std::printf("  shadow segments: %zu traced, %zu both blocked, %zu both open, %zu blocked by us "
                "only, %zu by Embree only (%.4f%% agree)\n",
                a.active, a.bothBlocked, a.bothOpen, a.blockedOursOnly, a.blockedTheirsOnly,
                100.0 * static_cast<double>(a.bothBlocked + a.bothOpen) / a.active);
  }
}

// name must be the string given to RegisterBenchmark, because the reporter finds the entry by it.
void Register(const std::string& name, const std::string& group, const std::string& who, bool build,
              benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  g_entries[name] = Entry{group, who, build};
  g_order.push_back(name);
}

// Registers 45 benchmarks per scene, 3 builds and 6 groups of 7 casts, 135 in total. Scenes are
// not built here but on first use, so a filtered run pays just for those it needs. Casts that
// share planes are registered side by side, which saves rebuilding them when the order is kept.
void RegisterAll() {
  for (int scene = 0; scene < kSceneCount; ++scene) {
    const std::string sn = kSceneNames[scene];
    const std::string bg = "build " + sn;
    std::string name = "Build/" + sn + "/zylr";
    Register(name, bg, "zylr", true,
             benchmark::RegisterBenchmark(name.c_str(), [scene](benchmark::State& st) { OurBuild(st, scene, true); }));
    name = "Build/" + sn + "/zylr_1thread";
    Register(name, bg, "zylr 1 thread", true,
             benchmark::RegisterBenchmark(name.c_str(), [scene](benchmark::State& st) { OurBuild(st, scene, false); }));
    name = "Build/" + sn + "/embree";
    Register(name, bg, "embree", true,
             benchmark::RegisterBenchmark(name.c_str(), [scene](benchmark::State& st) { EmbreeBuild(st, scene); }));
    for (CastKind cast : {kEyeRays, kShadowSegments}) {
      const std::string cn = cast == kEyeRays ? "Eye" : "Shadow";
      for (int side : kBlocks) {
        const std::string block = std::to_string(side) + "x" + std::to_string(side);
        const std::string group = (cast == kEyeRays ? "eye " : "shadow ") + sn + " " + block;
        name = cn + "/" + sn + "/" + block + "/zylr";
        // The lambda copies its captures, since the loop variables are gone by the time the
        // benchmark runs.
        Register(name, group, "zylr", false,
                 benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
                   OurCast(st, scene, side, cast);
                 }));
        for (int v = 0; v < kVariantCount; ++v) {
          name = cn + "/" + sn + "/" + block + "/embree_" + kVariantNames[v];
          Register(name, group, std::string("embree ") + kVariantNames[v], false,
                   benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
                     EmbreeCast(st, scene, side, cast, v);
                   }));
        }
      }
    }
  }
}

}  // namespace

// Registration has to precede the run, and the summary has to follow it, because the reporter
// fills in the entries while the benchmarks execute.
int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary();
  benchmark::Shutdown();
  if (Device()) rtcReleaseDevice(Device());
  return 0;
}
