// Test support: a build context over a caller mesh, set up by hand so that the
// steps of the surface-area-heuristic build can be called one at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "raytrace/kdtree/sah_build.h"
#include "tests/raytrace/support/mesh.h"

namespace rt_test {

class SceneContext {
 public:
  explicit SceneContext(const Mesh& mesh, int64_t patchPoolBytes = 1 << 20,
                        int64_t vertexPoolBytes = 1 << 20)
      : mesh_(mesh),
        patchPool_(static_cast<size_t>(patchPoolBytes)),
        vertexPool_(static_cast<size_t>(vertexPoolBytes)) {
    ctx_ = SAHBuildContext();
    ctx_.limit = 0xFFFFFFFFu;
    ctx_.budget = int64_t{1} << 31;
    ctx_.vertices = mesh_.vertices.data();
    ctx_.nVert = mesh_.nVert();
    ctx_.triangles = mesh_.triangles.data();
    ctx_.nTri = mesh_.nTri();
    ctx_.patchPool = SAHPool{patchPool_.data(), patchPoolBytes, 0};
    ctx_.vertexPool = SAHPool{vertexPool_.data(), vertexPoolBytes, 0};
    scratch_.assign(kScratchArrays, std::vector<float>(static_cast<size_t>(mesh_.nTri()) + 1));
    for (int k = 0; k < kScratchArrays; ++k) ctx_.scratch[k] = scratch_[k].data();
    SAHInitChunkList(&ctx_.nodeChunks);
    SAHInitChunkList(&ctx_.listChunks);
    SAHInitChunkList(&ctx_.refChunks);
    for (uint32_t& head : ctx_.freeRefs) head = kNoHandle;
  }
  ~SceneContext() {
    SAHReleaseChunks(&ctx_.nodeChunks);
    SAHReleaseChunks(&ctx_.listChunks);
    SAHReleaseChunks(&ctx_.refChunks);
  }
  SceneContext(const SceneContext&) = delete;
  SceneContext& operator=(const SceneContext&) = delete;

  SAHBuildContext* ctx() { return &ctx_; }

  // Whole-triangle patches of the mesh, at the start of the patch pool.
  const SAHPatch* WholePatches() {
    uint32_t first = 0;
    int32_t count = 0;
    if (SAHInitPatchesWhole(&first, &count, &ctx_) != StatusOk) return nullptr;
    return SAHPatchArray(ctx_, first);
  }

 private:
  Mesh mesh_;
  std::vector<uint8_t> patchPool_;
  std::vector<uint8_t> vertexPool_;
  std::vector<std::vector<float>> scratch_;
  SAHBuildContext ctx_;
};

}  // namespace rt_test
