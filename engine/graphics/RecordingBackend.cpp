/*
 * Flattens a draw list into one record per non-empty draw, pass by pass with shadow draws first,
 * adding to the caller's counters along the way.
 */
#include "engine/graphics/RecordingBackend.h"

namespace engine {

void RecordingBackend::Execute(const DrawList& list, FrameStats& stats) {
    draws_.clear();
    ++frames_;
    auto record = [&](uint32_t pass, const Batch& b, bool shadow) {
        uint32_t indices = b.mesh >= 0 ? static_cast<uint32_t>(list.meshes[static_cast<size_t>(b.mesh)].indexCount)
                                       : b.indexCount;
        if (b.mesh >= 0 && b.sphereImpostor) indices = 6;  // one quad per copy
        uint32_t copies = b.mesh >= 0 ? b.instanceCount : 1;
        if (indices == 0 || copies == 0) return;  // the GL backend skips empty draws too
        RecordedDraw d;
        d.pass = pass;
        d.phase = b.phase;
        d.shadow = shadow;
        d.meshKey = b.mesh >= 0 ? list.meshes[static_cast<size_t>(b.mesh)].key : 0;
        d.materialKey = list.materials[static_cast<size_t>(b.material)].key;
        d.instances = copies;
        d.indices = indices;
        draws_.push_back(d);
        ++stats.drawCalls;
        // Shadow draws are already in drawCalls, so this is a share of that total.
        if (shadow) ++stats.shadowDrawCalls;
        // Widened before multiplying so large instance counts cannot overflow 32 bits; 50 impostor
        // copies give 6 / 3 * 50 = 100 triangles.
        stats.triangles += uint64_t(indices / 3) * copies;
    };
    for (uint32_t p = 0; p < list.passes.size(); ++p) {
        const DrawPass& pass = list.passes[p];
        // RenderSystem fills shadow batches even at zero shadow strength, so their count alone
        // cannot decide this.
        if (!pass.overlay && pass.light.shadowStrength > 0.f)
            for (uint32_t i = 0; i < pass.shadowBatchCount; ++i) record(p, list.shadowBatches[pass.firstShadowBatch + i], true);
        for (uint32_t i = 0; i < pass.batchCount; ++i) record(p, list.batches[pass.firstBatch + i], false);
    }
}

}  // namespace engine
